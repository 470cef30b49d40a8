/*
 * Parses the map list, chooses the entry that suits the current view and puts that map on the
 * screen. LoadMapList fills MapView through readMapList, which also sets the starting view.
 * SelectMapForView then runs the chain: cosLat from the centre, chooseMapIndex over the entries,
 * and showChosenMap, which loads the map, redraws and shows one pending fault. Entries are kept in
 * file order from index 1, and that order decides which map wins.
 */
#include "map/map_list.h"

#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/core_fields.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_values.h"
#include "map/projection.h"
#include "base/screen_draw.h"

namespace kivo {

namespace {

void note(MapView& map, const std::string& text) {
  if (map.lastListProblem.empty()) map.lastListProblem = text;
}

// The largest power of two not above r.
double powerOfTwoBelow(double r) { return std::exp2(std::floor(std::log2(r))); }

}  // namespace

void readMapList(const std::vector<std::string>& lines, MapView& map) {
  map.lastListProblem.clear();
  map.lastMapIndex = 0;
  double head[4] = {0, 0, 8192, 0};
  bool headerSound = lines.size() >= 4;
  for (size_t i = 0; i < 4 && i < lines.size(); ++i)
    if (!leadingNumber(lines[i], head[i])) headerSound = false;
  // The fourth number must be readable but is not used here. The negated test on the range refuses
  // NaN as well, and a range above 0 is what the logarithm behind map.range needs.
  if (!headerSound || !(head[2] > 0) || std::fabs(head[0]) > 90 || std::fabs(head[1]) > 360) {
    // A list without a usable default view still starts, on the whole world.
    note(map, "BAD MAPLIST HEADER");
    head[0] = 0, head[1] = 0, head[2] = 8192;
  }
  map.defaultLat = head[0];
  map.defaultLon = head[1];
  map.defaultRange = head[2];

  size_t i = 4;
  while (i < lines.size() && lines[i] != "* BEGIN *") ++i;
  if (i >= lines.size()) note(map, "NO * BEGIN * IN LIST");
  // This steps past the marker; without one, i already lies beyond the end and the list stays
  // empty. A bad line is reported and skipped, and the lines after it are still read.
  for (++i; i < lines.size() && map.lastMapIndex < maxMapListEntries; ++i) {
    std::vector<std::string> v = splitValues(lines[i]);
    if (v.empty()) continue;
    if (!v[0].empty() && v[0][0] == '*') continue;
    MapListEntry e;
    if (v.size() < 4 || v[0].empty() || !strictNumber(v[1], e.lat) || !strictNumber(v[2], e.lon) ||
        !strictNumber(v[3], e.coverRange)) {
      note(map, "BAD MAPLIST LINE " + intText(static_cast<long long>(i) + 1));
      continue;
    }
    e.name = padTo(v[0], 12);
    map.list[++map.lastMapIndex] = e;
  }
  map.localMapCount = 0;

  map.centerLat = map.defaultLat;
  map.centerLon = map.defaultLon;
  // A default range of 300 starts the view at 256, while savedView1 keeps the 300.
  map.range = powerOfTwoBelow(map.defaultRange);
  map.savedView1 = {map.defaultLat, map.defaultLon, map.defaultRange};
}

void LoadMapList(Kivo& kivo) {
  Screen& screen = kivo.dev.screen;
  std::vector<std::string> lines;
  setCurrentFile(kivo.core, kivo.core.mapListName);
  if (!kivo.dev.files || kivo.dev.files->readLines(kivo.core.mapListName, lines) != 0) {
    screen.clear();
    screen.print("Can't run without " + kivo.core.mapListName + " file!");
    kivo.map.fatalText = "MAPLIST";
    requestQuit(kivo.core);
    return;
  }
  readMapList(lines, kivo.map);
  // The warning comes two entries before the limit: with room for 100 it would show from 98 on.
  // The program continues after the wait.
  if (kivo.map.lastMapIndex + 1 >= maxMapListEntries - 1) {
    screen.clear();
    screen.printAt(12, 25, "Too many MAPS in MAPLIST.map file", screen.foreground(), screen.background());
    screen.printAt(14, 16, "Remove mapnames for maps you dont need from the file.", screen.foreground(),
                   screen.background());
    waitSecondsListening(kivo, 4);
  }
}

bool entryHoldsView(const MapListEntry& e, double lat, double lon, double range, double cosLat) {
  // The view reaches `range` miles each way and must lie wholly inside the map's square, at 60
  // miles a degree. One degree north of the centre, a range of 64 gives 124 and fits a cover of
  // 128; a range of 68 gives exactly 128 and does not.
  return 60 * std::fabs(lon - e.lon) * cosLat + range < e.coverRange &&
         60 * std::fabs(lat - e.lat) + range < e.coverRange;
}

int chooseMapIndex(MapView& map) {
  map.currentMapIndex = 1;
  for (int i = 1; i <= map.lastMapIndex && i <= mapListCapacity; ++i) {
    // The last entry that fits wins, and previousMapIndex takes the choice before it: if 3 and 7
    // fit, the two end as 3 and 7. If none fits, entry 1 is used and previousMapIndex keeps its
    // old value.
    if (entryHoldsView(map.list[i], map.centerLat, map.centerLon, map.range, map.cosLat)) {
      map.previousMapIndex = map.currentMapIndex;
      map.currentMapIndex = i;
    }
  }
  return map.currentMapIndex;
}

bool showChosenMap(Kivo& kivo) {
  MapView& map = kivo.map;
  EnsureMapLoaded(kivo, map.currentMapIndex);
  // Without the chosen map and none read before, any other map of the
  // list will do; with none at all the station runs on a blank map and
  // says so, rather than ending.
  for (int i = 1; !map.mapEverLoaded && i <= map.lastMapIndex && i <= mapListCapacity; ++i)
    if (i != map.currentMapIndex) EnsureMapLoaded(kivo, i);
  if (!map.mapEverLoaded && map.missingMapsTold.find("|*|") == std::string::npos) {
    map.missingMapsTold += "|*|";
    map.lastMapProblem = " No map files found";
    if (kivo.dev.report)
      kivo.dev.report("no map file named in " + kivo.core.mapListName +
                      " could be read; the station runs on a blank map (reinstall kivo, or put maps in MAPS)");
  }
  if (!(map.range >= 0.125)) map.range = 0.125;  // also catches NaN
  if (map.range > 8192) map.range = 8192;
  RedrawMap(kivo);
  // A fault found in a map or the list shows once, after the redraw has
  // cleared the screen, so the operator sees it.
  std::string& problem = !map.lastListProblem.empty() ? map.lastListProblem : map.lastMapProblem;
  if (!problem.empty()) {
    showNotice(kivo, left(problem, 20));
    // The reference makes this clear the field itself, so the fault shows once. A map fault
    // waiting behind a list fault stays for the next call.
    problem.clear();
  }
  return true;
}

void SelectMapForView(Kivo& kivo) {
  MapView& map = kivo.map;
  setScreenName(kivo.core, screenMap);
  map.cosLat = std::cos(map.centerLat / 57.296);
  chooseMapIndex(map);
  showChosenMap(kivo);
}

void showDefaultMapNotice(Kivo& kivo) {
  mapText(kivo, 23, 1, "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.kvo file **");
  mapText(kivo, 24, 1, "** Non-US stations should use text editor to center this map on your country **");
  const double rh = rowHeight(kivo);
  mapBox(kivo, 0, 22 * rh, 639, 24 * rh - 1, colours::yellow);
}

}  // namespace kivo
