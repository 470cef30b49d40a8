#pragma once
// A station on stand-in devices for timing the received-line path: the
// serial buffer, the classifier, the decoders and the lists.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "platform/fake_devices.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "scratch_dir.h"

namespace kivo::bench {

struct ClassifierRig {
  Devices dev;
  FakeDeviceSet fakes;
  std::unique_ptr<Kivo> kivo;
  std::filesystem::path dir;

  explicit ClassifierRig(const std::string& name) : dir(scratchDir(name)) {
    fakes = installFakeDevices(dev, dir);
    std::string error;
    // The fake port always opens; a failure would show as no lines classified.
    (void)openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error);
  }
  ~ClassifierRig() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A new station value, not on the map, with its own records set.
  void freshStation(bool modernFormats = false) {
    kivo = std::make_unique<Kivo>(dev);
    Kivo& k = *kivo;
    k.settings.tncEnabled = true;
    k.settings.modernFormats = modernFormats;
    k.tnc.myCall = "N0CALL";
    k.core.screenName = "OTHR";
    updateClock(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80);
    k.lists.latest[0] = padTo("N0CALL    211200 z211200/KIVO on line.", 120);
    fakes.speaker->tones.clear();
    fakes.com1->written.clear();
  }

  // The serial driver buffers at most 2048 bytes; the main loop hands the
  // classifier what waits. The clock moves as long as 1500 bytes take at
  // 9600 baud, so beacon logs and track histories spread over the minutes
  // as on the air.
  void feed(const std::string& stream) {
    for (size_t at = 0; at < stream.size(); at += 1500) {
      fakes.com1->receive(std::string_view(stream).substr(at, 1500));
      fakes.clock->advance(1.5625);
      updateClock(*kivo);  // as the housekeeping pass does
      ProcessTncInput(*kivo);
    }
    benchmark::DoNotOptimize(kivo->lists.pCount);
  }
};

inline std::string asStream(const std::vector<std::string>& lines) {
  std::string stream;
  for (const auto& l : lines) stream += l + "\r";
  return stream;
}

inline void countLines(benchmark::State& state, size_t lines) {
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

}  // namespace kivo::bench
