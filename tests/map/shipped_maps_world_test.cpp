// The shipped maps as operators round the world see them: at each place and
// range the map the station picks draws lines there (not only labels), and
// known shore points lie on a drawn shore line.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map/projection.h"
#include "shipped_maps_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

using test::dataDir;

struct Place {
  const char* name;
  double lat, lon;  // west positive
};

// Coastal, lake-shore and inland towns on every continent.
const Place places[] = {
    {"chicago", 41.88, 87.63},        {"detroit", 42.33, 83.05},      {"toronto", 43.65, 79.38},
    {"seattle", 47.61, 122.33},       {"newyork", 40.71, 74.01},      {"denver", 39.74, 104.99},
    {"mexicocity", 19.43, 99.13},     {"minneapolis", 44.98, 93.27},  {"montreal", 45.50, 73.57},
    {"vancouver", 49.28, 123.12},     {"washington", 38.90, 77.04},   {"baltimore", 39.29, 76.61},
    {"annapolis", 38.98, 76.49},      {"saltlake", 40.76, 111.89},    {"anchorage", 61.22, 149.90},
    {"saopaulo", -23.55, 46.63},      {"buenosaires", -34.60, 58.38}, {"lima", -12.05, 77.04},
    {"bogota", 4.71, 74.07},          {"santiago", -33.45, 70.67},    {"paris", 48.86, -2.35},
    {"london", 51.51, 0.13},          {"munich", 48.14, -11.58},      {"berlin", 52.52, -13.40},
    {"madrid", 40.42, 3.70},          {"rome", 41.90, -12.50},        {"amsterdam", 52.37, -4.90},
    {"zurich", 47.37, -8.54},         {"moscow", 55.76, -37.62},      {"istanbul", 41.01, -28.98},
    {"stockholm", 59.33, -18.07},     {"capetown", -33.92, -18.42},   {"cairo", 30.04, -31.24},
    {"lagos", 6.52, -3.38},           {"nairobi", -1.29, -36.82},     {"kampala", 0.35, -32.58},
    {"johannesburg", -26.20, -28.05}, {"kinshasa", -4.32, -15.31},    {"tokyo", 35.68, -139.69},
    {"mumbai", 19.08, -72.88},        {"delhi", 28.61, -77.21},       {"beijing", 39.90, -116.40},
    {"shanghai", 31.23, -121.47},     {"singapore", 1.35, -103.82},   {"jakarta", -6.21, -106.85},
    {"tehran", 35.69, -51.39},        {"seoul", 37.57, -126.98},      {"bangkok", 13.76, -100.50},
    {"sydney", -33.87, -151.21},      {"melbourne", -37.81, -144.96}, {"perth", -31.95, -115.86},
    {"auckland", -36.85, -174.76},
};

// No packaged source holds a line within 8 miles of these centres (no coast,
// river or border there, and no road network in any package): their 8-mile
// views show town labels only.
const std::set<std::string> labelsOnlyAt8 = {"johannesburg", "santiago", "tehran"};

// Shore points known from the ground: beaches, promenades and quays.
const Place shorePoints[] = {
    {"chicago-oakstreetbeach", 41.9030, 87.6240}, {"toronto-harbourfront", 43.6385, 79.3800},
    {"seattle-alkipoint", 47.5763, 122.4208},     {"sydney-bondibeach", -33.8915, -151.2767},
    {"capetown-seapoint", -33.9150, -18.3880},    {"mumbai-marinedrive", 18.9432, -72.8231},
    {"zurich-buerkliplatz", 47.3667, -8.5410},    {"kampala-portbell", 0.2890, -32.6520},
    {"geneva-jetdeau", 46.2074, -6.1557},         {"reykjavik-sunvoyager", 64.1476, 21.9223},
    {"singapore-merlion", 1.2868, -103.8545},     {"valletta-fortstelmo", 35.9025, -14.5190},
};

// Capitals of small island states: the island is drawn by the capital at
// every range, however small it is beside the range.
const Place islandCapitals[] = {
    {"valletta", 35.8989, -14.5146},   {"torshavn", 62.0097, 6.7716},     {"majuro", 7.0897, -171.3803},
    {"tarawa", 1.3278, -172.9770},     {"yaren", -0.5508, -166.9252},     {"funafuti", -8.5243, -179.1942},
    {"apia", -13.8333, 171.7667},      {"male", 4.1748, -73.5089},        {"victoria-seychelles", -4.6167, -55.45},
    {"portlouis", -20.1619, -57.4989}, {"nukualofa", -21.1394, 175.2018}, {"praia", 14.9215, 23.5087},
};

// Inland towns and highland capitals whose maps once drew next to nothing.
const Place inlandTowns[] = {
    {"magdeburg", 52.1277, -11.6292},    {"erfurt", 50.9787, -11.0328},     {"kassel", 51.3127, -9.4797},
    {"ulaanbaatar", 47.9077, -106.8832}, {"lapaz", -16.4955, 68.1336},      {"geneva", 46.2022, -6.1457},
    {"bamako", 12.6500, 8.0000},         {"kabul", 34.5281, -69.1723},      {"denver", 39.74, 104.99},
    {"brasilia", -15.7797, 47.9297},     {"canberra", -35.2835, -149.1281}, {"addisababa", 9.0250, -38.7469},
};

struct WorldMaps : test::ShippedMapsFixture {
  // Pixels of map lines in the map area (text rows 4 to 23, clear of the
  // frame's boxes): every colour but the background, the white of labels
  // and the cursor, and the yellow of map-centre crosses.
  int linePixels() const {
    const Screen& s = k.dev.screen;
    int n = 0;
    for (int y = 4 * 14; y < 23 * 14; ++y)
      for (int x = 0; x < 640; ++x) {
        const int c = s.pixels()[size_t(y) * 640 + size_t(x)];
        n += c != 0 && c != 15 && c != 14;
      }
    return n;
  }
  // The distance in pixels from (x, y) to the nearest shore-coloured pixel.
  double shoreDistance(double x, double y, int radius) const {
    const Screen& s = k.dev.screen;
    double best = 1e9;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
        if (px < 0 || px >= 640 || py < 0 || py >= 350) continue;
        if (s.pixels()[size_t(py) * 640 + size_t(px)] == 11) best = std::min(best, std::hypot(dx, dy));
      }
    return best;
  }
};

TEST_F(WorldMaps, EveryPlaceGetsDrawnLinesAtEveryRange) {
  // The fewest line pixels an operator should see in a view of each range.
  struct Range {
    double miles;
    int minPixels;
  } ranges[] = {{1024, 1000}, {256, 500}, {32, 400}, {8, 100}};
  for (const Place& p : places)
    for (const Range& r : ranges) {
      const std::string map = chosen(p.lat, p.lon, r.miles);
      const int n = linePixels();
      if (r.miles == 8 && labelsOnlyAt8.count(p.name)) {
        int labelPixels = 0;
        for (uint8_t c : k.dev.screen.pixels()) labelPixels += c == 15;
        EXPECT_GT(labelPixels, 500) << p.name << " at 8 miles on " << map;
      } else {
        EXPECT_GE(n, r.minPixels) << p.name << " at " << r.miles << " miles on " << map;
      }
      st.snapshot("world-" + std::string(p.name) + "-" + std::to_string(static_cast<int>(r.miles)));
    }
}

TEST_F(WorldMaps, CountryAwayFromTownsGetsLinesAtCloseRanges) {
  // Land far from any town map, on every continent, whose 8- and 32-mile
  // views once fell to a 256-mile tile too coarse to draw a line there, or
  // to a local map whose lines, fitted to its whole square, left out the
  // river or lake there (Togo, Burma, the Peruvian Amazon, the Kolyma tundra).
  struct View {
    const char* name;
    double lat, lon, range;
  } views[] = {
      {"patagonia", -49.25, 69.25, 32}, {"patagonia-south", -52.75, 69.25, 8}, {"zambia", -13.25, -25.25, 32},
      {"angola", -12.75, -20.75, 8},    {"amazon", -1.25, 71.25, 32},          {"ogaden", 5.75, -44.25, 32},
      {"tibet", 29.25, -87.75, 8},      {"sichuan", 30.25, -102.25, 32},       {"quebec", 52.75, 68.75, 32},
      {"yakutia", 63.25, -116.75, 32},  {"aldan", 58.75, -128.25, 8},          {"alaska", 62.25, 156.25, 8},
      {"lapland", 65.25, -16.25, 8},    {"victoria-island", 71.25, 108.25, 8}, {"togo-oti", 9.25, -0.25, 8},
      {"burma-bago", 19.25, -95.25, 8}, {"peru-amazon", -3.25, 76.25, 8},      {"kolyma-tundra", 68.75, -150.25, 8},
  };
  for (const View& v : views) {
    const std::string map = chosen(v.lat, v.lon, v.range);
    EXPECT_GE(linePixels(), 20) << v.name << " at " << v.range << " miles on " << map;
    st.snapshot("country-" + std::string(v.name) + "-" + std::to_string(static_cast<int>(v.range)));
  }
}

TEST_F(WorldMaps, LinesAtTheFarEdgeOfAMapAreDrawn) {
  // Views the selection gives to a map near the east or west edge of its
  // square, on the side nearer the pole, where the square reaches further
  // than at the map's centre: the island or border there is drawn.
  struct View {
    const char* name;
    double lat, lon, range;
    double atLat, atLon;  // a point of the line
    int colour, within;   // pixels
  } views[] = {
      {"reunion-from-madagascar", -17.45, -46.48, 512, -21.12, -55.53, 11, 6},
      {"hawaii-from-the-west-coast", 29.60, 130.57, 1024, 19.72, 155.08, 11, 6},
      {"hawaii-from-mexico", 15.10, 134.08, 1024, 19.72, 155.08, 11, 6},
      {"iran-iraq-border", 34.33, -44.19, 64, 34.736, -45.636, 6, 8},
      {"lake-east-of-tartu", 57.48, -28.40, 32, 57.1161, -29.2828, 11, 8},
  };
  for (const View& v : views) {
    const std::string map = chosen(v.lat, v.lon, v.range);
    const double x = ScreenX(k, v.atLon), y = ScreenY(k, v.atLat);
    const Screen& s = k.dev.screen;
    double best = 1e9;
    for (int dy = -v.within; dy <= v.within; ++dy)
      for (int dx = -v.within; dx <= v.within; ++dx) {
        const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
        if (px >= 0 && px < 640 && py >= 0 && py < 350 && s.pixels()[size_t(py) * 640 + size_t(px)] == v.colour)
          best = std::min(best, std::hypot(dx, dy));
      }
    EXPECT_LE(best, v.within) << v.name << " on " << map;
    st.snapshot("edge-" + std::string(v.name));
  }
}

TEST_F(WorldMaps, SmallIslandsAreDrawnAtTheirCapitalAtEveryRange) {
  for (const Place& p : islandCapitals)
    for (double range : {1024.0, 256.0, 32.0, 8.0}) {
      const std::string map = chosen(p.lat, p.lon, range);
      // An atoll's towns lie on its ring, but the ring may be drawn as a
      // few pixels at its middle at the wider ranges.
      const double d = shoreDistance(ScreenX(k, p.lon), ScreenY(k, p.lat), 20);
      EXPECT_LE(d, range >= 256 ? 8 : 20) << p.name << " at " << range << " miles on " << map;
      st.snapshot("island-" + std::string(p.name) + "-" + std::to_string(static_cast<int>(range)));
    }
}

TEST_F(WorldMaps, InlandTownsGetRiversAndBordersAtCloseRanges) {
  struct Range {
    double miles;
    int minPixels;
  } ranges[] = {{64, 300}, {32, 300}, {8, 60}};
  // No river, lake or border of any packaged source lies this close.
  const std::set<std::string> labelsOnly = {"brasilia", "erfurt"};
  // Towns without a map of their own at 8 miles: the wider town map's
  // rivers are too coarse to be sure of one in so small a view.
  const std::set<std::string> noCloseMap = {"magdeburg", "kassel", "geneva"};
  for (const Place& p : inlandTowns)
    for (const Range& r : ranges) {
      if (r.miles == 8 && noCloseMap.count(p.name)) continue;
      const std::string map = chosen(p.lat, p.lon, r.miles);
      if (r.miles == 8 && labelsOnly.count(p.name)) {
        int labelPixels = 0;
        for (uint8_t c : k.dev.screen.pixels()) labelPixels += c == 15;
        EXPECT_GT(labelPixels, 300) << p.name << " at 8 miles on " << map;
      } else {
        EXPECT_GE(linePixels(), r.minPixels) << p.name << " at " << r.miles << " miles on " << map;
      }
      st.snapshot("inland-" + std::string(p.name) + "-" + std::to_string(static_cast<int>(r.miles)));
    }
}

TEST_F(WorldMaps, ViewsAcrossTheDateLineShowBothSides) {
  // Longitude 180 may be held as 180 or -180; Suva looks east over the line
  // to Tonga and Samoa, Fiji lies just west of it.
  for (const Place& p : {Place{"dateline-west", -17, 180}, Place{"dateline-east", -17, -180},
                         Place{"suva", -18.1416, -178.4419}, Place{"nukualofa", -21.1394, 175.2018},
                         Place{"chukotka", 65.0, 180}, Place{"kamchatka-dateline", 65.0, -179.9}})
    for (double range : {1024.0, 256.0}) {
      const std::string map = chosen(p.lat, p.lon, range);
      int west = 0, east = 0;
      const Screen& s = k.dev.screen;
      for (int y = 4 * 14; y < 23 * 14; ++y)
        for (int x = 0; x < 640; ++x)
          if (s.pixels()[size_t(y) * 640 + size_t(x)] == 11) {
            west += x < 300;
            east += x > 340;
          }
      if (range == 1024 || p.lat > 60) {
        EXPECT_GT(west, 20) << p.name << " at " << range << " miles on " << map;
        EXPECT_GT(east, 20) << p.name << " at " << range << " miles on " << map;
      } else {
        EXPECT_GT(west + east, 40) << p.name << " at " << range << " miles on " << map;
      }
      st.snapshot("dateline-" + std::string(p.name) + "-" + std::to_string(static_cast<int>(range)));
    }
}

TEST_F(WorldMaps, LabelsAreWholeReadableWordsThatNeverRunTogether) {
  struct View {
    const char* name;
    double lat, lon, range;
    const char* mustShow;  // a label the view shows, "" for none in particular
  } views[] = {
      {"europe", 52.0, -15.0, 1024, "Berlin"},
      {"europe-north", 60.0, -15.0, 1024, ""},
      {"europe-south", 44.0, -10.0, 1024, ""},
      {"germany", 51.0, -10.0, 256, ""},
      {"borneo", -1.2, -116.9, 256, "Balikpapan"},
      {"balikpapan", -1.25, -116.85, 32, "Balikpapan"},
      {"geneva-32", 46.2, -6.15, 32, "Geneve"},
      {"geneva-8", 46.2, -6.15, 8, "Geneve"},
      {"brazil", -22.9, 43.2, 256, ""},
      {"india", 22.0, -79.0, 1024, ""},
      {"china-east", 31.0, -118.0, 256, ""},
      {"reykjavik", 64.13, 21.9, 32, "Reykjavik"},
  };
  for (const View& v : views) {
    const std::string map = chosen(v.lat, v.lon, v.range);
    const MapSlot& slot = k.map.slots[k.map.displayedSlot];
    int drawn = 0;
    for (int i = 1; i <= slot.labelCount; ++i) {
      const MapLabel& label = slot.labels[i];
      const std::string text = rtrim(label.text);
      const double x = ScreenX(k, label.lon), y = ScreenY(k, label.lat);
      if (label.maxRange < k.map.range || !(28 < y && y < 349 && 8 * text.size() + 8 < x && x < 632)) continue;
      // Where the station writes a label: ending at its place, in the nearest row.
      const int row = static_cast<int>(std::nearbyint(y / 14));
      const int col = static_cast<int>(std::nearbyint(x / 8 - static_cast<double>(text.size())));
      if (row < 4 || row > 23) continue;  // under the frame's text rows
      ++drawn;
      EXPECT_EQ(st.textAt(row, col, static_cast<int>(text.size())), text) << v.name << " on " << map;
      auto blank = [&](int c) { return !std::isalnum(static_cast<unsigned char>(st.textAt(row, c, 1)[0])); };
      EXPECT_TRUE(blank(col - 1) && blank(col + static_cast<int>(text.size())))
          << v.name << ": " << text << " runs into a neighbour: " << st.row(row);
    }
    EXPECT_GE(drawn, v.range >= 256 ? 8 : 1) << v.name << " on " << map;
    bool shown = !*v.mustShow;
    for (int r = 4; r <= 23; ++r) shown = shown || st.row(r).find(v.mustShow) != std::string::npos;
    EXPECT_TRUE(shown) << v.name << " shows no " << v.mustShow << " on " << map;
    st.snapshot("labels-" + std::string(v.name));
  }
  // No label anywhere is a name cut off in the middle of a word.
  for (int i = 1; i <= k.map.lastMapIndex; ++i) {
    std::vector<std::string> lines;
    ASSERT_EQ(k.dev.files->readLines(mapFilePath(k.map.list[i].name), lines), 0);
    for (const std::string& line : lines)
      EXPECT_EQ(line.rfind("City of Bali,", 0), std::string::npos) << k.map.list[i].name;
  }
}

TEST_F(WorldMaps, MidAtlanticViewsAt256PickAUnitedStatesMap) {
  for (const Place& p :
       {Place{"washington", 38.90, 77.04}, Place{"baltimore", 39.29, 76.61}, Place{"annapolis", 38.98, 76.49}}) {
    const std::string map = chosen(p.lat, p.lon, 256);
    EXPECT_EQ(map, "US-MA.MAP") << p.name;
    // State lines are drawn: the Potomac and the Mason-Dixon line are borders.
    int border = 0;
    for (uint8_t c : k.dev.screen.pixels()) border += c == 6;
    EXPECT_GT(border, 300) << p.name;
  }
}

TEST_F(WorldMaps, TheFeaturesSwitchesHideShoresRiversAndBorders) {
  auto count = [&](std::initializer_list<int> colours) {
    int n = 0;
    for (uint8_t c : k.dev.screen.pixels())
      for (int want : colours) n += c == want;
    return n;
  };
  // Detroit: lake shores, the Detroit River and the Canadian border; Paris:
  // the Seine and the departements.
  for (const Place& p : {Place{"detroit", 42.33, 83.05}, Place{"paris", 48.86, -2.35}}) {
    chosen(p.lat, p.lon, 32);
    EXPECT_GT(count({11, 3}), 200) << p.name;  // shores and rivers
    EXPECT_GT(count({6}), 200) << p.name;      // borders
    k.map.showWater = false;
    chosen(p.lat, p.lon, 32);
    EXPECT_EQ(count({11, 3}), 0) << p.name;
    EXPECT_GT(count({6}), 200) << p.name;
    k.map.showWater = true, k.map.showBoundaries = false;
    chosen(p.lat, p.lon, 32);
    EXPECT_EQ(count({6}), 0) << p.name;
    EXPECT_GT(count({11, 3}), 200) << p.name;
    k.map.showBoundaries = true;
  }
}

TEST_F(WorldMaps, KnownShorePointsLieOnADrawnShore) {
  for (const Place& p : shorePoints)
    for (double range : {32.0, 8.0}) {
      // Centred a little off the point, as an operator near it would be.
      const std::string map = chosen(p.lat + range / 600, p.lon + range / 600, range);
      const double d = shoreDistance(ScreenX(k, p.lon), ScreenY(k, p.lat), 12);
      // A pixel is some 90 m at 8 miles and 350 m at 32; the full-resolution
      // shoreline itself strays up to about 650 m from the ground (Bondi).
      EXPECT_LE(d, range == 8 ? 10 : 3) << p.name << " at " << range << " miles on " << map;
      st.snapshot("shore-" + std::string(p.name) + "-" + std::to_string(static_cast<int>(range)));
    }
}

}  // namespace
}  // namespace kivo
