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
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "classifier_rig.h"

namespace {

using namespace kivo;

// The modulo keeps what reaches twoDigits below 100; the callers here already pass 0 to 99.
std::string twoDigit(int n) { return twoDigits(n % 100); }

// The fixed seed gives the same capture on every run, so timings can be compared. Each line draws
// from one shared generator, so adding or moving a pick changes the lines that follow.
std::vector<std::string> makeCapture(int count) {
  std::mt19937 rng(1234);
  // Yields 0 to n-1; n must be positive, as it is the divisor.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* digis[] = {"RELAY*", "WIDE*", "N3XDG-1*,WIDE", "RELAY,WIDE*", "K3DGJ-2*"};
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The two last letters encode s in base 26, so the 150 senders stay distinct: s = 31 gives
    // K1QFB-1, s = 57 gives K7QFC with no SSID.
    int s = pick(150);
    std::string call = "K";
    call += std::to_string(s % 10);
    call += 'Q';
    call += char('A' + s % 26);
    call += char('A' + (s / 26) % 26);
    // A multiple of 15 is also a multiple of 3, so "-0" cannot occur.
    if (s % 3) call += '-' + std::to_string(s % 15);
    std::string head = call + ">APRS," + digis[pick(5)] + ":";
    std::string lat = "39" + twoDigit(pick(60)) + "." + twoDigit(pick(100)) + "N";
    std::string lon = "076" + twoDigit(pick(60)) + "." + twoDigit(pick(100)) + "W";
    // The limits below are cumulative percentages: kind < 40 after kind < 25 takes 15 lines in
    // 100.
    int kind = pick(100);
    std::string line;
    if (kind < 25) line = head + "!" + lat + "/" + lon + ">" + "294/0" + twoDigit(pick(100)) + " mobile on 146.52";
    else if (kind < 40)
      line = head + "@2114" + twoDigit(pick(60)) + "/" + lat + "/" + lon + "k333/060/Mike in the pickup";
    else if (kind < 50) line = head + "/2114" + twoDigit(pick(60)) + "/" + lat + "/" + lon + "-Home station";
    else if (kind < 65)
      line = head + (pick(2) ? "Monitoring 145.79 APRS" : "QRV on the repeater, 146.805 " + twoDigit(pick(9)));
    else if (kind < 73) line = head + "W3QXV    :On 50 at the bridge, ETA 20 min{" + std::to_string(pick(9) + 1);
    else if (kind < 78)
      line = head + "HAMFEST" + std::to_string(pick(5)) + " *2114" + twoDigit(pick(60)) + "/" + lat + "/" + lon +
             "EHamfest Sat";
    else if (kind < 82) line = head + "[FM19" + std::string(1, char('a' + pick(24))) + "m]Grid beacon";
    else if (kind < 86) line = call + ">GPSMV,WIDE*:$GPRMC,190015,A,3912.33,N,07632.75,W,049.6,279.8,211226,011.0,W*7A";
    else if (kind < 92) line = call + ">BEACON,WIDE*:" + "ID " + call;       // BE prefix: accepted
    else if (kind < 96) line = call + ">XYZ123,WIDE*:not for this station";  // filtered: To?:
    else if (kind < 98) line = "GARBLED " + std::to_string(i) + " noise";    // No>:
    else line = head + std::string(130, 'x');                                // Long
    lines.push_back(line);
  }
  return lines;
}

void BM_ProcessTncInput(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count.
  static const std::vector<std::string> lines = makeCapture(100000);
  const std::string stream = bench::asStream(lines);
  bench::ClassifierRig rig("classifier-bench");
  for (auto _ : state) {
    state.PauseTiming();
    // Must come before feed, which uses the station made here; a new one each time also keeps
    // lists from growing across iterations.
    rig.freshStation();
    state.ResumeTiming();
    rig.feed(stream);
  }
  bench::countLines(state, lines.size());
}
BENCHMARK(BM_ProcessTncInput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
