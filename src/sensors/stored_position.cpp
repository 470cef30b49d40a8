/*
 * Stores a position and brings the screen and files into line with it. StorePositionRecord passes
 * the result of storePosition to showStoredPosition, which acts on its flags and either echoes the
 * record through ShowReceivedEntry or plots it on the map. For the tracked station the view is
 * moved before plotting, so the symbol is drawn in the new view.
 */
#include "sensors/stored_position.h"

#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/position_text.h"
#include "base/text.h"
#include "datafiles/logs.h"
#include "map/map_list.h"
#include "map/station_fields.h"
#include "messaging/messages.h"
#include "sensors/gps.h"
#include "stations/lists.h"
#include "stations/position_store.h"
#include "map/view.h"

namespace kivo {

namespace {

// The map follows the tracked station: when it leaves the middle of the
// view the centre jumps so that it sits 0.8 of the limit on the far side.
bool applyTrackingRule(Kivo& kivo, double lat, double lon) {
  const MapView& m = kivo.map;
  double scale = m.range;
  double k = m.cosLat;
  double dLat = m.centerLat - lat, dLon = m.centerLon - lon;
  auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
  // Near a pole the cosine approaches zero; an infinite limit then keeps longitude from moving the
  // view.
  double lonLimit = std::fabs(k) > 1e-9 ? scale / (k * 75) : INFINITY;
  double latLimit = 0.7 * scale / 75;
  // With range 75 and cosine 0.5 the limit is 2 degrees. A station 2.5 degrees off puts the new
  // centre 1.6 degrees beyond it, at the station's own latitude. Longitude is tested first and
  // wins when both limits are passed.
  if (std::fabs(dLon) > std::fabs(lonLimit)) {
    dLat = 0;
    dLon = 0.8 * std::fabs(lonLimit) * sign(dLon);
  } else if (std::fabs(dLat) > latLimit) {
    dLon = 0;
    dLat = 0.8 * latLimit * sign(dLat);
  } else {
    return false;
  }
  if (!std::isfinite(lat - dLat) || !std::isfinite(lon - dLon)) return false;
  centreOn(kivo.map, lat - dLat, lon - dLon);
  return true;
}

}  // namespace

void StorePositionRecord(Kivo& kivo, int index, const std::string& record) {
  showStoredPosition(kivo, storePosition(kivo, index, record));
}

void showStoredPosition(Kivo& kivo, const StoredPosition& stored) {
  const int p = stored.index;
  // A negative index means nothing was stored, so there is nothing to show.
  if (p < 0) return;
  if (stored.trackPoint) {
    if (stored.trackMemoryFull) WriteTrackHistory(kivo);
    keepTrackPoint(kivo, p);
  }
  const StationLists& l = kivo.lists;
  if (kivo.core.screenName != screenMap) {
    ShowReceivedEntry(kivo, l.pList[p], "Pos", p);
  } else {
    LoadStationFields(kivo, p);
    if (l.trackedIndex == p) {
      std::string name;
      double lat = 0, lon = 0;
      PositionFromRecord(l.pList[p], name, lat, lon);
      if (applyTrackingRule(kivo, lat, lon)) {
        SelectMapForView(kivo);
        Unhook(kivo);
      }
    }
    PlotStation(kivo, p);
  }
  if (stored.writeStreets) WriteStreetsFile(kivo);
}

void ShowReceivedEntry(Kivo& kivo, const std::string& text, const std::string& kind, int index, bool repeated) {
  Screen& s = kivo.dev.screen;
  const std::string& screen = kivo.core.screenName;
  bool latestUp = screen == screenLatest && kind == "Bcn";
  bool positionsUp = screen == screenPositions && kind == "Pos";
  if (latestUp || positionsUp) {
    int top = latestUp ? kivo.lists.latestTop : kivo.lists.positionTop;
    // The list starts on row 6: index 20 with top 15 goes to row 11. Entries scrolled out of view
    // use row 24.
    int row = index - top + 6;
    if (row > 23 || row < 1) row = 24;
    OutgoingQueue q = outgoingQueue(kivo);
    // The message window grows upward with its contents; with 3 received and 2 queued, only rows
    // above 19 may be written.
    if (!q.windowShown || row < 24 - kivo.messages.receivedCount - q.count) {
      s.locate(row, 1);
      s.print(leftView(text, 80), false);
    }
    return;
  }
  if (repeated) return;
  std::string echo = kind;
  echo += ':';
  echo += leftView(text, 75);
  s.printFramedRow(24, echo, colours::lightGreen);
}

}  // namespace kivo
