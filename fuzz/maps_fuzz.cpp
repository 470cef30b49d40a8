// libFuzzer target: arbitrary bytes as a map list (MAPLIST.kvo) or a map
// file, chosen by the first byte. The lines are split as the file reader
// splits them. Afterwards the list must hold at most its capacity of
// 12-character names with finite positions, the chosen entry must be in
// range, and a map slot must hold at most its capacity of points and labels.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_rig.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map/map_state.h"

using namespace kivo;
using kivo::fuzz::check;

namespace {

// CR LF, LF or CR ends a line, as for every text file the station reads.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    line.push_back(c);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::vector<std::string> lines = splitLines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  auto map = std::make_unique<MapView>();
  if (flags & 1) {
    readMapList(lines, *map);
    check(map->lastMapIndex >= 0 && map->lastMapIndex <= maxMapListEntries, "map list count");
    for (int i = 1; i <= map->lastMapIndex; ++i) {
      const MapListEntry& e = map->list[static_cast<size_t>(i)];
      check(e.name.size() == 12, "map list name width");
      check(std::isfinite(e.lat) && std::isfinite(e.lon) && std::isfinite(e.coverRange), "map list numbers");
    }
    map->centerLat = (flags & 2) ? 39 : map->defaultLat;
    map->centerLon = (flags & 2) ? 76.5 : map->defaultLon;
    map->range = (flags & 4) ? 16 : map->defaultRange;
    if (map->lastMapIndex > 0) {
      int chosen = chooseMapIndex(*map);
      check(chosen >= 1 && chosen <= map->lastMapIndex, "chosen map in the list");
    }
  } else {
    MapSlot& slot = map->slots[0];
    std::string problem;
    readMapFile(lines, (flags & 2) ? 0.5714 : 1, slot, problem);
    check(slot.pointCount >= 0 && slot.pointCount <= maxMapRecords, "map point count");
    check(slot.labelCount >= 0 && slot.labelCount <= maxMapLabels, "map label count");
    check(slot.points[0].x == 0 && slot.points[0].y == 0, "record 0 stays zero");
    for (int i = 1; i <= slot.labelCount; ++i)
      check(slot.labels[static_cast<size_t>(i)].text.size() == 12, "label width");
  }
  return 0;
}
