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
#include "map/projection.h"
#include "base/colours.h"
#include "map_fixture.h"
#include "shipped_maps_fixture.h"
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
  std::condition_variable changed;
  int allowed = 1 << 30;  // fetches that may pass before the source holds
  int held = 0;           // times a fetch found the source holding

  bool fetch(CoastLayer layer, const GeoBox& box, std::vector<GeoLine>& lines, std::string& error) override {
    std::unique_lock<std::mutex> lock(mutex);
    if (fetches >= allowed) {
      ++held;
      changed.notify_all();
    }
    changed.wait(lock, [this] { return fetches < allowed; });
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
        if (std::fmod(p.lon - box.west + 720, 360) <= box.east - box.west + 1e-9 && p.lat >= box.south &&
            p.lat <= box.north)
          in.push_back(p);
      if (in.size() >= 2) lines.push_back(in);
    }
    return true;
  }
  void allow(int n) {
    std::lock_guard<std::mutex> lock(mutex);
    allowed = n;
    changed.notify_all();
  }
  // Waits until the work stands at the held fetch.
  void waitHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return held > 0; });
  }
};

// A straight line from a to b in `steps` pieces (east-positive degrees).
GeoLine lineFrom(GeoPoint a, GeoPoint b, int steps) {
  GeoLine l;
  for (int i = 0; i <= steps; ++i)
    l.push_back({a.lon + (b.lon - a.lon) * i / steps, a.lat + (b.lat - a.lat) * i / steps});
  return l;
}

TEST(LocalTiles, EveryCloseViewHasATileThatHoldsItAtEveryLevel) {
  // Views on a grid over the earth up to the tiles' limit, many of them on
  // the poleward side of a row and next to the date line.
  int views = 0;
  for (int level = 0; level < localMapLevels; ++level)
    for (double lat = -83.9; lat <= 83.9; lat += 0.577 * (level + 1))
      for (double lon = -180; lon <= 180; lon += 2.713 * (level + 1)) {
        const double k = std::cos(lat / 57.296);
        const std::vector<LocalTile> near = localTilesAround(lat, lon, localMapSpacing(level), level);
        for (double range : {8.0, 0.125}) {
          ++views;
          bool held = false;
          for (const LocalTile& t : near)
            held = held || entryHoldsView({t.name, t.lat, t.lon, t.cover}, lat, lon, range, k);
          ASSERT_TRUE(held) << "level " << level << " view " << lat << "," << lon << " at " << range << " mi";
        }
      }
  EXPECT_GT(views, 20000);
}

TEST(LocalTiles, TheFinerTilesOverACrowdedOneHoldAllItsViews) {
  for (double lat : {-60.0, -1.3, 46.2, 64.1, 78.0})
    for (double lon : {-179.9, -6.15, 21.9}) {
      const LocalTile top = localTilesAround(lat, lon, 16).front();
      std::vector<LocalTile> level{top};
      for (int depth = 1; depth < localMapLevels; ++depth) {
        std::vector<LocalTile> next;
        for (const LocalTile& t : level)
          for (const LocalTile& s : localSubTiles(t)) next.push_back(s);
        ASSERT_FALSE(next.empty());
        // Every 8-mile view the coarse tile holds within half its spacing
        // is held by one of the finer tiles.
        const double half = localMapSpacing(0) / 2 / 60;
        for (double dy = -half; dy <= half; dy += half / 7)
          for (double dx = -half; dx <= half; dx += half / 7) {
            const double vlat = top.lat + dy, k = std::cos(vlat / 57.296), vlon = top.lon + dx / k;
            if (std::fabs(vlon) > 180 || !entryHoldsView({top.name, top.lat, top.lon, top.cover}, vlat, vlon, 8, k))
              continue;
            bool held = false;
            for (const LocalTile& t : next)
              held = held || entryHoldsView({t.name, t.lat, t.lon, t.cover}, vlat, vlon, 8, k);
            ASSERT_TRUE(held) << "depth " << depth << " view " << vlat << "," << vlon;
          }
        level = next;
      }
      EXPECT_TRUE(localSubTiles(level.front()).empty());  // the finest level ends it
    }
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
  bool crowded = false;
  void make(FakeCoast& coast, const std::vector<std::string>& labels = {}) {
    tile = localTilesAround(46.2, -6.15, 16).front();
    std::string error;
    ASSERT_TRUE(makeLocalMapLines(tile, coast, labels, lines, crowded, error)) << error;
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
  const std::vector<std::string> source =
      linesOf(test::mapFileText(46.2, -6.15, 100, {{11, 5, 5, 10, 10}},
                                {"Geneve,46.2017,-6.1469,8", "Lyon,45.75,-4.85,32", "Nyon,46.38,-6.24,4"}));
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
    bool crowded = false;
    ASSERT_TRUE(makeLocalMapLines(tile, coast, {}, lines, crowded, error)) << error;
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

// The share of the vertices of `shore` inside the view (clear of the
// readouts) that have a shore pixel within one pixel.
double shoreDrawn(Kivo& k, const std::vector<GeoLine>& shore) {
  const Screen& screen = k.dev.screen;
  const int w = screen.width(), h = screen.height();
  int seen = 0, drawn = 0;
  for (const GeoLine& line : shore)
    for (const GeoPoint& p : line) {
      const int x = static_cast<int>(std::lround(ScreenX(k, -p.lon))),
                y = static_cast<int>(std::lround(ScreenY(k, p.lat)));
      if (x < 20 || x >= w - 20 || y < 60 || y >= h - 60) continue;  // clear of the readouts
      ++seen;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = screen.pixels()[static_cast<size_t>((y + dy) * w + x + dx)] == colours::lightCyan;
      drawn += near;
    }
  return seen ? static_cast<double>(drawn) / seen : 0;
}

// A station at Geneva with a wide map and a town map, today's formats on
// and a fake coast source: a lake shore through the town.
struct LocalStation : TestStation {
  FakeCoast* coast = nullptr;
  std::vector<std::string> reports;

  explicit LocalStation(bool modern = true) {
    dir.write("MAPLIST.kvo", test::mapListText(46.2, -6.15, 32, {"WIDE.MAP,46.2,-6.15,900", "TOWN.MAP,46.2,-6.15,40"}));
    dir.write("MAPS/WIDE.MAP", test::mapFileText(46.2, -6.15, 60, {{11, 10, 10, 50, 50}}));
    dir.write("MAPS/TOWN.MAP",
              test::mapFileText(46.2, -6.15, 1000, {{11, 10, 10, 500, 500}}, {"Geneve,46.2017,-6.1469,8"}));
    std::ifstream in(std::string(KIVO_TEST_SOURCE_DIR) + "/data/demo/CFIG506.KVO", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> config = linesOf(ss.str());
    for (std::string& l : config)
      if (!l.empty() && l.back() == '\r') l.pop_back();
    config[0].replace(config[0].find("3858.50N/07629.50W"), 18, "4612.00N/00609.00E");
    config[28] = modern ? "-1" : " 0";
    std::string text;
    for (const std::string& l : config) text += l + "\r\n";
    dir.write("CFIG506.KVO", text);
    auto fake = std::make_unique<FakeCoast>();
    coast = fake.get();
    coast->layers[CoastLayer::Shores] = {lineFrom({5.0, 46.0}, {7.5, 46.5}, 100)};
    dev.coast = std::move(fake);
    dev.report = [this](const std::string& r) { reports.push_back(r); };
  }
  void run(double seconds) {
    const double until = clock->now() + seconds;
    while (clock->now() < until) ASSERT_TRUE(mainLoopStep(*kivo));
  }
  // Lets the making run to its end and the loop take it in. The work runs on
  // real time while the loop's clock is virtual: a pass of the loop may see
  // it still running for many station seconds.
  void finish() {
    coast->allow(1 << 30);
    do {
      if (dev.localMapWork) dev.localMapWork->wait();
      run(1);
    } while (dev.localMapWork && dev.localMapWork->running());
  }
  std::vector<std::string> localFiles() const { return dev.files->list("MAPS\\LC*.MAP"); }
  std::string pick(double range) {
    Kivo& k = *kivo;
    k.map.centerLat = 46.2, k.map.centerLon = -6.15, k.map.range = range;
    SelectMapForView(k);
    return rtrim(k.map.list[static_cast<size_t>(k.map.currentMapIndex)].name);
  }
  void moveTo(const std::string& position) {
    std::string own = ownStationRecord(*kivo);
    own.replace(25, 18, position);
    setPositionRecord(kivo->lists, 0, own);
  }
};

TEST(LocalMapsOnTheStation, MadeInTheBackgroundWithProgressThenPickedForCloseViews) {
  LocalStation st;
  st.coast->allow(8);  // two tiles, then the source holds
  ASSERT_TRUE(startUp(*st.kivo));
  st.run(1);
  ASSERT_TRUE(st.dev.localMapWork && st.dev.localMapWork->running());
  st.coast->waitHeld();
  st.run(1);
  const int total = st.dev.localMapWork->progress().total.load();
  EXPECT_GE(total, 25);
  EXPECT_LE(total, 49);
  // The station goes on while the maps are made: the notice counts them.
  EXPECT_EQ(st.textAt(25, 41, 13), padTo(" Maps 2/" + intText(total), 13));
  st.snapshot("local-maps-making");
  // What is made is drawn meanwhile: the list takes it within 5 seconds.
  st.run(6);
  EXPECT_EQ(st.kivo->map.localMapCount, 2);
  EXPECT_TRUE(st.dev.localMapWork->running());

  st.finish();
  EXPECT_EQ(st.textAt(25, 41, 13), " Maps ready  ");
  EXPECT_EQ(static_cast<int>(st.localFiles().size()), total);
  Kivo& k = *st.kivo;
  EXPECT_EQ(k.map.lastMapIndex, 2 + total);
  EXPECT_EQ(k.map.localMapCount, total);
  EXPECT_EQ(st.pick(8).substr(0, 2), "LC");
  EXPECT_EQ(st.pick(1).substr(0, 2), "LC");
  EXPECT_EQ(st.pick(16), "TOWN.MAP");
  // The close view draws the fake shore and keeps the town's label.
  st.pick(8);
  EXPECT_GT(test::countColour(st.dev.screen, 11), 100);
  const std::string screen = [&] {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += st.row(r);
    return all;
  }();
  EXPECT_NE(screen.find("Geneve"), std::string::npos);
  st.snapshot("local-maps-geneva-8");
  EXPECT_TRUE(st.reports.empty());
}

TEST(LocalMapsOnTheStation, FollowTheModernSwitchAndTheStationsMoves) {
  LocalStation st(false);
  ASSERT_TRUE(startUp(*st.kivo));
  st.run(10);
  EXPECT_EQ(st.coast->fetches, 0);  // the station as it always was
  EXPECT_EQ(st.pick(8), "TOWN.MAP");

  Kivo& k = *st.kivo;
  k.settings.modernFormats = true;
  st.run(1);
  st.finish();
  const size_t made = st.localFiles().size();
  const int fetches = st.coast->fetches;
  EXPECT_EQ(fetches, static_cast<int>(4 * made));
  EXPECT_EQ(st.pick(8).substr(0, 2), "LC");

  k.settings.modernFormats = false;
  st.run(1);
  EXPECT_EQ(k.map.lastMapIndex, 2);
  EXPECT_EQ(st.pick(8), "TOWN.MAP");
  k.settings.modernFormats = true;
  st.run(6);
  st.finish();
  EXPECT_EQ(st.pick(8).substr(0, 2), "LC");
  EXPECT_EQ(st.coast->fetches, fetches);  // nothing made twice

  // 9 miles on: still at home. 35 miles east: only the new tiles are made.
  // The position is looked at every 5 seconds.
  st.moveTo("4612.00N/00622.00E");
  st.run(11);
  st.finish();
  EXPECT_EQ(st.coast->fetches, fetches);
  st.moveTo("4612.00N/00700.00E");
  st.run(11);
  st.finish();
  const size_t now = st.localFiles().size();
  EXPECT_GT(now, made);
  EXPECT_EQ(st.coast->fetches, fetches + static_cast<int>(4 * (now - made)));
  EXPECT_EQ(k.map.lastMapIndex, 2 + static_cast<int>(now));
}

TEST(LocalMapsOnTheStation, CrowdedSquaresGetFinerOnesOverThem) {
  LocalStation st;
  // 300 ponds over 43 by 30 miles around the station: more than a map of
  // the coarsest squares holds at half a pixel, less than one of the finest.
  for (int i = 0; i < 300; ++i) {
    const double lon = 5.7 + 0.9 * (i % 20) / 20.0, lat = 45.95 + 0.5 * (i / 20) / 15.0;
    st.coast->layers[CoastLayer::Shores].push_back(
        {{lon, lat}, {lon + 0.002, lat}, {lon + 0.002, lat + 0.002}, {lon, lat + 0.002}, {lon, lat}});
  }
  ASSERT_TRUE(startUp(*st.kivo));
  st.run(1);
  st.finish();
  int perLevel[4] = {};
  for (const std::string& name : st.dev.files->list("MAPS\\L*.MAP")) {
    LocalTile t;
    ASSERT_TRUE(localTileFromName(name, t)) << name;
    ++perLevel[t.level];
  }
  EXPECT_GT(perLevel[0], 20);
  EXPECT_GT(perLevel[1], 0);  // and further down only as far as needed
  // Over the ponds a finer map is drawn, with every pond in the view; 40
  // miles off, the plain one.
  EXPECT_NE(st.pick(8).substr(0, 2), "LC");
  Kivo& k = *st.kivo;
  EXPECT_GT(shoreDrawn(k, st.coast->layers[CoastLayer::Shores]), 0.98);
  k.map.centerLat = 46.2 - 40.0 / 60;
  SelectMapForView(k);
  EXPECT_EQ(rtrim(k.map.list[static_cast<size_t>(k.map.currentMapIndex)].name).substr(0, 2), "LC");
  st.pick(8);
  st.snapshot("local-maps-ponds-8");
}

TEST(LocalMapsOnTheStation, MadeInAnEarlierRunAreThereFromTheStart) {
  test::TempDir keep;
  {
    LocalStation st;
    ASSERT_TRUE(startUp(*st.kivo));
    st.run(1);
    st.finish();
    std::filesystem::copy(st.dir.path() / "MAPS", keep.path() / "MAPS");
  }
  LocalStation st;
  for (const auto& e : std::filesystem::directory_iterator(keep.path() / "MAPS"))
    std::filesystem::copy(e.path(), st.dir.path() / "MAPS" / e.path().filename(),
                          std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(startUp(*st.kivo));
  st.run(1);
  EXPECT_EQ(st.coast->fetches, 0);
  EXPECT_EQ(st.pick(8).substr(0, 2), "LC");
}

TEST(LocalMapsOnTheStation, WithoutTheShoreDataTheStationSaysSoOnceAndRunsOn) {
  LocalStation st;
  st.coast->failure = "GMT is not installed (packages gmt and gmt-gshhg-full)";
  ASSERT_TRUE(startUp(*st.kivo));
  st.run(1);
  st.finish();
  EXPECT_EQ(st.textAt(25, 41, 13), " Maps: no GMT");
  ASSERT_EQ(st.reports.size(), 1u);
  EXPECT_EQ(st.reports[0], "local maps: GMT is not installed (packages gmt and gmt-gshhg-full)");
  EXPECT_TRUE(st.localFiles().empty());
  EXPECT_EQ(st.pick(8), "TOWN.MAP");
  // Tried again when the station has moved, told no second time.
  st.moveTo("4612.00N/00700.00E");
  st.run(11);
  st.finish();
  EXPECT_EQ(st.reports.size(), 1u);
  EXPECT_EQ(st.coast->fetches, 2);
}

// With GMT and its full-resolution shores installed: the close view of a
// place draws every vertex of the source's shore there, where the shipped
// maps alone draw a coarser one.
TEST(LocalMapsFromGmt, CloseViewsDrawTheFullResolutionShore) {
  GmtCoast gmt;
  std::vector<GeoLine> probe;
  std::string error;
  if (!gmt.fetch(CoastLayer::Shores, {6.1, 6.2, 46.2, 46.3}, probe, error))
    GTEST_SKIP() << "no GMT with full-resolution shores here: " << error;
  struct Place {
    const char* name;
    double lat, lon;  // west positive
  };
  for (const Place& p : {Place{"geneva", 46.2044, -6.1432}, Place{"reykjavik", 64.1466, 21.9426},
                         Place{"singapore", 1.2644, -103.8222}, Place{"valletta", 35.8989, -14.5146}}) {
    SCOPED_TRACE(p.name);
    TestStation st;
    Kivo& k = *st.kivo;
    st.dev.files->setShared(test::dataDir());
    LoadMapList(k);
    ASSERT_GT(k.map.lastMapIndex, 1000);
    k.map.centerLat = p.lat, k.map.centerLon = p.lon, k.map.range = 8;
    SelectMapForView(k);
    const std::string shipped = rtrim(k.map.list[static_cast<size_t>(k.map.currentMapIndex)].name);
    std::vector<GeoLine> shore;
    const double k8 = std::cos(p.lat / 57.296);
    ASSERT_TRUE(gmt.fetch(CoastLayer::Shores,
                          {-p.lon - 12.0 / 60 / k8, -p.lon + 12.0 / 60 / k8, p.lat - 9.0 / 60, p.lat + 9.0 / 60}, shore,
                          error))
        << error;
    const double before = shoreDrawn(k, shore);

    // The tile for the view and, while it is crowded, the finer one under it.
    std::vector<std::string> source, lines;
    ASSERT_EQ(st.dev.files->readLines(mapFilePath(shipped), source), 0);
    LocalTile tile = localTilesAround(p.lat, p.lon, 16).front();
    int levels = 0;
    for (bool crowded = true; crowded; ++levels) {
      ASSERT_TRUE(makeLocalMapLines(tile, gmt, source, lines, crowded, error)) << error;
      TextWriter out;
      ASSERT_EQ(st.dev.files->openWrite(mapFilePath(tile.name), out), 0);
      for (const std::string& l : lines) out.print(l);
      ASSERT_EQ(out.close(), 0);
      if (!crowded) break;
      const std::vector<LocalTile> finer = localSubTiles(tile);
      const auto next = std::find_if(finer.begin(), finer.end(), [&](const LocalTile& t) {
        return entryHoldsView({t.name, t.lat, t.lon, t.cover}, p.lat, p.lon, 8, k8);
      });
      if (next == finer.end()) break;  // the finest level
      tile = *next;
    }
    listLocalMaps(k);
    SelectMapForView(k);
    EXPECT_EQ(rtrim(k.map.list[static_cast<size_t>(k.map.currentMapIndex)].name), tile.name);
    EXPECT_EQ(k.map.lastMapProblem, "");
    const double after = shoreDrawn(k, shore);
    st.snapshot(std::string("local-gmt-") + p.name + "-8");
    EXPECT_GT(after, 0.98) << "shipped " << shipped << " drew " << before << ", " << levels << " levels";
    EXPECT_GE(after, before);
  }
}

}  // namespace
}  // namespace kivo
