/*
 * Maps positions to pixels, repaints the map screen and moves the cursor circle with its read-out.
 * RedrawMap first derives the scale values in kivo.map from the range and cosLat; ScreenX and
 * ScreenY depend on them, so they must be current before anything is placed. Map features go down
 * next, then the cursor, then the stations, so that later drawing lies on top.
 */
#include "map/projection.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/clock_fields.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/plotting.h"
#include "stations/lists.h"
#include "base/screen_draw.h"
#include "base/position_text.h"

namespace kivo {

// Longitude counts positive to the west, so a smaller value lands further right. With 100 pixels
// per degree and an xScale of 1, one degree less than the centre gives 420.
double ScreenX(const Kivo& kivo, double lon) {
  const MapView& m = kivo.map;
  return (m.centerLon - lon) * m.pixelsPerDegree * m.xScale + 320;
}

double ScreenY(const Kivo& kivo, double lat) {
  const MapView& m = kivo.map;
  return (m.centerLat - lat) * m.pixelsPerDegree * kivo.core.verticalScale + kivo.core.verticalCenter;
}

void DrawCursor(Kivo& kivo) {
  MapView& m = kivo.map;
  Screen& screen = kivo.dev.screen;
  const double aspect = circleAspect(kivo);
  const double w = screen.width(), h = screen.height();
  // Erases the circle at the old pixel, so it has to run before cursorX and cursorY change.
  screen.circle(screenPixel(m.cursorX, w), screenPixel(m.cursorY, h), 4, colours::black, aspect);
  m.cursorX = ScreenX(kivo, m.cursorLon);
  m.cursorY = ScreenY(kivo, m.cursorLat);
  if (!std::isfinite(m.cursorX)) m.cursorX = 320;
  if (!std::isfinite(m.cursorY)) m.cursorY = kivo.core.verticalCenter;
  screen.circle(screenPixel(m.cursorX, w), screenPixel(m.cursorY, h), 4, colours::yellow, aspect);
  const LatLonText t = FormatLatLon(m.cursorLat, m.cursorLon);
  m.cursorPositionText = "/" + t.lat + "/" + t.lon;

  double sinceKey = kivo.dev.clock ? kivo.dev.clock->now() - kivo.core.lastKeyTime : 1;
  if (sinceKey > 0.1 || sinceKey < 0) {  // negative: midnight passed since the key
    mapText(kivo, 1, 1, " Rng" + right("  " + numberString(m.range), 4) + " Miles  ");
    mapText(kivo, 2, 1, " Lat  " + left(t.lat, 2) + " " + right(t.lat, 6));
    mapText(kivo, 3, 1, " Lon " + left(t.lon, 3) + " " + right(t.lon, 6));
    mapBox(kivo, 0, 0, 126, 3 * rowHeight(kivo), colours::lightRed);
    m.readoutPending = false;
  } else {
    m.readoutPending = true;
  }
}

void RedrawMap(Kivo& kivo) {
  MapView& m = kivo.map;
  Screen& screen = kivo.dev.screen;
  const double vs = kivo.core.verticalScale;
  const double rh = rowHeight(kivo);

  screen.clear();
  // Text that runs off row 25 (a notice printed at the cursor) must not
  // move the map up a row.
  screen.setScrollLock(true);
  // At a range of 128 this gives 78.125 pixels per degree.
  m.pixelsPerDegree = 10000 / m.range;
  m.xScale = 1.3714286 * m.cosLat;
  m.rowsPerDegree = m.pixelsPerDegree * vs;

  int index = std::clamp(m.currentMapIndex, 1, mapListCapacity);
  mapText(kivo, 1, 54, " ReDrawing " + padTo(m.list[index].name, 12));
  DrawMapLabels(kivo, m.displayedSlot);
  updateClock(kivo);
  DrawMapLines(kivo, m.displayedSlot);
  if (m.displayedSlot >= 0 && m.displayedSlot < mapSlotCount) m.slots[m.displayedSlot].useCount += 1;

  mapText(kivo, 25, 16, "|<--" + numberText(m.range) + "Statute Mi -->");
  mapText(kivo, 25, 40, "|");
  // The bar is 200 pixels wide at every range: horizontally, the length of a degree of latitude
  // takes about 13714 / range pixels, so 200 pixels span about 0.0146 * range degrees, close to
  // range statute miles.
  mapBox(kivo, 120, 348 * vs, 320, 349 * vs, colours::yellow);

  std::string off;
  const std::pair<bool, char> flags[] = {{m.showMap, 'A'},     {m.showBoundaries, 'B'}, {m.showCalls, 'C'},
                                         {m.showHeading, 'H'}, {m.showLabels, 'L'},     {m.showRoads, 'R'},
                                         {m.showWater, 'W'}};
  for (const auto& [on, letter] : flags)
    if (!on) off += std::string(1, letter) + " ";
  if (!off.empty()) {
    mapText(kivo, 1, 18, " Features OFF = " + off);
    mapBox(kivo, 136, 0, 384, rh - 1, colours::yellow);
  }

  DrawMapMarks(kivo);
  // Two history entries make one percent: 57 entries print 28.
  mapText(kivo, 25, 54, "Track Memory is" + numberText(std::floor(kivo.lists.historyCount / 2.0)) + "% full.");

  // The cursor goes back to the centre, so a HookAtCursor call below starts from there.
  m.cursorLat = m.centerLat;
  m.cursorLon = m.centerLon;
  DrawCursor(kivo);
  PlotAllStations(kivo);
  if (kivo.lists.hooked) HookAtCursor(kivo);
  if (!kivo.map.showAllSymbols) ShowSymbolFilter(kivo);
}

}  // namespace kivo
