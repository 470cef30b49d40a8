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
#include "core/kivo.h"
#include "core/station.h"
#include "core/text.h"
#include "reception/classifier.h"
#include "stations/lists.h"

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

struct Rig {
  Devices dev;
  FakeSerialPort* com1 = nullptr;
  std::unique_ptr<Kivo> kivo;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kivo-modern-bench";

  Rig() {
    std::filesystem::create_directories(dir);
    FakeDeviceSet fakes = installFakeDevices(dev, dir);
    com1 = fakes.com1;
    std::string error;
    openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error);
  }
  void freshStation(bool modern) {
    kivo = std::make_unique<Kivo>(dev);
    Kivo& k = *kivo;
    k.settings.tncEnabled = -1;
    k.settings.modernFormats = modern ? -1 : 0;
    k.tnc.myCall = "N0CALL";
    k.core.screenName = "OTHR";
    updateClock(k);
    initStationLists(k);
    ownStationRecord(k) = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80);
    ownBeaconRecord(k) = padTo("N0CALL    211200 z211200/KIVO on line.", 120);
  }
};

// Argument: 0 switch off, 1 switch on.
void BM_ModernFormats(benchmark::State& state) {
  static const std::vector<std::string> lines = modernCapture(100000);
  std::string stream;
  for (const auto& l : lines) stream += l + "\r";
  Rig rig;
  for (auto _ : state) {
    state.PauseTiming();
    rig.freshStation(state.range(0) != 0);
    static_cast<RecordingSpeaker*>(rig.dev.speaker.get())->tones.clear();
    rig.com1->written.clear();
    state.ResumeTiming();
    for (size_t at = 0; at < stream.size(); at += 1500) {
      rig.com1->receive(std::string_view(stream).substr(at, 1500));
      ProcessTncInput(*rig.kivo);
    }
    benchmark::DoNotOptimize(rig.kivo->lists.pCount);
  }
  state.SetLabel(state.range(0) ? "switch on" : "switch off");
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModernFormats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
