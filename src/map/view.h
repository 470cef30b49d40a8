#pragma once
// The writes other folders make into the map view: a new centre, a whole
// view (a restored backup), the home view taken from the current one, the
// cursor put on a position and the symbol filter.
#include <string>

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

inline void setRange(MapView& m, double range) { m.range = range; }

inline void takeHomeView(MapView& m) {
  m.homeLat = m.centerLat;
  m.homeLon = m.centerLon;
  m.homeRange = m.range;
}

inline void placeCursor(MapView& m, double lat, double lon) {
  m.cursorLat = lat;
  m.cursorLon = lon;
}

// The symbol filter: every symbol, or only `symbol`; leaving the map shows
// every symbol again and drops the borders mode.
inline void setShowAllSymbols(MapView& m, bool all) { m.showAllSymbols = all; }
inline void selectSymbol(MapView& m, const std::string& symbol) {
  m.showAllSymbols = false;
  m.selectedSymbol = symbol;
}
inline void resetMapSelection(MapView& m) {
  m.showAllSymbols = true;
  m.bordersMode = false;
}
inline void setGridMode(MapView& m, bool on) { m.gridMode = on; }

}  // namespace kivo
