#pragma once
// Small map lists and map files for the map tests.
#include <string>
#include <vector>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_list.h"
#include "support/station.h"

namespace kivo::test {

// A map file with origin (lat, lon), `units` grid units per degree, one
// polyline per entry of `lines` (colour, then x,y pairs) and label lines.
inline std::string mapFileText(double lat, double lon, double units, const std::vector<std::vector<int>>& polylines,
                               const std::vector<std::string>& labels = {}) {
  std::string t =
      numberDigits(lat) + "\n" + numberDigits(lon) + "\n" + numberDigits(units) + "\n0\n0\n0\n0\nfree text line\n";
  for (const auto& p : polylines) {
    t += "0,0," + std::to_string(p[0]) + "\n";
    for (size_t i = 1; i + 1 < p.size(); i += 2) t += std::to_string(p[i]) + "," + std::to_string(p[i + 1]) + "\n";
  }
  t += "0,-1,0\n";
  for (const auto& l : labels) t += l + "\n";
  return t;
}

// Map list lines: entries are "NAME,lat,lon,cover".
inline std::string mapListText(double lat, double lon, double range, const std::vector<std::string>& entries) {
  std::string t = numberDigits(lat) + "  default latitude\n" + numberDigits(lon) + "  longitude\n" +
                  numberDigits(range) + "  range\n0\nfree comment\n* BEGIN *\n";
  for (const auto& e : entries) t += e + "\n";
  return t;
}

// Counts pixels of a colour on the screen.
inline int countColour(const Screen& s, int colour) {
  int n = 0;
  for (uint8_t p : s.pixels()) n += p == colour;
  return n;
}

// Text split at line feeds, as a file's lines.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

}  // namespace kivo::test
