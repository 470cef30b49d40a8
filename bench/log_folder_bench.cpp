// The classifier's cost per line with this month's folders of LOGS and HSTS
// already holding thousands of files (one beacon log and one track history
// a minute is 1440 each a day): the logs it writes meanwhile must not get
// dearer, nor the station bigger, with the files on disk.
//   kivo_bench --benchmark_filter=LogFolders
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aprsis_mix.h"
#include "classifier_rig.h"
#include "datafiles/log_folders.h"

namespace {

using namespace kivo;

// Heap in use, in kilobytes: unlike the resident size it does not hide
// growth in memory an earlier run freed.
double heapKb() { return double(mallinfo2().uordblks) / 1024.0; }

void fillMonth(const std::filesystem::path& dir, long files) {
  std::filesystem::create_directories(dir / "LOGS" / "2026-12");
  std::filesystem::create_directories(dir / "HSTS" / "2026-12");
  for (long i = 0; i < files; ++i) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02ld%02ld%02ld", 40 + i / 1440, i / 60 % 24, i % 60);
    std::ofstream(dir / "LOGS" / "2026-12" / ("BL" + std::string(stamp) + ".LOG")) << "x\r\n";
    std::ofstream(dir / "HSTS" / "2026-12" / ("TK" + std::string(stamp) + ".HST")) << "x\r\n";
  }
}

// Argument: files already in each of this month's LOGS and HSTS folders.
// The station's one look at the month's sizes (at its first log write) is
// left out here and measured by LogBudgetFirstLook.
void BM_LogFolders(benchmark::State& state) {
  static const std::vector<std::string> lines = bench::aprsIsMix(50000);
  const std::string stream = bench::asStream(lines);
  bench::ClassifierRig rig("log-folders-" + std::to_string(state.range(0)));
  rig.dev.files->ensureLayout();
  fillMonth(rig.dir, state.range(0));
  double heapStart = -1;
  for (auto _ : state) {
    state.PauseTiming();
    rig.freshStation(true);
    rig.kivo->settings.logEnabled = true;
    keepLogBudget(*rig.kivo, 0);
    if (heapStart < 0) heapStart = heapKb();
    state.ResumeTiming();
    rig.feed(stream);
  }
  bench::countLines(state, lines.size());
  // Inverted rate of millionths of lines: microseconds per line.
  state.counters["us/line"] = benchmark::Counter(double(lines.size()) * double(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // What the station's heap grew by while it logged, from before its first
  // line (a fresh station each pass; the files layer stays).
  state.counters["heap_growth_kB"] = heapKb() - heapStart;
}
BENCHMARK(BM_LogFolders)->Arg(0)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The first log write after a start reads the sizes of the month folders
// once, so the budget knows where it stands.
void BM_LogBudgetFirstLook(benchmark::State& state) {
  bench::ClassifierRig rig("log-budget-" + std::to_string(state.range(0)));
  rig.dev.files->ensureLayout();
  fillMonth(rig.dir, state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    rig.freshStation(true);
    state.ResumeTiming();
    keepLogBudget(*rig.kivo, 0);
  }
}
BENCHMARK(BM_LogBudgetFirstLook)->Arg(0)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
