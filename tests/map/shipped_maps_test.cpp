// The maps installed with the station: every file sound and within the
// limits, a sensible map chosen at every range, and pictures of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/kivo.h"
#include "core/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map/projection.h"
#include "map_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::countColour;
using test::TestStation;

std::filesystem::path dataDir() {
  const char* src = std::getenv("KIVO_SOURCE_DIR");
  return std::filesystem::path(src ? src : std::filesystem::current_path().string()) / "data";
}

struct ShippedMaps : ::testing::Test {
  TestStation st;
  Kivo& k = *st.kivo;
  void SetUp() override {
    st.dev.files = std::make_unique<Files>(dataDir());
    LoadMapList(k);
    ASSERT_FALSE(k.core.quitRequested) << "no MAPLIST.kvo in " << dataDir();
  }
  std::string chosen(double lat, double lon, double range) {
    k.map.centerLat = lat, k.map.centerLon = lon, k.map.range = range;
    SelectMapForView(k);
    return rtrim(k.map.list[k.map.currentMapIndex].name);
  }
};

TEST_F(ShippedMaps, EveryListedMapIsSoundAndWithinTheLimits) {
  EXPECT_EQ(k.map.lastListProblem, "");
  EXPECT_LT(k.map.lastMapIndex, 138);  // no too-many notice at start-up
  EXPECT_GT(k.map.lastMapIndex, 60);
  EXPECT_EQ(rtrim(k.map.list[1].name), "WORLD.MAP");
  EXPECT_DOUBLE_EQ(k.map.range, 1024);  // the United States at start
  for (int i = 1; i <= k.map.lastMapIndex; ++i) {
    const std::string name = rtrim(k.map.list[i].name);
    for (int j = 1; j < i; ++j) EXPECT_NE(rtrim(k.map.list[j].name), name);
    std::vector<std::string> lines;
    ASSERT_EQ(k.dev.files->readLines(mapFilePath(k.map.list[i].name), lines), 0) << name;
    MapSlot slot;
    std::string problem;
    readMapFile(lines, 1, slot, problem);
    EXPECT_EQ(problem, "") << name;
    EXPECT_GE(slot.pointCount, 1) << name;
    EXPECT_EQ(slot.points[1].x, 0) << name;  // the first record is a control record
    EXPECT_GT(slot.labelCount, 0) << name;
    // Drawn at every range it is chosen for (a coarse map is not drawn at fine ranges).
    EXPECT_LE(320 / slot.unitsPerDegree, std::max(0.125, k.map.list[i].coverRange / 64)) << name;
  }
}

TEST_F(ShippedMaps, ASensibleMapAtEachPlaceAndRange) {
  struct Case {
    double lat, lon, range;
    const char* map;
  } cases[] = {
      {39, 96, 8192, "WORLD.MAP"},      {15, 36, 4096, "WORLD.MAP"},     {39, 96, 1024, "USA.MAP"},
      {48, 100, 2048, "NAMERICA.MAP"},  {52, -15, 1024, "EUROPE.MAP"},   {39.0, 105.55, 64, "CO.MAP"},
      {31.5, 99.3, 256, "TX.MAP"},      {40.7, 105, 256, "US-MTN.MAP"},   {37.75, 122.35, 8, "SFBAY.MAP"},
      {40.75, 73.98, 16, "NYC.MAP"},    {51.5, 0.1, 8, "LONDON.MAP"},    {-33.85, -151.1, 16, "SYDNEY.MAP"},
      {35.6, -139.7, 4, "TOKYO.MAP"},   {54.5, 4, 256, "UK.MAP"},        {-25, -134, 1024, "AUSTRAL.MAP"},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(c.lat, c.lon, c.range), c.map) << c.lat << " " << c.lon;
}

TEST_F(ShippedMaps, EveryMapCentreAtHalfItsCoverGetsAMapThatIsDrawn) {
  for (int i = 1; i <= k.map.lastMapIndex; ++i) {
    const MapListEntry e = k.map.list[i];
    const double range = std::exp2(std::floor(std::log2(e.coverRange / 2)));
    chosen(e.lat, e.lon, range);
    const MapListEntry& got = k.map.list[k.map.currentMapIndex];
    EXPECT_LE(got.coverRange, e.coverRange) << e.name << " gave " << got.name;
    EXPECT_GT(countColour(k.dev.screen, 11) + countColour(k.dev.screen, 6) + countColour(k.dev.screen, 8) +
                  countColour(k.dev.screen, 15),
              0)
        << e.name;
  }
}

TEST_F(ShippedMaps, PicturesOfTheMapScreen) {
  struct Case {
    const char* name;
    double lat, lon, range;
    int minLinePixels;
  } cases[] = {
      {"map-world-8192", 20, 0, 8192, 2000},  {"map-usa-1024", 39, 96, 1024, 2000},
      {"map-colorado-64", 39.0, 105.55, 64, 1500}, {"map-sfbay-8", 37.75, 122.3, 8, 500},
      {"map-europe-1024", 50, -10, 1024, 2000},    {"map-connecticut-64", 41.55, 72.7, 64, 1500},
      {"map-newyork-8", 40.74, 73.97, 8, 300},
  };
  for (const auto& c : cases) {
    chosen(c.lat, c.lon, c.range);
    const Screen& s = k.dev.screen;
    const int linePixels = countColour(s, 11) + countColour(s, 6) + countColour(s, 8);
    EXPECT_GT(linePixels, c.minLinePixels) << c.name;
    EXPECT_EQ(st.textAt(25, 16, 4), "|<--") << c.name;
    EXPECT_EQ(st.textAt(1, 1, 4), " Rng") << c.name;
    std::string file = st.snapshot(c.name);
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
}

}  // namespace
}  // namespace kivo
