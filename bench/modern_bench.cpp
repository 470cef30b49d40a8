// Lines per second through ProcessTncInput with today's position formats
// decoded (switch on) and not (off), on data/modern-demo.txt played over
// and over to 100 000 lines: Mic-E, "=" and alternate-table positions,
// zulu stamps, objects, items, compressed positions, older layouts,
// beacons, messages and damaged frames. The screen is not the map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake_devices.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "classifier_rig.h"

namespace {

using namespace kivo;

std::vector<std::string> modernCapture(size_t count) {
  std::ifstream in(std::string(KIVO_SOURCE_DIR) + "/data/modern-demo.txt", std::ios::binary);
  std::vector<std::string> file;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') file.push_back(l);
  std::vector<std::string> lines;
  if (file.empty()) return lines;
  while (lines.size() < count) lines.push_back(file[lines.size() % file.size()]);
  return lines;
}

// Argument: 0 switch off, 1 switch on.
void BM_ModernFormats(benchmark::State& state) {
  static const std::vector<std::string> lines = modernCapture(100000);
  const std::string stream = bench::asStream(lines);
  bench::ClassifierRig rig("modern-bench");
  for (auto _ : state) {
    state.PauseTiming();
    rig.freshStation(state.range(0) != 0);
    state.ResumeTiming();
    rig.feed(stream);
  }
  state.SetLabel(state.range(0) ? "switch on" : "switch off");
  bench::countLines(state, lines.size());
}
BENCHMARK(BM_ModernFormats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
