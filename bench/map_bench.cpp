// A full map redraw: a 1500-record map with 99 labels and 80 stations on
// the position list. Goal: under 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_list.h"

namespace {

using namespace kivo;

// Writes a throwaway folder with one map, then builds a station on it with its position list
// filled by hand. Members are destroyed in reverse order, so kivo goes before the dev it was built
// on.
struct BenchStation {
  std::filesystem::path dir;
  Devices dev;
  std::unique_ptr<Kivo> kivo;

  BenchStation() {
    dir = std::filesystem::temp_directory_path() / ("kivo-map-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir / "MAPS");
    std::ofstream(dir / "MAPLIST.kvo") << "39\n96\n1024\n0\n* BEGIN *\nBENCH.MAP,39,96,1700\n";
    // Polylines wandering over the whole screen at range 1024, most of them
    // visible: 1499 records plus the end marker, 99 labels.
    std::ofstream map(dir / "MAPS" / "BENCH.MAP");
    map << "39\n96\n600\n0\n0\n0\n0\nbench map\n";
    // A fixed seed, so runs on the same build redraw the same map.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-300, 300);
    int records = 0, x = 1, y = 0;
    while (records < 1499) {
      // Every 50th record opens a new polyline, its last value cycling 11, 6, 8 (records 0, 50,
      // 100). These 30 headers count towards the 1499.
      if (records % 50 == 0) {
        map << "0,0," << (records / 50 % 3 == 0 ? 11 : records / 50 % 3 == 1 ? 6 : 8) << "\n";
        x = step(rng) * 60 + 1, y = step(rng) * 30;
      } else {
        x = std::clamp(x + step(rng), -20000, 20000);
        y = std::clamp(y + step(rng) / 2, -10000, 10000);
        // Header and end records start with 0, so a point must not.
        if (x == 0) x = 1;
        map << x << "," << y << "\n";
      }
      ++records;
    }
    map << "0,-1,0\n";
    for (int i = 1; i <= 99; ++i) map << "TOWN" << i << "," << 30 + (i % 20) << "," << 80 + i % 40 << ",8192\n";
    // Flushes the buffered tail to disk before the map is read below.
    map.close();

    dev.files = std::make_unique<Files>(dir);
    dev.clock = std::make_unique<VirtualClock>(2026, 12, 21, 12, 0, 0);
    kivo = std::make_unique<Kivo>(dev);
    // 80 stations spread over the view.
    StationLists& l = kivo->lists;
    for (int i = 0; i < 80; ++i) {
      std::string r = padTo("STN" + std::to_string(i), 80);
      char pos[32];
      // Station 10 gives "4010.00N/09550.00W>": 19 characters, so written at 26 it ends just
      // before the field at 45.
      std::snprintf(pos, sizeof pos, "%02d%05.2fN/%03d%05.2fW>", 30 + i % 15, (i * 7) % 60 * 1.0, 85 + i % 25,
                    (i * 11) % 60 * 1.0);
      setMid(r, 10, " 211200");
      setMid(r, 18, "@211200");
      setMid(r, 26, pos);
      setMid(r, 45, "090/030");
      l.pList[static_cast<size_t>(i)] = r;
    }
    // The index of the last record filled, counting from 0; the label in BM_FullRedraw adds the 1
    // back.
    l.pCount = 79;
    LoadMapList(*kivo);
    // A first redraw here keeps one-time work out of the timed loop.
    SelectMapForView(*kivo);
  }
  ~BenchStation() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_FullRedraw(benchmark::State& state) {
  BenchStation b;
  for (auto _ : state) {
    SelectMapForView(*b.kivo);
    benchmark::DoNotOptimize(b.dev.screen.pixels().data());
  }
  state.SetLabel(std::to_string(b.kivo->map.slots[0].pointCount) + " records, " +
                 std::to_string(b.kivo->lists.pCount + 1) + " stations");
  if (const char* png = std::getenv("KIVO_BENCH_PNG")) writePng(b.dev.screen, png);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
