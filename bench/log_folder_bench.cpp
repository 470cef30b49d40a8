// The classifier's cost per line with LOGS and HSTS already holding a day
// or a week of files (one beacon log and one track history a minute): the
// logs it writes meanwhile must not get dearer with the files on disk.
//   kivo_bench --benchmark_filter=LogFolders
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aprsis_mix.h"
#include "classifier_rig.h"

namespace {

using namespace kivo;

// Argument: files already in each of LOGS and HSTS.
void BM_LogFolders(benchmark::State& state) {
  static const std::vector<std::string> lines = bench::aprsIsMix(50000);
  const std::string stream = bench::asStream(lines);
  bench::ClassifierRig rig("log-folders-" + std::to_string(state.range(0)));
  rig.dev.files->ensureLayout();
  for (int i = 0; i < state.range(0); ++i) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", 10 + i / 1440, i / 60 % 24, i % 60);
    std::ofstream(rig.dir / "LOGS" / ("BL" + std::string(stamp) + ".LOG")) << "x\r\n";
    std::ofstream(rig.dir / "HSTS" / ("TK" + std::string(stamp) + ".HST")) << "x\r\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    rig.freshStation(true);
    rig.kivo->settings.logEnabled = -1;
    state.ResumeTiming();
    rig.feed(stream);
  }
  bench::countLines(state, lines.size());
  // Inverted rate of millionths of lines: microseconds per line.
  state.counters["us/line"] = benchmark::Counter(double(lines.size()) * double(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogFolders)->Arg(0)->Arg(1440)->Arg(10080)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
