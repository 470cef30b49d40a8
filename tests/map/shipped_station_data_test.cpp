// The shipped CAP chart table and weather-station list as the station reads
// them: the charts tile the country with every city on its own chart, and
// the stations load at the positions they really have.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <vector>

#include "base/kivo.h"
#include "base/text.h"
#include "map/navigation.h"
#include "map/overlays.h"
#include "sensors/weather.h"
#include "shipped_maps_fixture.h"

namespace kivo {
namespace {

struct ShippedStationData : test::ShippedMapsFixture {
  // The charts of the loaded table holding a point (degrees, west positive),
  // by the station's own reading of the records.
  std::vector<std::string> chartsAt(double lat, double lon) const {
    std::vector<std::string> out;
    for (const std::string& r : k.map.capCharts) {
      const double north = val(mid(r, 8, 5)), west = val(mid(r, 14, 5));
      const double south = north - val(mid(r, 23, 2)) / 4, east = west - val(mid(r, 20, 2)) / 4;
      if (south < lat && lat < north && east < lon && lon < west) out.push_back(rtrim(left(r, 6)));
    }
    return out;
  }
  std::string screenText() const {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += st.row(r) + "\n";
    return all;
  }
};

TEST_F(ShippedStationData, EveryCityIsOnItsOwnCapChartAndNoChartsOverlap) {
  k.core.screenName = screenMap;
  k.map.range = 512;
  DrawCapGrid(k);
  EXPECT_EQ(k.core.lastErrorCode, 0);
  for (const std::string& r : k.map.capCharts) EXPECT_EQ(r.size(), 24u) << r;
  EXPECT_EQ(left(k.map.capCharts[0], 3), "ALB");
  struct City {
    const char* name;
    double lat, lon;
    const char* chart;
  } cities[] = {
      {"Baltimore", 39.29, 76.61, "WASHDC"},       {"Seattle", 47.61, 122.33, "SEATTL"},
      {"Denver", 39.74, 104.99, "DENVER"},         {"Miami", 25.76, 80.19, "MIAMI"},
      {"Chicago", 41.88, 87.63, "CHICGO"},         {"Los Angeles", 34.05, 118.24, "LOSANG"},
      {"Albuquerque", 35.08, 106.65, "ALBUQ"},     {"Boston", 42.36, 71.06, "NEWYRK"},
      {"Bangor", 44.80, 68.77, "HALFAX"},          {"Houston", 29.76, 95.37, "HOUSTN"},
      {"Minneapolis", 44.98, 93.27, "TWNCTY"},     {"Brownsville", 25.90, 97.50, "BRWNSV"},
      {"Salt Lake City", 40.76, 111.89, "SLTLAK"}, {"San Francisco", 37.77, 122.42, "SANFRN"},
      {"Phoenix", 33.45, 112.07, "PHOENX"},        {"New Orleans", 29.95, 90.07, "NORLNS"},
      {"Atlanta", 33.75, 84.39, "ATLNTA"},         {"Duluth", 46.79, 92.10, "GRNBAY"},
  };
  for (const auto& c : cities) EXPECT_EQ(chartsAt(c.lat, c.lon), std::vector<std::string>{c.chart}) << c.name;
  for (double lat = 24.05; lat < 49.5; lat += 0.1)
    for (double lon = 61.05; lon < 125.5; lon += 0.1) ASSERT_LE(chartsAt(lat, lon).size(), 1u) << lat << " " << lon;
}

TEST_F(ShippedStationData, TheCapGridNumbersTheCellsAroundTheCursor) {
  chosen(39.29, 76.61, 16);
  k.core.screenName = screenMap;
  k.map.cursorLat = 39.29, k.map.cursorLon = 76.61;
  DrawCapGrid(k);
  EXPECT_EQ(k.core.lastErrorCode, 0);
  const std::string shown = screenText();
  EXPECT_EQ(shown.find("NotFound"), std::string::npos);
  // Baltimore is in row 3, column 6 of the Washington chart (24 cells a
  // row): cell 54.
  EXPECT_NE(shown.find(" 54"), std::string::npos) << shown;
  st.snapshot("cap_grid_baltimore");
}

TEST_F(ShippedStationData, WeatherStationsLoadWhereTheyAre) {
  std::vector<std::string> lines;
  ASSERT_EQ(k.dev.files->readLines("NWSposns.dat", lines), 0);
  ASSERT_GT(lines.size(), 1000u);
  static const std::regex line(R"(^[A-Z0-9]{4}   [ 0-9]{4} [ 0-9]{5}  \S.*$)");
  for (const std::string& l : lines) {
    ASSERT_TRUE(std::regex_match(l, line)) << l;
    EXPECT_LE(l.size(), 79u) << l;
    EXPECT_LT(val(mid(l, 10, 2)), 60) << l;
    EXPECT_LT(val(mid(l, 16, 2)), 60) << l;
  }
  // Airport positions as published, within 3 minutes (the observing site
  // is not always the airport's reference point).
  struct Known {
    const char* id;
    double lat, lon;  // degrees, west positive
  } known[] = {{"KBWI", 39.175, 76.668}, {"KSEA", 47.449, 122.309}, {"KDEN", 39.862, 104.673},
               {"KMIA", 25.793, 80.291}, {"PANC", 61.174, 149.996}, {"PHNL", 21.319, 157.922}};
  for (const auto& s : known) {
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return left(l, 4) == s.id; });
    ASSERT_NE(it, lines.end()) << s.id;
    const double lat = val(mid(*it, 8, 2)) + val(mid(*it, 10, 2)) / 60;
    const double lon = val(mid(*it, 13, 3)) + val(mid(*it, 16, 2)) / 60;
    EXPECT_NEAR(lat, s.lat, 3.0 / 60) << *it;
    EXPECT_NEAR(lon, s.lon, 3.0 / 60) << *it;
  }

  // WX G at Baltimore: the stations in range become P-list objects.
  chosen(39.29, 76.61, 32);
  k.map.cursorLat = 39.29, k.map.cursorLon = 76.61;
  k.core.screenName = screenMap;
  LoadNwsStations(k);
  EXPECT_EQ(k.core.lastErrorCode, 0);
  std::string bwi;
  int found = 0;
  for (int i = 1; i <= k.lists.pCount; ++i) {
    const std::string& r = k.lists.pList[static_cast<size_t>(i)];
    if (mid(r, 45, 6) == "NWS in") ++found;
    if (left(r, 4) == "KBWI") bwi = rtrim(r);
  }
  EXPECT_GE(found, 5);
  EXPECT_LT(found, 80);
  // (the record ends at column 80, the name with it)
  EXPECT_EQ(mid(bwi, 25), "/3910.  N/ 7641.  W_NWS in Baltimore-Washington Internat");
  st.snapshot("nws_sites_baltimore");
}

TEST_F(ShippedStationData, TintedMapLabelsAreDarkGreyOnTheLightGround) {
  chosen(39.29, 76.61, 16);
  featuresCommand(k, "T");
  int row = 0, col = 0;
  for (int r = 2; r <= 22 && !row; ++r) {
    size_t at = st.row(r).find("Baltimore");
    if (at != std::string::npos) row = r, col = static_cast<int>(at) + 1;
  }
  ASSERT_GT(row, 0);
  const Screen& s = st.dev.screen;
  EXPECT_EQ(s.textColourAt(row, col), 8);
  EXPECT_EQ(s.rgb(s.textColourAt(row, col)), 0x555555u);
  EXPECT_EQ(s.rgb(s.point((col - 1) * 8, (row - 1) * 14)), 0xAAAAFFu);  // the cell's ground
  st.snapshot("tint_baltimore");
  featuresCommand(k, "T");
}

}  // namespace
}  // namespace kivo
