// Loading the content at start: from its JSON files with every check (the
// pictures read and checked against the SVG rules) against the compiled file
// the build makes, with and without comparing it to the files it was made
// from (its classes then read when first used, or all at once). Ten
// repetitions each, with min, median and max; the ratio of the two medians is
// the speed-up the compiled file brings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/compiled_content.h"
#include "platform/content.h"

namespace {

using namespace kh;

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_ContentLoadFromJson(benchmark::State& state) {
    const std::string dir = defaultContentDir();
    for (auto _ : state) {
        ContentLibrary lib;
        lib.loadJsonDirectory(dir);
        lib.validate();
        benchmark::DoNotOptimize(lib.classes().size());
    }
}

// As the game starts: the compiled file found, compared to the sources, read.
void BM_ContentLoadFromCompiled(benchmark::State& state) {
    const std::string dir = defaultContentDir();
    for (auto _ : state) {
        ContentLibrary lib;
        lib.loadDirectory(dir);
        if (!lib.fromCompiled()) {
            state.SkipWithError("no fresh compiled content: build the keyhole_content target");
            return;
        }
        lib.validate();
        benchmark::DoNotOptimize(lib.withBehaviour().size());  // its classes are read when first used
    }
}

// The compiled file read as the browser reads it, with nothing to compare.
void BM_ContentReadCompiledOnly(benchmark::State& state) {
    const std::string dir = defaultContentDir();
    const std::vector<std::string> files = compiledContentCandidates(dir);
    const std::string file = files.back();
    for (auto _ : state) {
        ContentLibrary lib;
        lib.loadCompiledFile(file, dir);
        benchmark::DoNotOptimize(lib.withBehaviour().size());
    }
}

// The same with every class read, as once the game has been played a while.
void BM_ContentReadCompiledWhole(benchmark::State& state) {
    const std::string dir = defaultContentDir();
    const std::string file = compiledContentCandidates(dir).back();
    for (auto _ : state) {
        ContentLibrary lib;
        lib.loadCompiledFile(file, dir);
        benchmark::DoNotOptimize(lib.classes().size());
    }
}

#define KEYHOLE_CONTENT_BENCH(fn)                                                          \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly() \
        ->ComputeStatistics("min", least)->ComputeStatistics("max", most)
KEYHOLE_CONTENT_BENCH(BM_ContentLoadFromJson);
KEYHOLE_CONTENT_BENCH(BM_ContentLoadFromCompiled);
KEYHOLE_CONTENT_BENCH(BM_ContentReadCompiledOnly);
KEYHOLE_CONTENT_BENCH(BM_ContentReadCompiledWhole);

}  // namespace
