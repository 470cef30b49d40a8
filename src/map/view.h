#pragma once
// The writes other folders make into the map view: a new centre, a whole
// view (a restored backup), the home view taken from the current one and
// the cursor put on a position.
#include "map/map_state.h"

namespace kivo {

inline void centreOn(MapView& m, double lat, double lon) {
  m.centerLat = lat;
  m.centerLon = lon;
}

inline void setView(MapView& m, double lat, double lon, double range) {
  centreOn(m, lat, lon);
  m.range = range;
}

inline void takeHomeView(MapView& m) {
  m.homeLat = m.centerLat;
  m.homeLon = m.centerLon;
  m.homeRange = m.range;
}

inline void placeCursor(MapView& m, double lat, double lon) {
  m.cursorLat = lat;
  m.cursorLon = lon;
}

}  // namespace kivo
