/*
 * Turns latitude and longitude into pixels and paints the map screen from them. RedrawMap derives
 * the scale fields of kivo.map from range and cosLat; ScreenX and ScreenY read those fields, so
 * nothing can be projected correctly before that step. The map's own lines and labels are painted
 * before the cursor and the stations. DrawCursor can also run by itself and relies on the pixel
 * position it stored the time before. Lines and boxes go through mapLine and mapBox, which bring
 * far-off coordinates near the screen before they become integers.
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

namespace kivo {

namespace {

// How far off the screen drawing coordinates are kept; enough that no line
// or shape that touches the screen changes.
constexpr double margin = 1024;

// Converting a double outside the int range is undefined, so callers clip or clamp the value
// first.
int toPixel(double v) { return static_cast<int>(std::nearbyint(v)); }

// NaN passes through std::clamp unchanged, so callers test for finite values beforehand.
double clampCoord(double v, double hi) { return std::clamp(v, -margin, hi + margin); }

}  // namespace

// Longitude is positive to the west, so a smaller lon lands further right. With range 256 and
// cosLat 1, pixelsPerDegree is 39.06 and xScale 1.371, which puts a point one degree east of the
// centre at about x = 373.6.
double ScreenX(const Kivo& kivo, double lon) {
  const MapView& m = kivo.map;
  return (m.centerLon - lon) * m.pixelsPerDegree * m.xScale + 320;
}

// Pixel rows grow downwards, so a latitude north of the centre gives a smaller y.
double ScreenY(const Kivo& kivo, double lat) {
  const MapView& m = kivo.map;
  return (m.centerLat - lat) * m.pixelsPerDegree * kivo.core.verticalScale + kivo.core.verticalCenter;
}

double rowHeight(const Kivo& kivo) { return 14 * kivo.core.verticalScale; }

double circleAspect(const Kivo& kivo) { return kivo.dev.screen.height() / 480.0; }

std::string numberString(double x) { return rtrim(numberText(x)); }

// Clips instead of clamping the end points, because moving one coordinate of an end point by
// itself would change the slope of the visible part. A line with a non-finite end is dropped.
void mapLine(Kivo& kivo, double x1, double y1, double x2, double y2, int colour, uint16_t pattern) {
  Screen& screen = kivo.dev.screen;
  const double loX = -margin, hiX = screen.width() + margin;
  const double loY = -margin, hiY = screen.height() + margin;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // Liang-Barsky: cut the segment to the drawing area.
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  // t runs from 0 at the first point to 1 at the second. A level line from x = -5000 to 5000 on a
  // 640-pixel screen gets t0 = 0.3976 and t1 = 0.6664, which are x = -1024 and x = 1664.
  const double q[4] = {x1 - loX, hiX - x1, y1 - loY, hiY - y1};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge pair, so dividing would fail; it is either outside
    // the edge altogether or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    double t = q[i] / p[i];
    // A negative p means the line enters across this edge and raises t0; a positive one means it
    // leaves and lowers t1. Once t0 passes t1 no part is left inside.
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  screen.line(toPixel(x1 + t0 * dx), toPixel(y1 + t0 * dy), toPixel(x1 + t1 * dx), toPixel(y1 + t1 * dy),
              colour, pattern);
}

void mapBox(Kivo& kivo, double x1, double y1, double x2, double y2, int colour) {
  Screen& screen = kivo.dev.screen;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const double w = screen.width(), h = screen.height();
  // Clamping the corners is enough for a box: its sides are level or upright, and a side moved to
  // the margin is still off the screen.
  screen.box(toPixel(clampCoord(x1, w)), toPixel(clampCoord(y1, h)), toPixel(clampCoord(x2, w)),
             toPixel(clampCoord(y2, h)), colour);
}

void mapText(Kivo& kivo, int row, int col, std::string_view text) {
  Screen& screen = kivo.dev.screen;
  screen.printAt(row, col, text, screen.foreground(), screen.background());
}

LatLonText FormatLatLon(double lat, double lon) {
  auto part = [](double v, int degreeDigits, char plus, char minus) {
    char letter = v >= 0 ? plus : minus;
    double a = std::fabs(v);
    if (!std::isfinite(a)) a = 0;
    const double limit = degreeDigits == 2 ? 99.9999 : 999.9999;  // keeps the text its width
    a = std::min(a, limit);
    double degrees = std::floor(a);
    // Hundredths of a minute, truncated; the small allowance keeps values
    // such as 12.34' (not exactly representable) from dropping to 12.33'.
    long hundredths = static_cast<long>(std::floor((a - degrees) * 6000 + 1e-6));
    // The allowance above can lift a value just under a full degree to 6000, which would print as
    // 60.00 minutes.
    if (hundredths > 5999) hundredths = 5999;
    std::string deg = intText(static_cast<long long>(degrees));
    while (static_cast<int>(deg.size()) < degreeDigits) deg = "0" + deg;
    std::string minutes = twoDigits(static_cast<int>(hundredths / 100)) + "." +
                          twoDigits(static_cast<int>(hundredths % 100));
    return deg + minutes + letter;
  };
  return {part(lat, 2, 'N', 'S'), part(lon, 3, 'W', 'E')};
}

// Pairs of characters narrow the position: 20 by 10 degrees, then 2 by 1, then 24ths of that.
// Latitude 39 and longitude 77 west give L = 103 and A = 129, hence "FM19ma".
std::string GridSquareOf(double lat, double lon) {
  double L = 180 - lon, A = lat + 90;
  if (!std::isfinite(L)) L = 0;
  if (!std::isfinite(A)) A = 0;
  // Positions off the globe would give letters outside the locator's set.
  L = std::clamp(L, 0.0, 359.99999);
  A = std::clamp(A, 0.0, 179.99999);
  auto whole = [](double v) { return static_cast<int>(std::floor(v)); };
  auto frac = [](double v) { return v - std::floor(v); };
  std::string g(6, ' ');
  g[0] = static_cast<char>('A' + whole(L / 20));
  g[1] = static_cast<char>('A' + whole(A / 10));
  g[2] = static_cast<char>('0' + whole(std::fmod(L, 20) / 2));
  g[3] = static_cast<char>('0' + whole(std::fmod(A, 10)));
  g[4] = static_cast<char>('a' + std::min(23, whole(24 * frac(L / 2))));
  g[5] = static_cast<char>('a' + std::min(23, whole(24 * frac(A))));
  return g;
}

void DrawCursor(Kivo& kivo) {
  MapView& m = kivo.map;
  Screen& screen = kivo.dev.screen;
  const double aspect = circleAspect(kivo);
  const double w = screen.width(), h = screen.height();
  // Erases the circle at the pixel position stored by the previous call, so this must come before
  // cursorX and cursorY are replaced.
  screen.circle(toPixel(clampCoord(m.cursorX, w)), toPixel(clampCoord(m.cursorY, h)), 4, colours::black, aspect);
  m.cursorX = ScreenX(kivo, m.cursorLon);
  m.cursorY = ScreenY(kivo, m.cursorLat);
  if (!std::isfinite(m.cursorX)) m.cursorX = 320;
  if (!std::isfinite(m.cursorY)) m.cursorY = kivo.core.verticalCenter;
  screen.circle(toPixel(clampCoord(m.cursorX, w)), toPixel(clampCoord(m.cursorY, h)), 4, colours::yellow, aspect);
  const LatLonText t = FormatLatLon(m.cursorLat, m.cursorLon);
  m.cursorPositionText = "/" + t.lat + "/" + t.lon;

  // Without a clock the value 1 makes the read-out appear at once.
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
  // These three scales must be set before the labels, lines, marks and stations below are
  // projected.
  m.pixelsPerDegree = 10000 / m.range;
  m.xScale = 1.3714286 * m.cosLat;
  m.rowsPerDegree = m.pixelsPerDegree * vs;

  int index = std::clamp(m.currentMapIndex, 1, maxMapListEntries);
  mapText(kivo, 1, 54, " ReDrawing " + padTo(m.list[index].name, 12));
  DrawMapLabels(kivo, m.displayedSlot);
  updateClock(kivo);
  DrawMapLines(kivo, m.displayedSlot);
  if (m.displayedSlot >= 0 && m.displayedSlot < mapSlotCount) m.slots[m.displayedSlot].useCount += 1;

  mapText(kivo, 25, 16, "|<--" + numberText(m.range) + "Statute Mi -->");
  mapText(kivo, 25, 40, "|");
  mapBox(kivo, 120, 348 * vs, 320, 349 * vs, colours::yellow);

  std::string off;
  const std::pair<bool, char> flags[] = {{m.showMap, 'A'},    {m.showBoundaries, 'B'}, {m.showCalls, 'C'},
                                         {m.showHeading, 'H'}, {m.showLabels, 'L'},     {m.showRoads, 'R'},
                                         {m.showWater, 'W'}};
  for (const auto& [on, letter] : flags)
    if (!on) off += std::string(1, letter) + " ";
  if (!off.empty()) {
    mapText(kivo, 1, 18, " Features OFF = " + off);
    mapBox(kivo, 136, 0, 384, rh - 1, colours::yellow);
  }

  DrawMapMarks(kivo);
  // Half the history count is shown as the percentage, so 101 entries read as 50% full.
  mapText(kivo, 25, 54, "Track Memory is" + numberText(std::floor(kivo.lists.historyCount / 2.0)) + "% full.");

  m.cursorLat = m.centerLat;
  m.cursorLon = m.centerLon;
  DrawCursor(kivo);
  PlotAllStations(kivo);
  if (kivo.lists.hooked) HookAtCursor(kivo);
  if (!kivo.map.showAllSymbols) ShowSymbolFilter(kivo);
}

}  // namespace kivo
