// The maps installed with the station: every file sound and within the
// limits, a sensible map chosen at every range, and pictures of the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map_fixture.h"
#include "shipped_maps_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::countColour;
using test::TestStation;

using test::dataDir;

struct ShippedMaps : test::ShippedMapsFixture {};

TEST_F(ShippedMaps, EveryListedMapIsSoundAndWithinTheLimits) {
  EXPECT_EQ(k.map.lastListProblem, "");
  EXPECT_LT(k.map.lastMapIndex, maxMapListEntries - 2);  // no too-many notice at start-up
  EXPECT_GT(k.map.lastMapIndex, 1000);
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
    EXPECT_EQ(slot.points[1].x, 0) << name;                           // the first record is a control record
    EXPECT_TRUE(slot.pointCount > 1 || slot.labelCount > 0) << name;  // never an empty file
    // Drawn at every range it is chosen for (a coarse map is not drawn at fine ranges).
    EXPECT_LE(320 / slot.unitsPerDegree, std::max(0.125, k.map.list[i].coverRange / 64)) << name;
  }
}

TEST_F(ShippedMaps, ASensibleMapAtEachPlaceAndRange) {
  struct Case {
    double lat, lon, range;
    const char* map;
  } cases[] = {
      {39, 96, 8192, "WORLD.MAP"},     {15, 36, 4096, "WORLD.MAP"},    {39, 96, 1024, "USA.MAP"},
      {48, 100, 2048, "NAMERICA.MAP"}, {52, -15, 1536, "EUROPE.MAP"},  {39.0, 105.55, 64, "ARVADA.MAP"},
      {31.5, 99.3, 256, "TX.MAP"},     {40.7, 105, 256, "US-MTN.MAP"}, {37.75, 122.35, 8, "SFBAY.MAP"},
      {40.75, 73.98, 16, "NYC.MAP"},   {51.5, 0.1, 16, "LONDON.MAP"},  {-33.85, -151.1, 16, "SYDNEY.MAP"},
      {35.6, -139.7, 4, "TOKYO8.MAP"}, {54.5, 4, 256, "UK.MAP"},       {-25, -134, 1024, "AUSTRAL.MAP"},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(c.lat, c.lon, c.range), c.map) << c.lat << " " << c.lon;
}

TEST_F(ShippedMaps, EveryMapCentreAtHalfItsCoverGetsAMapThatDrawsLines) {
  // Lines, not labels: shores, rivers, borders and county lines.
  auto linePixels = [&] {
    const Screen& s = k.dev.screen;
    return countColour(s, 11) + countColour(s, 3) + countColour(s, 6) + countColour(s, 8);
  };
  int cityMaps = 0, labelsOnly = 0;
  for (int i = 1; i <= k.map.lastMapIndex; ++i) {
    const MapListEntry e = k.map.list[i];
    const double range = std::exp2(std::floor(std::log2(e.coverRange / 2)));
    chosen(e.lat, e.lon, range);
    // The map holds its own centre, so it or a later entry is chosen.
    EXPECT_GE(k.map.currentMapIndex, i) << e.name << " gave " << k.map.list[k.map.currentMapIndex].name;
    // Tiles are laid on a grid and may be centred on open sea; they are
    // checked where people live and out in the country, by the places of
    // the world-maps tests.
    const bool tile = (e.name[0] == 'A' || e.name[0] == 'B' || e.name[0] == 'C') &&
                      (e.name[1] == 'N' || e.name[1] == 'S') && std::isdigit(static_cast<unsigned char>(e.name[2]));
    if (tile) continue;
    if (e.coverRange >= 100) {
      EXPECT_GT(linePixels(), 0) << e.name;
    } else {
      // Some inland towns have no river or border within a few miles, and
      // no packaged source has roads: those city maps hold labels only.
      ++cityMaps;
      labelsOnly += linePixels() == 0;
    }
  }
  EXPECT_GT(cityMaps, 900);
  EXPECT_LT(labelsOnly * 6, cityMaps) << labelsOnly << " of " << cityMaps << " city maps draw no line";
}

TEST_F(ShippedMaps, PicturesOfTheMapScreen) {
  struct Case {
    const char* name;
    double lat, lon, range;
    int minLinePixels;
  } cases[] = {
      {"map-world-8192", 20, 0, 8192, 2000},       {"map-usa-1024", 39, 96, 1024, 2000},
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
