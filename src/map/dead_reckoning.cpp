/*
 * Projects a station along its course and marks the current station on the map. DeadReckonOffset
 * turns a course and a distance into degrees, and DeadReckonStation adds those to the report and
 * draws the path. DrawHookMarker works from the position list instead: it puts the cursor on the
 * selected record, rings it and fills the text panel. The last ring's place is kept in kivo.plot
 * between calls.
 */
#include "map/dead_reckoning.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "map/station_fields.h"
#include "stations/lists.h"
#include "base/screen_draw.h"
#include "base/position_text.h"

namespace kivo {

LatLonOffset DeadReckonOffset(const Kivo& kivo, double course, double distance) {
  distance = std::min(distance, 4 * kivo.map.range);
  // Compass course to mathematical angle, in radians: course 90 gives 0, so the whole move goes
  // into dLon, positive to the east.
  const double a = (90 - course) / 57.3;
  LatLonOffset d;
  d.dLat = std::sin(a) * distance / 60;
  d.dLon = std::cos(a) * distance / (kivo.map.cosLat * 60);
  // A cosLat of 0 or a NaN input ends as no move at all.
  if (!std::isfinite(d.dLat) || !std::isfinite(d.dLon)) d = {};
  return d;
}

void DeadReckonStation(Kivo& kivo, const StationFields& f, double& x, double& y) {
  // Age counts up to 48: age 60 at speed 10 gives 480, not 600, before the range limit cuts it
  // further.
  const double distance = std::min(f.age, 48.0) * f.speed;
  const LatLonOffset d = DeadReckonOffset(kivo, f.course, distance);
  Screen& s = kivo.dev.screen;
  const double nx = ScreenX(kivo, f.lon - d.dLon), ny = ScreenY(kivo, f.lat + d.dLat);
  // NaN fails these comparisons too, so the int casts get only finite, bounded values.
  if (x > -1000 && x < 1640 && y > -1000 && y < 1350)
    s.circle(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)), 3, colours::white,
             circleAspect(kivo));
  mapLine(kivo, x, y, nx, ny, colours::lightGrey);
  // Done last, since the circle and line need the reported point; a non-finite result leaves x and
  // y there.
  if (std::isfinite(nx) && std::isfinite(ny)) x = nx, y = ny;
}

namespace {

void panelBox(Kivo& kivo, double x1, double y1, double x2, double y2, int colour) {
  mapBox(kivo, x1, y1, x2, y2, colour);
}

}  // namespace

void DrawHookMarker(Kivo& kivo, int colour) {
  MapView& m = kivo.map;
  const StationLists& l = kivo.lists;
  PlotState& p = kivo.plot;
  Screen& s = kivo.dev.screen;
  const int index = std::clamp(l.hookedPosition, 0, l.pListLast());
  const std::string record = padTo(l.pList[static_cast<size_t>(index)], positionRecordWidth);

  std::string name;
  double lat = 0, lon = 0;
  PositionFromRecord(record, name, lat, lon);
  // Exactly 0,0 counts as no position, and the cursor then goes to the map centre.
  if ((lat != 0 || lon != 0) && std::isfinite(lat) && std::isfinite(lon)) {
    m.cursorLat = lat;
    m.cursorLon = lon;
  } else {
    m.cursorLat = m.centerLat;
    m.cursorLon = m.centerLon;
  }
  DrawCursor(kivo);

  const double aspect = circleAspect(kivo);
  auto circleAt = [&](double x, double y, int c) {
    if (x > -100 && x < 740 && y > -100 && y < 450)
      s.circle(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)), 20, c, aspect);
  };
  // The old ring is overdrawn first, so a marker that has not moved still ends up in `colour`.
  if (p.markerShown) circleAt(p.markerX, p.markerY, 0);
  circleAt(m.cursorX, m.cursorY, colour);
  p.markerX = m.cursorX;
  p.markerY = m.cursorY;
  p.markerShown = true;

  // The station panel on rows 22-25.
  const double rh = rowHeight(kivo);
  s.printAt(22, 1, padTo((l.hooked ? "Hooked " : "Cursr@ ") + rtrim(field(record, plist::call)), 16), s.foreground(),
            s.background());
  s.printAt(23, 1, padTo("Pos:" + fieldOn(record, plist::type), 80), s.foreground(), s.background());
  const int latest = LookupLatest(kivo, padTo(field(record, plist::call), 10));
  // With no match the row is still printed, as blanks over the previous beacon.
  const std::string beacon = latest >= 0 && latest <= l.latestLast()
                                 ? "Bcn:" + mid(l.latest[static_cast<size_t>(latest)], latestRecord::text.first, 75)
                                 : "";
  s.printAt(24, 1, padTo(beacon, 80), s.foreground(), s.background());
  panelBox(kivo, 0, 21 * rh, 128, 22 * rh, colour);
  // Ends one pixel short of 24 * rh, where the yellow box of row 25 begins.
  panelBox(kivo, 0, 22 * rh, 639, 24 * rh - 1, colour);
  if (l.hooked) {
    s.printAt(25, 1, "*|  Move cursor then INS to re-position  |  D to delete  |  ENTER to UNHOOK  |*", s.foreground(),
              s.background());
    panelBox(kivo, 0, 24 * rh, 639, 25 * rh - 1, colours::yellow);
  }
}

}  // namespace kivo
