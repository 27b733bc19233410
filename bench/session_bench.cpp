// An hour of play, headless, with the saves on disk as on a phone: a seeded
// player taps whatever the screen offers, waits, now and then presses back or
// closes an advert, and every half minute to a minute and a half leaves the
// game for a moment (which saves it) and comes back; when the game quits, it
// is started again and continued. Every minute of game time the process's
// memory is sampled, and every save is timed, with one write and flush of a
// small file next to it (a busy disk slows both). The counters compare the first
// and the last tenth of the hour (nothing may grow) and give the figures of
// every ten minutes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "headless/session.h"

namespace {

namespace fs = std::filesystem;
using namespace kh;

constexpr std::int64_t kHourMs = 3600 * 1000;
constexpr std::int64_t kDecileMs = kHourMs / 10;
constexpr std::int64_t kBlockMs = 600 * 1000;  // ten minutes

double residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Heap in use, apart from what the allocator keeps but does not hand out.
double heapKb() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

// One write and flush of a small file, in the folder the saves go to: the
// disk's own cost at that moment, to tell a slower save from a busier disk.
double writeAndFlushUs(const std::string& dir) {
    const std::string path = dir + "/flush-probe";
    auto start = std::chrono::steady_clock::now();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    const char line[] = "the probe of one flush\n";
    bool ok = ::write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1) && ::fsync(fd) == 0;
    ::close(fd);
    return ok ? std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() : 0;
}

// Where a finger can tap something that answers a touch right now.
std::vector<StagePoint> tappable(const Scene& scene) {
    std::vector<StagePoint> out;
    std::function<void(const Clip&)> walk = [&](const Clip& c) {
        if (!c.visible) return;
        if (c.onPress || c.onClick) {
            try {
                StagePoint p = pressPoint(scene, c);
                p.x = std::round(p.x), p.y = std::round(p.y);
                for (const Clip* hit = scene.hitTest(p.x, p.y); hit; hit = hit->parent())
                    if (hit == &c) {
                        out.push_back(p);
                        break;
                    }
            } catch (const ScriptError&) {
                // Wholly off the stage: out of a finger's reach.
            }
        }
        for (auto& k : c.children()) walk(*k);
    };
    walk(scene.root());
    return out;
}

struct Sample {
    std::int64_t at;  // game time, ms
    double value;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median of the samples taken in [from, to).
double medianIn(const std::vector<Sample>& samples, std::int64_t from, std::int64_t to) {
    std::vector<double> v;
    for (const Sample& s : samples)
        if (s.at >= from && s.at < to) v.push_back(s.value);
    return median(v);
}

class HourOfPlay {
public:
    HourOfPlay(std::string dataDir, std::uint64_t seed) : dataDir_(std::move(dataDir)), rng_(seed) { open(); }

    void play() {
        std::int64_t nextSample = 60 * 1000, nextSave = saveGap();
        while (played_ < kHourMs) {
            act();
            if (played_ >= nextSave) {
                leaveAndComeBack();
                nextSave = played_ + saveGap();
            }
            while (played_ >= nextSample && nextSample <= kHourMs) {
                rss.push_back({nextSample - 1, residentKb()});
                heap.push_back({nextSample - 1, heapKb()});
                if (session_->game().screens.playStarted) ++minutesInPlay;
                nextSample += 60 * 1000;
            }
        }
    }

    std::vector<Sample> rss, heap, saveUs, savePerFlush;
    int taps = 0, restarts = 0, minutesInPlay = 0;

private:
    void open() {
        SessionOptions o;
        o.dataDir = dataDir_;
        session_ = std::make_unique<HeadlessSession>(o);
    }

    std::int64_t saveGap() { return std::uniform_int_distribution<std::int64_t>(30000, 90000)(rng_); }

    // Plays a line; a game that quits is started again, as a phone would on the next tap.
    void line(const std::string& l) {
        std::ostringstream sink;
        bool running = true;
        try {
            running = session_->command(l, sink);
        } catch (const ScriptError&) {
            // A tap the screen refused (it moved on meanwhile): the player taps elsewhere.
        }
        // The headless stand-in for the speaker keeps the name of every sound
        // played, which a phone does not: they would pass for the game's growth.
        session_->sound.played.clear();
        if (!running || session_->host.quitRequested) {
            session_.reset();
            open();
            ++restarts;
        }
    }

    void wait(std::int64_t ms) {
        line("wait " + std::to_string(ms));
        played_ += ms;
    }

    void act() {
        int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
        if (roll < 3) {
            line("key back");
        } else if (roll < 6) {
            line("ads close");
        } else if (roll < 80) {
            std::vector<StagePoint> spots = tappable(session_->game().scene);
            if (!spots.empty()) {
                const StagePoint& p = spots[std::uniform_int_distribution<std::size_t>(0, spots.size() - 1)(rng_)];
                line("tap " + std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y)));
                ++taps;
            }
        }
        wait(std::uniform_int_distribution<std::int64_t>(300, 2500)(rng_));
    }

    // The phone rings: the game goes to the background, which saves it.
    void leaveAndComeBack() {
        auto start = std::chrono::steady_clock::now();
        line("background");
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        saveUs.push_back({played_, us});
        if (double flush = writeAndFlushUs(dataDir_); flush > 0) savePerFlush.push_back({played_, us / flush});
        wait(std::uniform_int_distribution<std::int64_t>(1000, 20000)(rng_));
        line("foreground");
    }

    std::string dataDir_;
    std::mt19937_64 rng_;
    std::unique_ptr<HeadlessSession> session_;
    std::int64_t played_ = 0;
};

// With --benchmark_repetitions, the least and the most beside the median.
double fewest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_HourSessionMemoryAndSaves(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("keyhole-bench-hour-" + std::to_string(::getpid()));
    std::uint64_t seed = 1;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        HourOfPlay hour(dir.string(), seed++);
        hour.play();
        state.counters["rss_first_decile_kB"] = medianIn(hour.rss, 0, kDecileMs);
        state.counters["rss_last_decile_kB"] = medianIn(hour.rss, kHourMs - kDecileMs, kHourMs);
        state.counters["heap_first_decile_kB"] = medianIn(hour.heap, 0, kDecileMs);
        state.counters["heap_last_decile_kB"] = medianIn(hour.heap, kHourMs - kDecileMs, kHourMs);
        state.counters["save_first_decile_us"] = medianIn(hour.saveUs, 0, kDecileMs);
        state.counters["save_last_decile_us"] = medianIn(hour.saveUs, kHourMs - kDecileMs, kHourMs);
        state.counters["save_per_flush_first_decile"] = medianIn(hour.savePerFlush, 0, kDecileMs);
        state.counters["save_per_flush_last_decile"] = medianIn(hour.savePerFlush, kHourMs - kDecileMs, kHourMs);
        for (std::int64_t b = 0; b < kHourMs / kBlockMs; ++b) {
            std::string minute = std::to_string((b + 1) * 10);
            state.counters["rss_kB_to_" + minute + "min"] = medianIn(hour.rss, b * kBlockMs, (b + 1) * kBlockMs);
            state.counters["heap_kB_to_" + minute + "min"] = medianIn(hour.heap, b * kBlockMs, (b + 1) * kBlockMs);
            state.counters["save_us_to_" + minute + "min"] = medianIn(hour.saveUs, b * kBlockMs, (b + 1) * kBlockMs);
        }
        state.counters["saves"] = static_cast<double>(hour.saveUs.size());
        state.counters["taps"] = hour.taps;
        state.counters["restarts"] = hour.restarts;
        state.counters["minutes_in_play"] = hour.minutesInPlay;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_HourSessionMemoryAndSaves)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", fewest)
    ->ComputeStatistics("max", most);

}  // namespace
