#include "map/map_list.h"

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::linesOf;
using test::mapFileText;
using test::mapListText;
using test::TestStation;

TEST(MapList, ReadsDefaultsEntriesAndStartingView) {
  MapView map;
  readMapList(linesOf("39.5 lat comment\n96.0, lon\n300 range\n7\nlines before the list\n"
                      "* BEGIN * not yet\n* BEGIN *\n"
                      "WORLD.MAP,0,0,20000, anything after is ignored, 5\n"
                      "*OLD.MAP,1,2,3\n"
                      "\n"
                      "USA.MAP, 39, 96, 1700\n"),
              map);
  EXPECT_EQ(map.lastListProblem, "");
  EXPECT_DOUBLE_EQ(map.defaultLat, 39.5);
  EXPECT_DOUBLE_EQ(map.defaultLon, 96.0);
  ASSERT_EQ(map.lastMapIndex, 2);  // the starred entry does not use a position
  // Names are stored padded with blanks to 12 characters, the length of an 8.3 file name, so a
  // comparison must include the blanks.
  EXPECT_EQ(map.list[1].name, "WORLD.MAP   ");
  EXPECT_EQ(map.list[2].name, "USA.MAP     ");
  EXPECT_DOUBLE_EQ(map.list[2].lat, 39);
  EXPECT_DOUBLE_EQ(map.list[2].coverRange, 1700);
  EXPECT_DOUBLE_EQ(map.range, 256);  // largest power of two not above 300
  EXPECT_DOUBLE_EQ(map.centerLat, 39.5);
  EXPECT_DOUBLE_EQ(map.savedView1.range, 300);  // view 1 keeps it as written

  // A second read into the same view replaces the earlier range of 256. As 8 is itself a power of
  // two, it is kept and not halved.
  readMapList(linesOf(mapListText(10, 20, 8, {"A.MAP,1,2,3"})), map);
  EXPECT_DOUBLE_EQ(map.range, 8);
}

TEST(MapList, UnsoundLinesAreSkippedAndReportedOnce) {
  struct Case {
    std::string text;
    int entries;
    std::string problem;
  } cases[] = {
      {mapListText(39, 96, 256, {"A.MAP,1,2,3", "B.MAP,1,x2,3", "C.MAP,1,2", "D.MAP,4,5,6"}), 2, "BAD MAPLIST LINE 8"},
      {"39\n96\n256\n0\nA.MAP,1,2,3\n", 0, "NO * BEGIN * IN LIST"},
      {"north\n96\n256\n0\n* BEGIN *\nA.MAP,1,2,3\n", 1, "BAD MAPLIST HEADER"},
      {"39\n96\n", 0, "BAD MAPLIST HEADER"},
      {"39\n96\n-5\n0\n* BEGIN *\nA.MAP,1,2,3\n", 1, "BAD MAPLIST HEADER"},
  };
  for (const auto& c : cases) {
    MapView map;
    readMapList(linesOf(c.text), map);
    EXPECT_EQ(map.lastMapIndex, c.entries) << c.text;
    EXPECT_EQ(map.lastListProblem, c.problem) << c.text;
    EXPECT_GE(map.range, 0.125) << c.text;
  }
  MapView map;
  readMapList(linesOf("north\n96\n256\n0\n* BEGIN *\nA.MAP,1,2,3\n"), map);
  EXPECT_DOUBLE_EQ(map.range, 8192);  // an unusable header starts on the whole world
}

TEST(MapList, StopsWhenTheTableIsFullAndWarnsTwoBefore) {
  const int cap = maxMapListEntries;
  EXPECT_GE(cap, 1600);  // room for the shipped maps of the whole world
  // The three sizes lie just below the warning limit, exactly on it, and past the end of the
  // table, where the surplus entries are dropped.
  for (int n : {cap - 3, cap - 2, cap + 10}) {
    TestStation st;
    std::vector<std::string> entries;
    for (int i = 1; i <= n; ++i) entries.push_back("M" + std::to_string(i) + ".MAP,1,1,100");
    st.dir.write("MAPLIST.kvo", mapListText(39, 96, 256, entries));
    const double before = st.clock->now();
    LoadMapList(*st.kivo);
    EXPECT_EQ(st.kivo->map.lastMapIndex, std::min(n, cap));
    const bool warned = n >= cap - 2;
    // Comparing the match with the flag also proves that the text is absent when no warning is
    // due.
    EXPECT_EQ(st.textAt(12, 25, 33) == "Too many MAPS in MAPLIST.map file", warned) << n;
    EXPECT_EQ(rtrim(st.textAt(14, 16, 60)) == "Remove mapnames for maps you dont need from the file.", warned);
    EXPECT_NEAR(st.clock->now() - before, warned ? 4 : 0, 0.5) << n;
  }
}

TEST(MapList, MissingListStopsTheStation) {
  TestStation st;
  LoadMapList(*st.kivo);
  EXPECT_EQ(rtrim(st.row(1)), "Can't run without MAPLIST.kvo file!");
  EXPECT_TRUE(st.kivo->core.quitRequested);
}

TEST(MapSelection, StrictContainmentLastQualifyingEntryWinsElseEntryOne) {
  MapView map;
  map.lastMapIndex = 4;
  map.list[1] = {"WORLD.MAP   ", 0, 0, 20000};
  map.list[2] = {"USA.MAP     ", 39, 96, 1700};
  map.list[3] = {"CO.MAP      ", 39, 105.5, 200};
  map.list[4] = {"DENVER.MAP  ", 39.75, 105, 40};
  struct Case {
    double lat, lon, range, cosLat;
    int chosen, previous;
  } cases[] = {
      {39, 96, 1024, 1, 2, 1},    // the USA inside the world
      {39, 105.5, 64, 1, 3, 2},   // a state: the smallest map holding the view
      {39.75, 105, 8, 1, 4, 3},   // the city
      {39.75, 105, 40, 1, 3, 2},  // 0 + 40 = 40 is not inside the city map
      {41, 105.5, 80, 1, 2, 1},   // 60*2 + 80 = 200 is not inside the state map
      {39, 96, 1700, 1, 1, 1},    // as large as the USA map: the world
      {0, 0, 30000, 1, 1, 99},    // nothing holds it: entry 1, previous untouched
      {39, 109, 16, 1, 2, 1},     // 60*3.5 + 16 = 226: outside the state map...
      {39, 109, 16, 0.5, 3, 2},   // ...but 60*3.5*0.5 + 16 = 121 with the cosine
  };
  for (const auto& c : cases) {
    map.centerLat = c.lat, map.centerLon = c.lon, map.range = c.range, map.cosLat = c.cosLat;
    map.previousMapIndex = map.currentMapIndex = 99;
    EXPECT_EQ(chooseMapIndex(map), c.chosen) << c.lat << " " << c.lon << " " << c.range;
    EXPECT_EQ(map.currentMapIndex, c.chosen);
    EXPECT_EQ(map.previousMapIndex, c.previous) << c.lat << " " << c.lon << " " << c.range;
  }
}

}  // namespace
}  // namespace kivo
