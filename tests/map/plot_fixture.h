#pragma once
// Station records and a map view without map files, for the plotting tests.
#include <cmath>
#include <string>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "support/station.h"

namespace kivo::test {

// An 80-column P-list record from its fields.
inline std::string stationRecord(const std::string& call, const std::string& received, char type,
                                 const std::string& time, const std::string& position, char symbol,
                                 const std::string& courseSpeed = "000/000", const std::string& comment = "") {
  return padTo(padTo(call, 9) + " " + received + " " + std::string(1, type) + time + "/" + position +
                   std::string(1, symbol) + courseSpeed + comment,
               80);
}

// The view the redraw would set for a centre and range, on the screen's geometry.
inline void setView(Kivo& k, double lat, double lon, double range) {
  MapView& m = k.map;
  m.centerLat = lat, m.centerLon = lon, m.range = range;
  m.cosLat = std::cos(lat / 57.296);
  m.pixelsPerDegree = 10000 / range;
  m.xScale = 1.3714286 * m.cosLat;
  m.rowsPerDegree = m.pixelsPerDegree * k.core.verticalScale;
  m.cursorLat = lat, m.cursorLon = lon;
}

// A station on the map screen at 21 December 12:00 local, 39 N 96 W, range 256.
struct PlotStationFixture {
  TestStation st;
  Kivo& k;
  PlotStationFixture() : k(*st.kivo) {
    updateClock(k);
    k.core.screenName = "MAP";
    k.core.lastHousekeeping = now(k);
    setView(k, 39, 96, 256);
  }
  void addStation(const std::string& record) {
    k.lists.pCount += 1;
    k.lists.pList[static_cast<size_t>(k.lists.pCount)] = record;
  }
};

}  // namespace kivo::test
