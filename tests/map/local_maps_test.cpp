// Local maps made on the station: the tile grid holds every close view, a
// tile's file carries its lines out to where its views reach and fits the
// format, and the station makes them in the background around its own
// position, shows how far it has come, and picks them for close views.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/station.h"
#include "base/kivo.h"
#include "base/text.h"
#include "map/local_maps.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map_fixture.h"
#include "stations/list_edits.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::linesOf;
using test::TestStation;

// A coast source with lines given per layer; it can hold every fetch until
// released (to see the work half done) or fail.
struct FakeCoast final : CoastSource {
  std::map<CoastLayer, std::vector<GeoLine>> layers;
  std::string failure;
  int fetches = 0;
  std::vector<GeoBox> boxes;

  std::mutex mutex;
  std::condition_variable released;
  int allowed = 1 << 30;  // fetches that may pass before the source holds

  bool fetch(CoastLayer layer, const GeoBox& box, std::vector<GeoLine>& lines, std::string& error) override {
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [this] { return fetches < allowed; });
    ++fetches;
    boxes.push_back(box);
    if (!failure.empty()) {
      error = failure;
      return false;
    }
    lines.clear();
    for (const GeoLine& l : layers[layer]) {
      GeoLine in;
      for (const GeoPoint& p : l)
        // As GMT, the answer is in -180..180 whichever way the box is given.
        if (std::fmod(p.lon - box.west + 720, 360) <= box.east - box.west + 1e-9 && p.lat >= box.south && p.lat <= box.north)
          in.push_back(p);
      if (in.size() >= 2) lines.push_back(in);
    }
    return true;
  }
  void allow(int n) {
    std::lock_guard<std::mutex> lock(mutex);
    allowed = n;
    released.notify_all();
  }
};

// A straight line from a to b in `steps` pieces (east-positive degrees).
GeoLine lineFrom(GeoPoint a, GeoPoint b, int steps) {
  GeoLine l;
  for (int i = 0; i <= steps; ++i)
    l.push_back({a.lon + (b.lon - a.lon) * i / steps, a.lat + (b.lat - a.lat) * i / steps});
  return l;
}

TEST(LocalTiles, EveryCloseViewHasATileThatHoldsIt) {
  // Views on a grid over the earth up to the tiles' limit, many of them on
  // the poleward side of a row and next to the date line.
  int views = 0;
  for (double lat = -83.9; lat <= 83.9; lat += 0.377)
    for (double lon = -180; lon < 180; lon += 1.913) {
      for (double range : {8.0, 4.0, 0.125}) {
        ++views;
        const double k = std::cos(lat / 57.296);
        bool held = false;
        for (const LocalTile& t : localTilesAround(lat, lon, 16))
          held = held || entryHoldsView({t.name, t.lat, t.lon, localMapCover}, lat, lon, range, k);
        ASSERT_TRUE(held) << "view " << lat << "," << lon << " at " << range << " mi";
      }
    }
  EXPECT_GT(views, 50000);
}

TEST(LocalTiles, NamesAreEightThreeAndReadBack) {
  for (double lat : {-84.0, -33.9, 0.0, 46.2, 64.1, 83.9})
    for (double lon : {-179.99, -6.1, 0.0, 151.2, 180.0}) {
      const std::vector<LocalTile> near = localTilesAround(lat, lon, 20);
      ASSERT_FALSE(near.empty()) << lat << "," << lon;
      for (const LocalTile& t : near) {
        ASSERT_EQ(t.name.size(), 12u);
        EXPECT_EQ(t.name.substr(8), ".MAP");
        LocalTile back;
        ASSERT_TRUE(localTileFromName(t.name, back)) << t.name;
        EXPECT_EQ(back.row, t.row);
        EXPECT_EQ(back.col, t.col);
        EXPECT_DOUBLE_EQ(back.lat, t.lat);
        EXPECT_DOUBLE_EQ(back.lon, t.lon);
      }
      // Nearest first, and none twice.
      for (size_t i = 1; i < near.size(); ++i) EXPECT_NE(near[i].name, near[i - 1].name);
    }
  LocalTile t;
  for (const char* bad : {"LC000000.MA", "XC00A00B.MAP", "LC0!0000.MAP", "LCZZZ000.MAP", "GENEVA.MAP"})
    EXPECT_FALSE(localTileFromName(bad, t)) << bad;
  EXPECT_TRUE(localTilesAround(89.5, 10, 20).empty());  // no local maps at the poles
}

// The map file of the tile around Geneva, read back as the station reads it.
struct MadeTile {
  LocalTile tile;
  std::vector<std::string> lines;
  MapSlot slot;
  std::string problem;
  void make(FakeCoast& coast, const std::vector<std::string>& labels = {}) {
    tile = localTilesAround(46.2, -6.15, 16).front();
    std::string error;
    ASSERT_TRUE(makeLocalMapLines(tile, coast, labels, lines, error)) << error;
    readMapFile(lines, 1, slot, problem);
  }
  // The points of polylines of one colour, as degrees (east positive).
  std::vector<GeoPoint> points(int colour) const {
    std::vector<GeoPoint> out;
    int current = -1;
    for (int i = 1; i <= slot.pointCount; ++i) {
      const MapPoint& p = slot.points[static_cast<size_t>(i)];
      if (p.x == 0) current = p.y;
      else if (current == colour)
        out.push_back({-slot.originLon + p.x / slot.unitsPerDegree, slot.originLat - p.y / slot.unitsPerDegree});
    }
    return out;
  }
};

TEST(LocalMapFile, LinesReachEveryViewAndStopAtTheTilesReach) {
  FakeCoast coast;
  // A shore running north-south through the tile and far past it, a river
  // across it, and a lake the source closed along its request box.
  coast.layers[CoastLayer::Shores] = {lineFrom({6.0, 44.0}, {6.0, 48.0}, 400)};
  coast.layers[CoastLayer::Rivers] = {lineFrom({3.0, 46.25}, {9.0, 46.25}, 600)};
  MadeTile t;
  t.make(coast);
  ASSERT_EQ(t.problem, "");
  const GeoBox box = localTileDataBox(t.tile);
  // The source is asked for a little more than the tile must hold.
  ASSERT_EQ(coast.fetches, 4);
  EXPECT_LT(coast.boxes[0].west, box.west);
  EXPECT_GT(coast.boxes[0].north, box.north);

  const std::vector<GeoPoint> shore = t.points(11), river = t.points(3);
  ASSERT_FALSE(shore.empty());
  ASSERT_FALSE(river.empty());
  double south = 90, north = -90, west = 180, east = -180;
  for (const GeoPoint& p : shore) south = std::min(south, p.lat), north = std::max(north, p.lat);
  for (const GeoPoint& p : river) west = std::min(west, p.lon), east = std::max(east, p.lon);
  // Out to the box (to a grid unit), no further.
  const double unit = 1 / t.slot.unitsPerDegree;
  EXPECT_NEAR(south, box.south, 2 * unit);
  EXPECT_NEAR(north, box.north, 2 * unit);
  EXPECT_NEAR(west, box.west, 2 * unit);
  EXPECT_NEAR(east, box.east, 2 * unit);
  // An 8-mile view at the tile's north-east corner of views still sees
  // nothing past the box: the screen's half width is 1.4 ranges.
  const double k = std::cos((t.tile.lat + 8.49 / 60) / 57.296);
  EXPECT_GE(box.east, -t.tile.lon + (8.49 + 1.4 * 8) / 60 / k);
  EXPECT_GE(box.north, t.tile.lat + (8.49 + 1.05 * 8) / 60);
  // Straight lines need only their ends.
  EXPECT_LE(t.slot.pointCount, 8);
}

TEST(LocalMapFile, AShoreClosedAlongTheRequestBoxDrawsNoBoxEdge) {
  FakeCoast coast;
  MadeTile probe;
  probe.make(coast);
  const GeoBox r = coast.boxes[0];
  // What GMT gives for a lake cut by the request box: the lake's shore, then
  // along the box's edges back to its start.
  const double mid = (r.south + r.north) / 2;
  coast.layers[CoastLayer::Shores] = {GeoLine{{r.west, mid},
                                              {(r.west + r.east) / 2, mid + 0.01},
                                              {r.east, mid},
                                              {r.east, r.north},
                                              {r.west, r.north},
                                              {r.west, mid}}};
  MadeTile t;
  t.make(coast);
  const GeoBox box = localTileDataBox(t.tile);
  for (const GeoPoint& p : t.points(11)) EXPECT_LT(p.lat, mid + 0.02) << "box edge at " << p.lat;
  EXPECT_GE(t.points(11).size(), 2u);
  EXPECT_LT(box.north, r.north);
}

TEST(LocalMapFile, ACrowdedTileFitsTheFormatAndKeepsItsShoreFirst) {
  FakeCoast coast;
  // Lake land: a ragged shore and river of 20 000 points each and 600 ponds.
  GeoLine shore, river;
  unsigned seed = 1;
  auto step = [&seed] { return ((seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff) / 32768.0 - 0.5; };
  double a = 46.2, b = 46.05;
  for (int i = 0; i <= 20000; ++i) {
    const double lon = 5.7 + 0.9 * i / 20000.0;
    shore.push_back({lon, a += 0.0004 * step()});
    river.push_back({lon, b += 0.0004 * step()});
  }
  coast.layers[CoastLayer::Shores] = {shore};
  for (int i = 0; i < 600; ++i) {
    const double lon = 5.8 + 0.7 * (i % 30) / 30.0, lat = 46.0 + 0.5 * (i / 30) / 20.0;
    coast.layers[CoastLayer::Shores].push_back(
        {{lon, lat}, {lon + 0.002, lat}, {lon + 0.002, lat + 0.002}, {lon, lat + 0.002}, {lon, lat}});
  }
  coast.layers[CoastLayer::Rivers] = {river};
  MadeTile t;
  t.make(coast);
  EXPECT_EQ(t.problem, "");  // within 1500 records: nothing cut
  EXPECT_LE(t.slot.pointCount, maxMapRecords);
  EXPECT_GT(t.slot.pointCount, 1300);  // the room is used
  EXPECT_GT(t.points(11).size(), t.points(3).size());
  EXPECT_GT(t.points(3).size(), 100u);
}

TEST(LocalMapFile, TakesTheLabelsOfTheOldMapThatFallInside) {
  FakeCoast coast;
  const std::vector<std::string> source = linesOf(test::mapFileText(
      46.2, -6.15, 100, {{11, 5, 5, 10, 10}}, {"Geneve,46.2017,-6.1469,8", "Lyon,45.75,-4.85,32", "Nyon,46.38,-6.24,4"}));
  MadeTile t;
  t.make(coast, source);
  ASSERT_EQ(t.problem, "");
  ASSERT_EQ(t.slot.labelCount, 2);
  EXPECT_EQ(rtrim(t.slot.labels[1].text), "Geneve");
  EXPECT_NEAR(t.slot.labels[1].lon, -6.1469, 1e-4);
  EXPECT_EQ(t.slot.labels[1].maxRange, 8);
  EXPECT_EQ(rtrim(t.slot.labels[2].text), "Nyon");
}

TEST(LocalMapFile, NearTheDateLineLinesComeFromBothSides) {
  FakeCoast coast;
  coast.layers[CoastLayer::Shores] = {lineFrom({179.8, -16.9}, {179.99, -16.9}, 10),
                                      lineFrom({-179.99, -16.8}, {-179.8, -16.8}, 10)};
  for (double lon : {-179.95, 179.95}) {  // the station on either side of 180
    const LocalTile tile = localTilesAround(-16.85, lon, 16).front();
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(makeLocalMapLines(tile, coast, {}, lines, error)) << error;
    MapSlot slot;
    std::string problem;
    readMapFile(lines, 1, slot, problem);
    int lines11 = 0, west = 0, east = 0;
    for (int i = 1; i <= slot.pointCount; ++i) {
      const MapPoint& p = slot.points[static_cast<size_t>(i)];
      if (p.x == 0) lines11 += p.y == 11;
      else (slot.originLat - p.y / slot.unitsPerDegree < -16.85 ? west : east)++;  // west of 180 is the southern
    }
    EXPECT_EQ(lines11, 2) << tile.name;
    EXPECT_GT(west, 0);
    EXPECT_GT(east, 0);
  }
}

}  // namespace
}  // namespace kivo
