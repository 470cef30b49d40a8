// How much CPU an idle station takes: the station runs headless on the real
// clock for 10 seconds with a TNC that stays silent and no keys, and the
// process's CPU time over that span is reported as a percentage of it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/kivo.h"
#include "app/station.h"
#include "tncsim/tncsim.h"
#include "scratch_dir.h"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_IdleStation(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = kivo::bench::scratchDir("idle-bench");
  fs::copy(KIVO_SOURCE_DIR "/data", dir, fs::copy_options::recursive);
  fs::copy_file(KIVO_SOURCE_DIR "/data/demo/CFIG506.KVO", dir / "CFIG506.KVO");

  for (auto _ : state) {
    kivo::Devices dev;
    dev.clock = std::make_unique<kivo::SystemClock>();
    dev.display = std::make_unique<kivo::HeadlessDisplay>();
    dev.files = std::make_unique<kivo::Files>(dir);
    dev.files->ensureLayout();
    dev.speaker = std::make_unique<kivo::SilentSpeaker>(*dev.clock);
    dev.shell = std::make_unique<kivo::FakeShell>();
    auto keys = std::make_unique<kivo::SdlKeyboard>();
    dev.keyboard = keys.get();
    dev.ownedKeyboards.push_back(std::move(keys));
    dev.comDevice["COM1"] = "sim:";
    dev.simulator = kivo::makeSimulatorPort;
    kivo::Kivo kivo(dev);
    if (!kivo::startUp(kivo)) {
      state.SkipWithError("the station did not start");
      return;
    }
    double wallStart = dev.clock->localMicros() / 1e6;
    double cpuStart = cpuSeconds();
    while (dev.clock->localMicros() / 1e6 - wallStart < 10.0) kivo::mainLoopStep(kivo);
    double wall = dev.clock->localMicros() / 1e6 - wallStart;
    double cpu = cpuSeconds() - cpuStart;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_IdleStation)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
