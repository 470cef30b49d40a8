// Lines per second through ProcessTncInput, from the serial receive buffer
// to the P-list, on a 100 000-line capture with a busy channel's mix:
// position reports of several forms from 150 stations, beacons, messages,
// objects, grid beacons, NMEA packets and lines the classifier rejects.
// The screen is not the map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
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

std::string twoDigit(int n) { return twoDigits(n % 100); }

std::vector<std::string> makeCapture(int count) {
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* digis[] = {"RELAY*", "WIDE*", "N3XDG-1*,WIDE", "RELAY,WIDE*", "K3DGJ-2*"};
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    int s = pick(150);
    std::string call = "K" + std::to_string(s % 10) + "Q" + std::string(1, char('A' + s % 26)) +
                       std::string(1, char('A' + (s / 26) % 26)) + (s % 3 ? "-" + std::to_string(s % 15) : "");
    std::string head = call + ">APRS," + digis[pick(5)] + ":";
    std::string lat = "39" + twoDigit(pick(60)) + "." + twoDigit(pick(100)) + "N";
    std::string lon = "076" + twoDigit(pick(60)) + "." + twoDigit(pick(100)) + "W";
    int kind = pick(100);
    std::string line;
    if (kind < 25) line = head + "!" + lat + "/" + lon + ">" + "294/0" + twoDigit(pick(100)) + " mobile on 146.52";
    else if (kind < 40) line = head + "@2114" + twoDigit(pick(60)) + "/" + lat + "/" + lon + "k333/060/Mike in the pickup";
    else if (kind < 50) line = head + "/2114" + twoDigit(pick(60)) + "/" + lat + "/" + lon + "-Home station";
    else if (kind < 65) line = head + (pick(2) ? "Monitoring 145.79 APRS" : "QRV on the repeater, 146.805 " + twoDigit(pick(9)));
    else if (kind < 73) line = head + "W3QXV    :On 50 at the bridge, ETA 20 min{" + std::to_string(pick(9) + 1);
    else if (kind < 78) line = head + "HAMFEST" + std::to_string(pick(5)) + " *2114" + twoDigit(pick(60)) + "/" + lat + "/" + lon + "EHamfest Sat";
    else if (kind < 82) line = head + "[FM19" + std::string(1, char('a' + pick(24))) + "m]Grid beacon";
    else if (kind < 86) line = call + ">GPSMV,WIDE*:$GPRMC,190015,A,3912.33,N,07632.75,W,049.6,279.8,211226,011.0,W*7A";
    else if (kind < 92) line = call + ">BEACON,WIDE*:" + "ID " + call;  // BE prefix: accepted
    else if (kind < 96) line = call + ">XYZ123,WIDE*:not for this station";  // filtered: To?:
    else if (kind < 98) line = "GARBLED " + std::to_string(i) + " noise";      // No>:
    else line = head + std::string(130, 'x');                                  // Long
    lines.push_back(line);
  }
  return lines;
}

struct Rig {
  Devices dev;
  FakeSerialPort* com1 = nullptr;
  std::unique_ptr<Kivo> kivo;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kivo-classifier-bench";

  VirtualClock* clock = nullptr;

  Rig() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    FakeDeviceSet fakes = installFakeDevices(dev, dir);
    clock = fakes.clock;
    com1 = fakes.com1;
    std::string error;
    openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error);
  }
  void freshStation() {
    kivo = std::make_unique<Kivo>(dev);
    Kivo& k = *kivo;
    k.settings.tncEnabled = -1;
    k.tnc.myCall = "N0CALL";
    k.core.screenName = "OTHR";
    updateClock(k);
    initStationLists(k);
    ownStationRecord(k) = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80);
    ownBeaconRecord(k) = padTo("N0CALL    211200 z211200/KIVO on line.", 120);
  }
};

void BM_ProcessTncInput(benchmark::State& state) {
  static const std::vector<std::string> lines = makeCapture(100000);
  std::string stream;
  for (const auto& l : lines) stream += l + "\r";
  Rig rig;
  for (auto _ : state) {
    state.PauseTiming();
    rig.freshStation();
    static_cast<RecordingSpeaker*>(rig.dev.speaker.get())->tones.clear();
    rig.com1->written.clear();
    state.ResumeTiming();
    // The serial driver buffers at most 2048 bytes; the main loop hands
    // the classifier what waits.
    for (size_t at = 0; at < stream.size(); at += 1500) {
      rig.com1->receive(std::string_view(stream).substr(at, 1500));
      // As long as 1500 bytes take at 9600 baud, so that beacon logs and
      // track histories are spread over the minutes as on the air.
      rig.clock->advance(1.5625);
      updateClock(*rig.kivo);  // as the housekeeping pass does
      ProcessTncInput(*rig.kivo);
    }
    benchmark::DoNotOptimize(rig.kivo->lists.pCount);
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines.size()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessTncInput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
