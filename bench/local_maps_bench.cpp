// Making one local map from GMT's full-resolution shore data (real `gmt
// coast` runs, four a map): a plain square of lake and border (Geneva) and
// the finest square of an archipelago (Singapore). The station makes some
// 30 to 100 of them in the background when it starts or moves.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "map/local_tiles.h"

namespace {

using namespace kivo;

void BM_LocalMap(benchmark::State& state) {
  struct Place {
    const char* name;
    double lat, lon;
    int level;
  };
  const Place places[] = {{"Geneva", 46.2044, -6.1432, 0}, {"Singapore", 1.2644, -103.8222, 3}};
  const Place& p = places[state.range(0)];
  GmtCoast gmt;
  std::vector<GeoLine> probe;
  std::string error;
  if (!gmt.fetch(CoastLayer::Shores, {6.1, 6.2, 46.2, 46.3}, probe, error)) {
    state.SkipWithError(("no GMT shore data: " + error).c_str());
    return;
  }
  const LocalTile tile = localTilesAround(p.lat, p.lon, localMapSpacing(p.level), p.level).front();
  std::vector<std::string> lines;
  bool crowded = false;
  for (auto _ : state) {
    if (!makeLocalMapLines(tile, gmt, {}, lines, crowded, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetLabel(std::string(p.name) + " " + tile.name + ", " + std::to_string(lines.size() - 9) + " records" +
                 (crowded ? ", crowded" : ""));
}
BENCHMARK(BM_LocalMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
