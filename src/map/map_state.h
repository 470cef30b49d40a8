#pragma once
// The map display's state: the map list, the four loaded-map slots, the
// view (centre, range, cursor), the home and saved views, the feature
// switches and the overlays' settings.
#include <array>
#include <cstdint>
#include <string>

#include "base/settings.h"

namespace kivo {

// Room for the shipped maps of the whole world with local maps over all its
// land (some 3400); the list file has no size of its own, so a shorter list
// reads as before.
constexpr int maxMapListEntries = 4000;
// Local maps the station makes for the operator's area follow the list's
// own entries (map/local_maps.h).
constexpr int maxLocalMaps = 1000;
constexpr int mapListCapacity = maxMapListEntries + maxLocalMaps;
constexpr int maxMapRecords = 1500;
constexpr int maxMapLabels = 99;
constexpr int mapSlotCount = 4;
constexpr int capChartCount = 37;

struct MapListEntry {
  std::string name;  // exactly 12 characters, blank-padded (file name in MAPS)
  double lat = 0, lon = 0;
  double coverRange = 0;  // half the side of the covered square, miles
};

// One point or control record of a map file. X = 0 marks a control record
// whose Y is the colour of the polyline that follows.
struct MapPoint {
  int16_t x = 0, y = 0;
};

struct MapLabel {
  std::string text;  // 12 characters
  double lat = 0, lon = 0, maxRange = 0;
};

struct MapSlot {
  std::string slotName;  // list name of the map held; empty = never used
  double originLat = 0, originLon = 0, unitsPerDegree = 0;
  // Records 1..pointCount; record 0 stays zero so drawing can look one back.
  std::array<MapPoint, maxMapRecords + 1> points{};
  int pointCount = 0;
  std::array<MapLabel, maxMapLabels + 1> labels{};  // 1..labelCount
  int labelCount = 0;
  int useCount = 0;
};

struct MapView {
  // Map list (MAPLIST.kvo).
  double defaultLat = 0, defaultLon = 0, defaultRange = 0;
  std::array<MapListEntry, mapListCapacity + 1> list{};  // 1..lastMapIndex
  int lastMapIndex = 0;
  // The last entries that are local maps (map/local_maps.h); the list
  // file's own come before them.
  int localMapCount = 0;
  int currentMapIndex = 1, previousMapIndex = 1;

  // Loaded maps.
  std::array<MapSlot, mapSlotCount> slots{};
  int nextSlot = 0;
  int displayedSlot = 0;
  bool mapEverLoaded = false;
  std::string lastMapProblem;   // what the last load found wrong, "" if sound
  std::string missingMapsTold;  // "|NAME|" for each missing map already reported
  std::string lastListProblem;
  std::string fatalText;  // "MAPLIST" or "MAPS" once the station cannot run

  // View.
  double centerLat = 0, centerLon = 0, range = 256;
  double cursorLat = 0, cursorLon = 0;
  double cosLat = 1;
  double pixelsPerDegree = 10000.0 / 256;
  double xScale = 1.3714286;
  double rowsPerDegree = 10000.0 / 256;
  double cursorX = 320, cursorY = 175;
  std::string cursorPositionText;
  bool readoutPending = false;

  double homeLat = 0, homeLon = 0, homeRange = 0;
  MapViewSlot savedView1;  // the map list default as written (views 3-9 are settings)

  // Feature switches (Features menu).
  bool showMap = true, showBoundaries = true, showCalls = true, showHeading = true;
  bool showLabels = true, showRoads = true, showWater = true;
  bool dimMap = false, tint = false;
  bool gridMode = false;

  // Map-border overlay.
  bool bordersMode = false;
  double borderMinRange = 256;

  // CAP grid charts, 24-character records, loaded on first use.
  std::array<std::string, capChartCount> capCharts{};

  // Local maps: the position the last set was planned around, when the
  // station's position was last compared, the failure already told, how
  // much of the making the notice shows.
  double localPlanLat = 0, localPlanLon = 0;
  double localCheckedAt = -1;
  double localListedAt = -1;  // when the maps made so far were last listed
  int localListedWorked = 0;  // how many had been made then
  std::string localMapsTold;
  int localShownDone = -1;
  bool localPlanned = false;
  bool localListed = false;  // the maps on disk are in the list

  // Symbol filter, read by the redraw sequence and kept by station plotting.
  bool showAllSymbols = true;
  std::string selectedSymbol;
};

}  // namespace kivo
