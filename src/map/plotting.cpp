#include "map/plotting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/projection.h"
#include "map/station_fields.h"
#include "stations/list_edits.h"
#include "stations/lists.h"
#include "base/screen_draw.h"

namespace kivo {

namespace {

// Whether a record's position falls on the map or near enough that its
// course vector or label may reach it: read from the columns alone, far
// cheaper than deriving the station's fields.
bool nearTheView(const Kivo& kivo, std::string_view record) {
  double lat, lon;
  stationLatLon(record, lat, lon);
  if (lat == 0 && lon == 0) return false;
  constexpr double margin = 80;  // pixels: a course vector, a dead-reckoned point
  const double x = ScreenX(kivo, lon), y = ScreenY(kivo, lat);
  return x > -margin && x < 640 + margin && y > -margin && y < 350 * kivo.core.verticalScale + margin;
}

}  // namespace

void PlotAllStations(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  const int count = std::clamp(l.pCount, 0, l.pListLast());
  // With today's list sizes most of thousands of stations lie off the map:
  // those are passed over before any of their fields are derived.
  const bool onlyInView = kivo.settings.modernFormats;
  int drawn = 0;
  for (int i = 0; i <= count; ++i) {
    if (onlyInView && !nearTheView(kivo, l.pList[static_cast<size_t>(i)])) continue;
    LoadStationFields(kivo, i);
    const StationFields fields = kivo.plot.fields;
    PlotStation(kivo, fields, fields.colour);
    ++drawn;
  }
  kivo.plot.stationsPlotted = drawn;
}

namespace {

// The outline letters of the program's name, one closed polyline each: a
// header (" count x y" of the first vertex) and the list of the others
// (" xxx yyy," each).
struct TitleLetter {
  std::string_view header;
  std::string_view vertices;
};

constexpr std::array<TitleLetter, 4> titleLetters = {{
    // K
    {" 012 060 010",
     " 090 010, 090 055, 140 010, 180 010, 120 070, 180 130, 140 130, 090 085, 090 130, 060 130, 060 010,"},
    // I
    {" 013 220 010",
     " 300 010, 300 030, 275 030, 275 110, 300 110, 300 130, 220 130, 220 110, 245 110, 245 030, 220 030,"
     " 220 010,"},
    // V
    {" 008 340 010", " 372 010, 395 095, 418 010, 450 010, 410 130, 380 130, 340 010,"},
    // O: the outer ring, in along a seam, the inner ring the other way, and out.
    {" 019 530 010",
     " 570 010, 610 045, 610 095, 570 130, 530 130, 490 095, 490 045, 530 010, 535 035, 515 055,"
     " 515 085, 535 105, 565 105, 585 085, 585 055, 565 035, 535 035, 530 010,"},
}};

}  // namespace

void DrawTitleScreen(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  const double vs = kivo.core.verticalScale;
  const double rh = rowHeight(kivo);
  s.clear();
  auto pixelY = [&](double y) { return (y * vs + 20) * 0.8; };
  for (const TitleLetter& letter : titleLetters) {
    const int count = static_cast<int>(val(midView(letter.header, 2, 3)));
    double x = val(midView(letter.header, 6, 3)), y = val(midView(letter.header, 10, 3));
    for (int j = 2; j <= count; ++j) {
      const double nx = val(midView(letter.vertices, 9 * j - 16, 3));
      const double ny = val(midView(letter.vertices, 9 * j - 12, 3));
      mapLine(kivo, x, pixelY(y), nx, pixelY(ny), colours::lightCyan);
      x = nx, y = ny;
    }
  }
  mapBox(kivo, 17, 176 * vs, 624, 230 * vs, colours::lightRed);
  mapText(kivo, 14, 8, "A U T O M A T I C    P A C K E T    R E P O R T I N G    S Y S T E M");
  mapBox(kivo, 17, 140 * vs, 624, 154 * vs, colours::lightCyan);
  mapText(kivo, 16, 12, "HAM Radio Version " + kivo.core.versionText);
  mapBox(kivo, 0, 0, 638, 21 * rh, colours::yellow);
  mapText(kivo, 18, 12, "*** WARNING!   NOT TO BE USED AS AN AID TO NAVIGATION! ***");
  mapBox(kivo, 76, 238 * vs, 562, 252 * vs, colours::yellow);
}

void selectOnMap(Kivo& kivo, int index, bool hooked) {
  const StationLists& l = kivo.lists;
  hookPosition(kivo.lists, index);
  setHooked(kivo.lists, hooked);
  double lat, lon;
  stationLatLon(l.pList[static_cast<size_t>(index)], lat, lon);
  if (lat != 0 || lon != 0) {
    kivo.map.cursorLat = lat;
    kivo.map.cursorLon = lon;
  }
  int colour = hooked ? 14 : (field(l.pList[static_cast<size_t>(index)], plist::symbol) == "_" ? 9 : 10);
  // The marker also draws the station's panel on rows 22-25.
  DrawHookMarker(kivo, colour);
}

void HookAtCursor(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  MapView& m = kivo.map;
  double reach = 0.0008 * m.range;
  int count = std::min(l.pCount, l.pListLast());
  for (int i = 0; i <= count; ++i) {
    double lat, lon;
    stationLatLon(std::as_const(l).pList[static_cast<size_t>(i)], lat, lon);
    if (lat == 0 && lon == 0) continue;
    if (std::fabs(lat - m.cursorLat) <= reach && std::fabs(lon - m.cursorLon) <= reach) {
      selectOnMap(kivo, i, true);
      return;
    }
  }
  kivo.dev.screen.locate(22, 1);
  kivo.dev.screen.print(padTo("Nothing found...", 16), false);
}

}  // namespace kivo
