// The game's own part of a headless run, with the content already loaded:
// building the game (behaviours bound, rules read, the scene built to the
// loader) and playing the whole walkthrough on it. Each is run in
// repetitions reporting min, median and max; "x_game_time" is how many
// times faster than its game time the walkthrough plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "headless/session.h"

namespace {

using namespace kh;

const ContentLibrary& loadedContent() {
    static const ContentLibrary content = [] {
        ContentLibrary c;
        c.loadDirectory(KEYHOLE_CONTENT_DIR);
        c.validate();
        return c;
    }();
    return content;
}

const std::string& walkthrough() {
    static const std::string text = [] {
        std::ifstream in(std::string(KEYHOLE_CONTENT_DIR) + "/../tests/data/walkthrough.keyhole");
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    return text;
}

std::unique_ptr<HeadlessSession> newGame() {
    return std::make_unique<HeadlessSession>(SessionOptions{.dataDir = ":memory:"}, loadedContent());
}

// Plays the walkthrough; false (with the reason in why) unless every line passed.
bool playWalkthrough(HeadlessSession& session, std::string& why) {
    std::istringstream script(walkthrough());
    std::ostringstream out, err;
    if (session.run(script, out, err) == 0) return true;
    why = err.str();
    return false;
}

void reportGameTime(benchmark::State& state, double gameMs) {
    state.counters["x_game_time"] =
        benchmark::Counter(gameMs / 1000 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GameStartUp(benchmark::State& state) {
    for (auto _ : state) {
        auto session = newGame();
        benchmark::DoNotOptimize(session->game().scene.root().currentFrame());
    }
}

void BM_WalkthroughSimulation(benchmark::State& state) {
    if (walkthrough().empty()) return state.SkipWithError("the walkthrough could not be read");
    double gameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = newGame();
        state.ResumeTiming();
        std::string why;
        if (!playWalkthrough(*session, why)) return state.SkipWithError(why.c_str());
        gameMs = static_cast<double>(session->scheduler.now());
        state.PauseTiming();
        session.reset();  // tearing the game down is not part of the play
        state.ResumeTiming();
    }
    reportGameTime(state, gameMs);
}

void BM_StartUpAndWalkthrough(benchmark::State& state) {
    if (walkthrough().empty()) return state.SkipWithError("the walkthrough could not be read");
    double gameMs = 0;
    for (auto _ : state) {
        auto session = newGame();
        std::string why;
        if (!playWalkthrough(*session, why)) return state.SkipWithError(why.c_str());
        gameMs = static_cast<double>(session->scheduler.now());
    }
    reportGameTime(state, gameMs);
}

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void repeated(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest);
}

BENCHMARK(BM_GameStartUp)->Apply(repeated);
BENCHMARK(BM_WalkthroughSimulation)->Apply(repeated);
BENCHMARK(BM_StartUpAndWalkthrough)->Apply(repeated);

}  // namespace
