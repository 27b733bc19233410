// Cost of one frame of the scene on the first wall, and of a whole headless
// run from the loader to the first wall (content load included).
#include <benchmark/benchmark.h>

#include <sstream>

#include "headless/session.h"

namespace {

using namespace kh;

const char* kToFirstWall = "wait 7000\nclick play_btn\nwait 100\nclick next_btn\nwait 100\n";

void BM_OneTickOnFirstWall(benchmark::State& state) {
    HeadlessSession session(SessionOptions{.dataDir = ":memory:"});
    std::istringstream script(kToFirstWall);
    std::ostringstream out, err;
    if (session.run(script, out, err) != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    Scheduler& clock = session.scheduler;
    for (auto _ : state) clock.advance(clock.nextFrameTime() - clock.now());
}
BENCHMARK(BM_OneTickOnFirstWall)->Unit(benchmark::kMicrosecond);

void BM_LoaderToFirstWallRun(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessSession session(SessionOptions{.dataDir = ":memory:"});
        std::istringstream script(kToFirstWall);
        std::ostringstream out, err;
        if (session.run(script, out, err) != 0 || session.game().scene.root().currentLabel() != "main") {
            state.SkipWithError("the run did not reach the first wall");
            return;
        }
    }
}
BENCHMARK(BM_LoaderToFirstWallRun)->Unit(benchmark::kMillisecond);

}  // namespace
