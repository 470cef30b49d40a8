/*
 * Draws range rings, grid squares and CAP charts over the map already on the screen. Positions are
 * worked out from the view in kivo.map and the vertical scale in kivo.core, so the view must be
 * settled before these functions are called. Both line grids go through graticule, which asks a
 * callback whether and in what pattern to draw each line. Apart from the chart records, loaded
 * once into capCharts, the map state is only read.
 */
#include "map/overlays.h"

#include <cmath>

#include "base/colours.h"
#include "base/core_fields.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/projection.h"
#include "base/screen_draw.h"
#include "base/position_text.h"

namespace kivo {

namespace {

// Longitude and latitude at the screen's edges (west/north first).
struct ScreenBounds {
  double westLon, eastLon, northLat, southLat;
};

// The centre sits at column 320 and row verticalCenter. West is positive, so the west edge is the
// larger longitude: at the starting scales 320 / (39.06 * 1.371) puts each side edge just under 6
// degrees from the centre.
ScreenBounds bounds(const Kivo& kivo) {
  const MapView& m = kivo.map;
  const double xs = m.pixelsPerDegree * m.xScale;
  const double ys = m.pixelsPerDegree * kivo.core.verticalScale;
  const double h = kivo.dev.screen.height();
  return {m.centerLon + 320 / xs, m.centerLon - 320 / xs, m.centerLat + kivo.core.verticalCenter / ys,
          m.centerLat - (h - kivo.core.verticalCenter) / ys};
}

// Lines of longitude (vertical) and latitude (horizontal) at multiples of a
// step across the whole screen; `pick` says which multiples to draw and how.
template <typename Pick>
void graticule(Kivo& kivo, double lonStep, double latStep, int colour, Pick pick) {
  const ScreenBounds b = bounds(kivo);
  const double h = kivo.dev.screen.height();
  // A zero scale would put the edges at infinity, where there is no first multiple to start from.
  if (!(std::isfinite(b.westLon) && std::isfinite(b.eastLon))) return;
  // Near the poles a screen can span more longitude than is sensible to draw.
  if ((b.westLon - b.eastLon) / lonStep < 400) {
    // Counting multiples instead of adding up steps keeps rounding errors from building and ties
    // the lines to the globe, not the screen. With step 2 and edges 71.3 and 78.9, k runs from 36
    // to 39: lines at 72, 74, 76 and 78.
    for (double k = std::ceil(b.eastLon / lonStep); k * lonStep <= b.westLon; ++k) {
      uint16_t pattern = 0;
      if (!pick(k, pattern)) continue;
      const double x = ScreenX(kivo, k * lonStep);
      mapLine(kivo, x, 0, x, h - 1, colour, pattern);
    }
  }
  if ((b.northLat - b.southLat) / latStep < 400) {
    for (double k = std::ceil(b.southLat / latStep); k * latStep <= b.northLat; ++k) {
      uint16_t pattern = 0;
      if (!pick(k, pattern)) continue;
      const double y = ScreenY(kivo, k * latStep);
      mapLine(kivo, 0, y, 639, y, colour, pattern);
    }
  }
}

}  // namespace

// dx is positive to the west and dy to the north. The arctangent covers only half a circle, so the
// sign of dx adds the rest: due west gives 0 + 270, south-east (-1, -1) gives 45 + 90 = 135. A
// zero dx is answered first to avoid the division, and a cursor on the centre reads 0.
int rangeRingBearing(double dx, double dy) {
  if (dx == 0) return dy >= 0 ? 0 : 180;
  int b = static_cast<int>(std::floor(std::atan(dy / dx) * 57.3));
  return b + (dx > 0 ? 270 : 90);
}

void rangeRings(Kivo& kivo) {
  MapView& m = kivo.map;
  Screen& screen = kivo.dev.screen;
  const int cy = static_cast<int>(std::nearbyint(kivo.core.verticalCenter));
  const double aspect = circleAspect(kivo);
  // At range 256 with the starting scale the radii are 10000 / 51 = 196 and 10000 / 102 = 98
  // pixels, the second ring half the first.
  screen.circle(320, cy, static_cast<int>(std::nearbyint(m.pixelsPerDegree * m.range / 51)), colours::lightGrey,
                aspect);
  screen.circle(320, cy, static_cast<int>(std::nearbyint(m.pixelsPerDegree * m.range / 102)), colours::lightGrey,
                aspect);
  // A degree of longitude shrinks away from the equator, so it is scaled by cosLat before the two
  // differences are combined. Differences of 0.3 and 0.4 then make 0.5 degrees, shown as 36 miles.
  const double dx = (m.cursorLon - m.centerLon) * m.cosLat, dy = m.cursorLat - m.centerLat;
  const double distance = std::floor(73 * std::sqrt(dx * dx + dy * dy));
  const int bearing = rangeRingBearing(dx, dy);
  if (m.range < 512) {
    std::string b = intText(bearing);
    while (b.size() < 3) b = "0" + b;
    mapText(kivo, 4, 1, " B/R " + b + numberText(distance) + "mi");
    mapBox(kivo, 0, 0, 126, 56 * kivo.core.verticalScale, colours::lightBlue);
    mapLine(kivo, 320, kivo.core.verticalCenter, m.cursorX, m.cursorY, colours::lightGrey, 0x00FF);
  }
}

void gridSquares(Kivo& kivo) {
  MapView& m = kivo.map;
  auto solid = [](double, uint16_t& pattern) {
    pattern = 0xFFFF;
    return true;
  };
  // The steps are Maidenhead fields (20 by 10 degrees) at wide ranges and squares (2 by 1) closer
  // in. Both systems' borders fall on whole multiples of the step, as graticule needs.
  if (m.range >= 600) graticule(kivo, 20, 10, 1, solid);
  else graticule(kivo, 2, 1, 1, solid);
  // Comes after the lines so that they do not run through the text.
  gridSquareReadout(kivo);
}

// Uses the same row and box as the bearing read-out of rangeRings, so whichever was drawn last is
// the one seen.
void gridSquareReadout(Kivo& kivo) {
  const MapView& m = kivo.map;
  mapText(kivo, 4, 1, " Grid-SQ " + GridSquareOf(m.cursorLat, m.cursorLon));
  mapBox(kivo, 0, 0, 126, 56 * kivo.core.verticalScale, colours::lightGreen);
}

std::string gridReportText(const Kivo& kivo, double lat, double lon) {
  return (kivo.tnc.afterCutover ? "@" : "[") + GridSquareOf(lat, lon) + "]";
}

void DrawCapGrid(Kivo& kivo) {
  MapView& m = kivo.map;
  // The first record doubles as the loaded mark: once it begins with ALB the file is not read
  // again, and after a failed read the next call tries again.
  if (left(m.capCharts[0], 3) != "ALB") {
    std::vector<std::string> lines;
    int err = kivo.dev.files ? kivo.dev.files->readLines("CAPGRID.dat", lines) : errFileNotFound;
    if (err != 0) {
      setCurrentFile(kivo.core, "CAPGRID.dat");
      trapError(kivo, err);
    } else {
      // Padding to 24 gives every record its fixed columns. Records the file lacks become empty
      // and are passed over below, and those that were read are stored before the shortage is
      // reported.
      for (int k = 0; k < capChartCount; ++k)
        m.capCharts[k] = k < static_cast<int>(lines.size()) ? padTo(lines[k], 24) : std::string();
      if (static_cast<int>(lines.size()) < capChartCount) {
        setCurrentFile(kivo.core, "CAPGRID.dat");
        trapError(kivo, errPastEnd);
      }
    }
  }
  if (m.range <= 64) {
    const bool fine = m.range <= 16;
    graticule(kivo, 0.125, 0.125, 13, [fine](double k, uint16_t& pattern) {
      // k counts eighths of a degree, so even values are quarter-degree lines: 602 is 75.25 and
      // solid, while 603 is 75.375 and drawn, broken, only at range 16 or less.
      const bool quarter = std::fmod(std::fabs(k), 2) == 0;
      if (quarter) pattern = 0xFFFF;
      else if (fine) pattern = 0x1111;
      else return false;
      return true;
    });
  }
  if (kivo.core.screenName != screenMap) return;
  int chosen = -1;
  double cNorth = 0, cWest = 0;
  int cCols = 0, cRows = 0;
  for (int k = 0; k < capChartCount; ++k) {
    const std::string& r = m.capCharts[k];
    if (rtrim(r).empty()) continue;
    const double north = val(midView(r, 8, 5)), west = val(midView(r, 14, 5));
    const int cols = static_cast<int>(val(midView(r, 20, 2))), rows = static_cast<int>(val(midView(r, 23, 2)));
    // Columns and rows count quarter-degree cells: 8 rows reach 2 degrees south. East is west
    // minus the width because west is positive.
    const double south = north - rows / 4.0, east = west - cols / 4.0;
    mapBox(kivo, ScreenX(kivo, west), ScreenY(kivo, north), ScreenX(kivo, east), ScreenY(kivo, south), colours::yellow);
    if (m.range > 64) DrawMapTextLabel(kivo, ScreenX(kivo, east), ScreenY(kivo, south), left(r, 6), 1);
    // A cursor exactly on an outline is in no chart. Where charts overlap, the later record wins.
    if (south < m.cursorLat && m.cursorLat < north && east < m.cursorLon && m.cursorLon < west) {
      chosen = k, cNorth = north, cWest = west, cCols = cols, cRows = rows;
    }
  }
  if (m.range > 64 || chosen < 0) return;
  int n = 0;
  // Cells are numbered from 1, west to east and then row by row southwards, each number placed
  // from its cell's south-east corner. In a chart of 12 columns the second row starts at 13.
  for (int r = 1; r <= cRows && r <= 99; ++r)
    for (int c = 1; c <= cCols && c <= 99; ++c)
      DrawMapTextLabel(kivo, ScreenX(kivo, cWest - c / 4.0), ScreenY(kivo, cNorth - r / 4.0),
                       right("   " + intText(++n), 3), 1);
}

}  // namespace kivo
