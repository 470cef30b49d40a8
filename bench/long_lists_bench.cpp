// The lists at today's sizes. Per-line cost and memory with 100, 10 000 and
// 100 000 stations held (the station's whole received-line path, every
// sender looked up, new ones taking the place of the one heard longest
// ago once the list is full); and a full map redraw in the real SDL window
// with 10 000 stations in view, alone or among 100 000.
//   kivo_bench --benchmark_filter=LongLists
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "aprsis_mix.h"
#include "classifier_rig.h"
#include "map/map_list.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "real_devices.h"
#include "scratch_dir.h"

namespace {

using namespace kivo;
using Steady = std::chrono::steady_clock;

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  const std::string k = key;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(k, 0) == 0) return std::atol(line.c_str() + k.size());
  return -1;
}

// The n-th of millions of distinct callsigns: K, a letter, a digit, three letters.
std::string uniqueCall(uint32_t n) {
  std::string c = "K";
  c += char('A' + n % 26);
  c += char('0' + (n / 26) % 10);
  c += char('A' + (n / 260) % 26);
  c += char('A' + (n / 6760) % 26);
  c += char('A' + (n / 175760) % 26);
  return c;
}

// The APRS-IS mix with its senders drawn from `stations` distinct calls.
std::string mixFrom(size_t lines, uint32_t stations, uint32_t seed) {
  const std::vector<std::string> mix = bench::aprsIsMix(lines);
  std::string stream;
  uint32_t r = seed;
  for (const std::string& l : mix) {
    r = r * 1664525u + 1013904223u;
    stream += uniqueCall((r >> 8) % stations) + l.substr(l.find('>')) + "\r";
  }
  return stream;
}

void BM_LongListsPerLine(benchmark::State& state) {
  const auto stations = static_cast<uint32_t>(state.range(0));
  bench::ClassifierRig rig("long-lists-" + std::to_string(stations));
  rig.freshStation(true);
  Kivo& k = *rig.kivo;
  k.settings.listCapacity = static_cast<int>(stations);
  // Filled first: every station heard a few times, so the lists are full.
  for (uint32_t done = 0; done < 4 * stations; done += 50000) rig.feed(mixFrom(50000, stations, 7 + done));
  // Then lines from 10% more senders than the lists hold: hits, and
  // newcomers taking the places of those heard longest ago.
  constexpr size_t lines = 50000;
  const std::string stream = mixFrom(lines, stations + stations / 10, 99);
  double seconds = 0;
  for (auto _ : state) {
    const auto t = Steady::now();
    rig.feed(stream);
    seconds += std::chrono::duration<double>(Steady::now() - t).count();
  }
  state.counters["us/line"] = 1e6 * seconds / double(lines * state.iterations());
  state.counters["LATEST"] = k.lists.latestCount;
  state.counters["P-list"] = k.lists.pCount;
  state.counters["rss_MB"] = statusKb("VmRSS:") / 1024.0;
}
BENCHMARK(BM_LongListsPerLine)->Arg(100)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The demo station's map in the real window, `total` stations on the
// P-list, `inView` of them spread over the screen, the rest far away.
void BM_LongListsRedraw(benchmark::State& state) {
  bench::XDisplay& x = bench::XDisplay::get();
  if (!x.ok()) {
    state.SkipWithError(x.why().c_str());
    return;
  }
  const int total = static_cast<int>(state.range(0)), inView = static_cast<int>(state.range(1));
  const std::filesystem::path dir = bench::scratchDir("long-lists-redraw");
  std::filesystem::copy(KIVO_SOURCE_DIR "/data", dir, std::filesystem::copy_options::recursive);
  Devices dev;
  dev.clock = std::make_unique<VirtualClock>(2026, 12, 21, 12, 0, 0);
  dev.files = std::make_unique<Files>(dir);
  auto keys = std::make_unique<SdlKeyboard>();
  std::string error;
  dev.display = openSdlDisplay(keys.get(), dir.string(), error);
  if (!dev.display) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  dev.ownedKeyboards.push_back(std::move(keys));
  Kivo k(dev);
  k.settings.modernFormats = true;
  k.settings.listCapacity = total + 1;
  updateClock(k);
  LoadMapList(k);
  k.core.screenName = "MAP";
  SelectMapForView(k);
  makeListRoom(k, total, 0);
  // In view: a grid over the map's range around its centre.
  const double lat0 = k.map.centerLat, lon0 = k.map.centerLon, span = k.map.range / 70.0;
  for (int i = 1; i <= total; ++i) {
    double lat = lat0 + 40, lon = lon0 + 40;
    if (i <= inView) {
      lat = lat0 + span * ((i % 100) / 100.0 - 0.5);
      lon = lon0 + span * 1.5 * ((i / 100 % 100) / 100.0 - 0.5);
    }
    char pos[40];
    std::snprintf(pos, sizeof pos, "%02d%05.2fN/%03d%05.2fW", int(lat), (lat - int(lat)) * 60, int(lon),
                  (lon - int(lon)) * 60);
    k.lists.pList[static_cast<size_t>(i)] =
        padTo(padTo(uniqueCall(uint32_t(i)), 10) + "211155 @211155/" + pos + "-090/010", 80);
  }
  k.lists.pCount = total;
  for (auto _ : state) {
    SelectMapForView(k);
    dev.display->pump(dev.screen);
  }
  state.counters["plotted"] = k.plot.stationsPlotted;
  state.SetLabel(std::to_string(total) + " on the list, " + std::to_string(inView) + " in view");
  if (const char* png = std::getenv("KIVO_BENCH_PNG")) writePng(dev.screen, png);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_LongListsRedraw)
    ->Args({10000, 10000})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
