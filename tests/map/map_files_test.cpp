/*
 * Tests how a map file becomes a slot and then pixels. The MapFile tests hand text straight to
 * readMapFile and check the slot and the problem text it fills. The cache tests write files for a
 * test station, load the list and let SelectMapForView choose, read and draw a map, then look at
 * the slots, the screen, the clock and the reports. LoadMapList comes first there, since the
 * choice is made from the list it fills. OneMap skips the list: it reads into slot 0 and calls the
 * drawing functions with a view set by hand.
 */
#include "map/map_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_list.h"
#include "map/map_values.h"
#include "map/navigation.h"
#include "map/projection.h"
#include "map_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::countColour;
using test::linesOf;
using test::mapFileText;
using test::mapListText;
using test::TestStation;

TEST(MapFile, ReadsHeaderRecordsAndLabels) {
  MapSlot slot;
  std::string problem;
  readMapFile(linesOf("40 origin lat\n100\n60\n1\n2\n3\n4\nskipped, whole line\n"
                      "0,0,11\n10,20\n30,-40\n0,0,8, rest of the line skipped\n5,7\n6,8\n"
                      "0,-1,0\n"
                      "DENVER, 39.7, 105, 64\n"
                      "\"A, B\", 39, 104, 16.5\n"),
              4.0 / 7, slot, problem);
  EXPECT_EQ(problem, "");
  EXPECT_DOUBLE_EQ(slot.originLat, 40);
  EXPECT_DOUBLE_EQ(slot.originLon, 100);
  EXPECT_DOUBLE_EQ(slot.unitsPerDegree, 60);
  ASSERT_EQ(slot.pointCount, 7);  // control records count
  // Points and labels are numbered from 1, while slots are numbered from 0. A record with x 0 is a
  // control record, and its y holds the colour of the vertices that follow.
  EXPECT_EQ(slot.points[1].x, 0);
  EXPECT_EQ(slot.points[1].y, 11);
  EXPECT_EQ(slot.points[2].x, 10);
  EXPECT_EQ(slot.points[2].y, 11);   // 20 * 4/7 = 11.43
  EXPECT_EQ(slot.points[3].y, -23);  // -40 * 4/7 = -22.86
  EXPECT_EQ(slot.points[4].y, 8);
  // The end marker is stored as well, as the seventh record, again with x 0.
  EXPECT_EQ(slot.points[7].x, 0);
  ASSERT_EQ(slot.labelCount, 2);
  // Label texts are padded to 12 characters; quotes let a name hold a comma.
  EXPECT_EQ(slot.labels[1].text, "DENVER      ");
  EXPECT_DOUBLE_EQ(slot.labels[1].maxRange, 64);
  EXPECT_EQ(slot.labels[2].text, "A, B        ");
  EXPECT_DOUBLE_EQ(slot.labels[2].maxRange, 16.5);
}

// Builds a sound file with exactly `records` records: the colour record, records - 2 vertices and
// the end marker. For 1500 that is 1 + 1498 + 1.
std::string bigMap(int records, int labels) {
  std::string t = "40\n100\n60\n0\n0\n0\n0\nheader\n0,0,11\n";
  // x starts at 1 because a vertex with x 0 would be read as a control record.
  for (int i = 1; i < records - 1; ++i) t += std::to_string(i) + "," + std::to_string(i % 50) + "\n";
  t += "0,-1,0\n";
  for (int i = 1; i <= labels; ++i) t += "L" + std::to_string(i) + ",40,100,64\n";
  return t;
}

TEST(MapFile, LimitsOf1500RecordsAnd99Labels) {
  // `stored` and `storedLabels` are what the slot may keep. The first row sits exactly on both
  // limits and must give no problem text; the rows after it each pass one of them.
  struct Case {
    int records, labels;
    int stored, storedLabels;
    std::string problem;
  } cases[] = {
      {1500, 99, 1500, 99, ""},
      {1501, 10, 1500, 10, "MAP >1500 PTS, CUT"},  // labels after the cut still load
      {4000, 99, 1500, 99, "MAP >1500 PTS, CUT"},
      {100, 100, 100, 99, "MAP >99 LABELS, CUT"},
      {100, 500, 100, 99, "MAP >99 LABELS, CUT"},
  };
  for (const auto& c : cases) {
    MapSlot slot;
    std::string problem;
    readMapFile(linesOf(bigMap(c.records, c.labels)), 1, slot, problem);
    EXPECT_EQ(slot.pointCount, c.stored) << c.records;
    EXPECT_EQ(slot.labelCount, c.storedLabels) << c.labels;
    EXPECT_EQ(problem, c.problem) << c.records << " " << c.labels;
  }
}

TEST(MapFile, UnsoundInputIsReadAsFarAsSound) {
  const std::string head = "40\n100\n60\n0\n0\n0\n0\nheader\n";
  struct Case {
    std::string text;
    int points, labels;
    std::string problem;
  } cases[] = {
      {head + "0,0,11\n10,20\n1O,30\n40,50\n0,-1,0\n", 2, 0, "BAD MAP LINE 11"},
      {head + "0,0,11\n10,20\n40000,30\n0,-1,0\n", 2, 0, "BAD MAP LINE 11"},
      {head + "0,0,11\n10,-32769\n0,-1,0\n", 1, 0, "BAD MAP LINE 10"},
      {head + "0,0,16\n10,20\n", 0, 0, "BAD MAP LINE 9"},
      {head + "0,0,11\n10,20\n0,0,-1\n5,5\n", 2, 0, "BAD MAP LINE 11"},
      {head + "0,0,11\n10,20\n0,0\n", 2, 0, "BAD MAP LINE 11"},
      {head + "0,0,11\n10,20\n0,-1,0\nDENVER,39.7,105,64\nBOULDER,40.0\nLATER,1,2,3\n", 3, 1, "BAD MAP LINE 13"},
      {head + "0,0,11\n10,20\n0,-1,0\nDENVER,north,105,64\n", 3, 0, "BAD MAP LINE 12"},
      {"40\n100\n60\n0\n", 0, 0, "MAP HEADER SHORT"},
      {"", 0, 0, "MAP HEADER SHORT"},
      {"40\n100\nsixty\n0\n0\n0\n0\nh\n0,0,11\n10,20\n", 0, 0, "BAD MAP LINE 3"},
      {"40\n100\n0\n0\n0\n0\n0\nh\n0,0,11\n10,20\n", 0, 0, "BAD MAP LINE 3"},
      {head + "0,0,11\n10,20\n", 2, 0, ""},  // no end marker: vectors to the end, no labels
  };
  for (const auto& c : cases) {
    MapSlot slot;
    std::string problem;
    readMapFile(linesOf(c.text), 1, slot, problem);
    EXPECT_EQ(slot.pointCount, c.points) << c.text;
    EXPECT_EQ(slot.labelCount, c.labels) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

TEST(MapFile, DamagedFilesNeverOverrunTheSlotOrTheScreen) {
  // A sound map, then the same bytes with random damage: digits changed,
  // lines cut, huge numbers and stray commas. Whatever is stored stays
  // within the slot's limits and keeps colours in 0-15, and drawing it
  // touches nothing outside the framebuffer.
  std::string sound = bigMap(1400, 90);
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  TestStation st;
  Kivo& k = *st.kivo;
  // The drawing functions are called without SelectMapForView, so the view's scales have to be set
  // here.
  k.map.centerLat = 40, k.map.centerLon = 100, k.map.range = 64, k.map.cosLat = 1;
  k.map.pixelsPerDegree = 10000 / 64.0, k.map.xScale = 1.37, k.map.rowsPerDegree = k.map.pixelsPerDegree;
  const char* junk[] = {"99999999", ",", "-", "\"", "1e308", "0,0,", "\r", "x", "0,-1,0\n", ""};
  for (int round = 0; round < 200; ++round) {
    std::string text = sound;
    const int damage = 1 + static_cast<int>(rng() % 20);
    for (int d = 0; d < damage; ++d) {
      // The text can't become empty here, which would make this a division by zero: it starts at
      // about 11 000 bytes, and 20 cuts of at most 39 bytes take away 780.
      size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0:
          text[at] = static_cast<char>(rng() % 256);
          break;
        case 1:
          text.insert(at, junk[rng() % 10]);
          break;
        default:
          text.erase(at, rng() % 40);
          break;
      }
    }
    if (rng() % 4 == 0) text.resize(rng() % text.size());
    // The same slot is filled in every round, so the counts checked below must come from this read
    // and not from the one before. It is one of the station's own slots because the drawing
    // functions take a slot number.
    MapSlot& slot = k.map.slots[0];
    std::string problem;
    readMapFile(linesOf(text), round % 2 ? 1 : 4.0 / 7, slot, problem);
    ASSERT_LE(slot.pointCount, maxMapRecords);
    ASSERT_LE(slot.labelCount, maxMapLabels);
    for (int i = 1; i <= slot.pointCount; ++i)
      if (slot.points[i].x == 0) {
        // The end marker has x 0 too, so its stored y must also be a valid colour.
        ASSERT_TRUE(slot.points[i].y >= 0 && slot.points[i].y <= 15);
      }
    DrawMapLines(k, 0);
    DrawMapLabels(k, 0);
    ASSERT_EQ(k.dev.screen.pixels().size(), 640u * 350u);
  }
}

// Names come padded with blanks, which are trimmed. A bare name is looked for under MAPS; one that
// carries a drive, a leading backslash or a leading dot path is kept as it stands.
TEST(MapFile, PathsFollowTheNameForm) {
  EXPECT_EQ(mapFilePath("USA.MAP     "), "MAPS\\USA.MAP");
  EXPECT_EQ(mapFilePath("C:\\X\\A.MAP "), "C:\\X\\A.MAP");
  EXPECT_EQ(mapFilePath("\\MINE.MAP"), "\\MINE.MAP");
  EXPECT_EQ(mapFilePath(".\\HERE.MAP"), ".\\HERE.MAP");
}

// A station with five small maps, each its own square, and the list.
struct FiveMaps : ::testing::Test {
  TestStation st;
  // Bound to the station inside `st`, so it must be declared after `st`: members are initialised
  // in the order of their declaration.
  Kivo& k = *st.kivo;
  void SetUp() override {
    std::vector<std::string> entries;
    // The maps lie ten degrees of latitude apart, at 10 to 50, so a view centred on one of them
    // picks that one.
    for (int i = 1; i <= 5; ++i) {
      std::string name = "M" + std::to_string(i) + ".MAP";
      entries.push_back(name + "," + std::to_string(10 * i) + ",100,500");
      st.dir.write("MAPS/" + name, mapFileText(10 * i, 100, 60, {{11, 10, 10, 20, 20}}));
    }
    st.dir.write("MAPLIST.kvo", mapListText(10, 100, 256, entries));
    LoadMapList(k);
  }
  // Centres the view on map i and selects it, which reads the map if no slot holds it and draws
  // it.
  void visit(int i) {
    k.map.centerLat = 10 * i, k.map.centerLon = 100, k.map.range = 64;
    SelectMapForView(k);
  }
};

// There are four slots, so the first four visits fill slots 0 to 3 in order and the fifth map has
// to replace one.
TEST_F(FiveMaps, TheFifthMapEvictsTheLeastDrawnAndDrawnMapsAreNotReloaded) {
  for (int i = 1; i <= 4; ++i) visit(i);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(k.map.slots[s].slotName, padTo("M" + std::to_string(s + 1) + ".MAP", 12));
  // A map visited again is drawn from its slot: with its file gone it still draws.
  std::filesystem::remove(st.dir.path() / "MAPS" / "M2.MAP");
  // The station's clock is virtual and moves on when the station pauses, as it does for at least a
  // second over a missing file. An unchanged clock therefore shows that M2's file was not looked
  // for.
  const double before = st.clock->now();
  visit(2);
  visit(1);
  visit(4);
  EXPECT_EQ(k.map.displayedSlot, 3);
  EXPECT_NEAR(st.clock->now(), before, 0.01);  // no reload: no pause for a missing file
  EXPECT_EQ(k.map.slots[1].useCount, 2);
  EXPECT_EQ(k.map.slots[2].useCount, 1);  // M3 was drawn least
  // The counts now stand at 2, 2, 1, 2, so slot 2 with M3 gives way.
  visit(5);
  EXPECT_EQ(k.map.displayedSlot, 2);
  EXPECT_EQ(k.map.slots[2].slotName, "M5.MAP      ");
  EXPECT_EQ(k.map.slots[0].useCount, 1);  // every count restarts at 1...
  EXPECT_EQ(k.map.slots[2].useCount, 2);  // ...and the new map has been drawn once
  EXPECT_EQ(k.map.nextSlot, 3);
}

TEST_F(FiveMaps, LoadingBannerShowsWhileAMapIsRead) {
  visit(1);
  // The banner is drawn before the file is read; the redraw then clears it.
  // Show it alone by loading into the cache directly.
  k.dev.screen.clear();
  // The number is the place in the map list, which counts from 1, so 3 is M3. Only slot 0 is
  // filled so far, and this has to read the file.
  EnsureMapLoaded(k, 3);
  EXPECT_EQ(rtrim(st.row(25)), "   ******   LOADING  NEW  MAP  (M3.MAP)  INTO  ON-LINE  MEMORY   ******");
  // Text rows are 14 pixels high, so row 25 starts at y = 24 * 14 = 336 and this point lies five
  // pixels into it.
  EXPECT_EQ(k.dev.screen.point(0, 24 * 14 + 5), 11);  // its light cyan box
  k.dev.screen.clear();
  EnsureMapLoaded(k, 3);  // held already: no banner
  EXPECT_EQ(rtrim(st.row(25)), "");
}

TEST_F(FiveMaps, MissingMapFileIsNamedOnceAndSlotZeroIsDrawnAfterAPause) {
  std::vector<std::string> told;
  st.dev.report = [&](const std::string& text) { told.push_back(text); };
  // Puts M1 in slot 0, so that there is a map to fall back on when M5 can't be read.
  visit(1);
  std::filesystem::remove(st.dir.path() / "MAPS" / "M5.MAP");
  const double before = st.clock->now();
  visit(5);
  EXPECT_EQ(k.map.displayedSlot, 0);
  EXPECT_GE(st.clock->now() - before, 1.0);
  EXPECT_FALSE(k.core.quitRequested);
  EXPECT_EQ(st.textAt(1, 60, 15), " M5.MAP missing");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("MAPS\\M5.MAP"), std::string::npos) << told[0];
  // Going away and back makes the station want M5 a second time; the report must not be repeated.
  visit(1);
  visit(5);
  EXPECT_EQ(told.size(), 1u);  // told once
}

TEST(MapCache, WithoutAnyMapTheStationRunsOnABlankMapAndSaysSo) {
  TestStation st;
  std::vector<std::string> told;
  st.dev.report = [&](const std::string& text) { told.push_back(text); };
  // Both maps are listed but neither file is written, so each is tried and reported before the
  // station settles for a blank map.
  st.dir.write("MAPLIST.kvo", mapListText(10, 100, 256, {"NONE.MAP,10,100,500", "GONE.MAP,10,100,900"}));
  LoadMapList(*st.kivo);
  SelectMapForView(*st.kivo);
  EXPECT_FALSE(st.kivo->core.quitRequested);
  EXPECT_EQ(st.kivo->map.fatalText, "");
  EXPECT_EQ(st.kivo->core.screenName, screenMap);
  EXPECT_EQ(st.textAt(1, 60, 19), " No map files found") << st.row(1);
  ASSERT_EQ(told.size(), 3u);  // both maps, and that there is none
  EXPECT_NE(told[2].find("blank map"), std::string::npos);
  st.snapshot("no-maps-at-all");
}

TEST(MapCache, TheShippedMapsAreReadWhereTheStationHasNone) {
  TestStation st;
  test::TempDir shipped;
  shipped.write("MAPLIST.kvo", mapListText(10, 100, 64, {"ONE.MAP,10,100,500"}));
  shipped.write("MAPS/ONE.MAP", "10\n100\n60\n0\n0\n0\n0\nh\n0,0,11\n10,10\n20,20\n");
  // Set before LoadMapList, because the list comes from the shipped directory as well.
  st.dev.files->setShared(shipped.path());
  LoadMapList(*st.kivo);
  SelectMapForView(*st.kivo);
  EXPECT_TRUE(st.kivo->map.mapEverLoaded);
  const int shippedPoints = st.kivo->map.slots[st.kivo->map.displayedSlot].pointCount;
  EXPECT_GT(shippedPoints, 0);
  // The station's own file of the same name wins.
  st.dir.write("MAPS/ONE.MAP", "10\n100\n60\n0\n0\n0\n0\nh\n0,0,11\n10,10\n20,20\n30,30\n");
  // Emptying the slots forces a new read; otherwise the map already held would be drawn again. The
  // station's own file has one vertex more, so the count tells which file was read.
  st.kivo->map.slots = {};
  SelectMapForView(*st.kivo);
  EXPECT_EQ(st.kivo->map.slots[st.kivo->map.displayedSlot].pointCount, shippedPoints + 1);
}

TEST(MapCache, AFaultyMapIsReportedOnceOnTheNoticeRow) {
  TestStation st;
  st.dir.write("MAPLIST.kvo", mapListText(10, 100, 64, {"BAD.MAP,10,100,500"}));
  st.dir.write("MAPS/BAD.MAP", "10\n100\n60\n0\n0\n0\n0\nh\n0,0,11\n10,10\n20,20\n0,0,99\n30,30\n");
  LoadMapList(*st.kivo);
  SelectMapForView(*st.kivo);
  EXPECT_EQ(st.textAt(1, 60, 15), "BAD MAP LINE 12");
  EXPECT_EQ(st.kivo->map.slots[0].pointCount, 3);
  SelectMapForView(*st.kivo);
  EXPECT_EQ(st.textAt(1, 60, 15), "wing BAD.MAP   ");  // the redraw's own text, no notice
}

// Draws one slot on a blank screen at range 64 centred on its origin.
struct OneMap : ::testing::Test {
  TestStation st;
  Kivo& k = *st.kivo;
  // Scale 1 in both directions puts the map's origin at the screen's centre (320, 175), with 10000
  // / 64 = 156.25 pixels a degree. Since this sets the view, a test that wants another range must
  // change it after the call. A failed ASSERT leaves only this function, not the test that called
  // it.
  void load(const std::string& text) {
    std::string problem;
    readMapFile(linesOf(text), 1, k.map.slots[0], problem);
    ASSERT_EQ(problem, "");
    k.map.centerLat = 40, k.map.centerLon = 100, k.map.range = 64, k.map.cosLat = 1;
    k.map.pixelsPerDegree = 10000 / 64.0;
    k.map.xScale = 1;
    k.map.rowsPerDegree = k.map.pixelsPerDegree;
  }
};

TEST_F(OneMap, FeatureFilterAndDimming) {
  // `shown` is the colour to draw with, or -1 for not drawn. Dimming takes 8 off a bright colour,
  // 9 to 1 and 15 to 7, but 8 stays 8, as it would otherwise become 0, black. Borders mode dims in
  // the same way: 11 to 3.
  struct Case {
    bool roads, water, boundaries, dim, borders;
    int colour, shown;
  } cases[] = {
      {true, true, true, false, false, 12, 12}, {false, true, true, false, false, 12, -1},
      {false, true, true, false, false, 4, -1}, {false, true, true, false, false, 7, -1},
      {false, true, true, false, false, 9, 9},  {true, false, true, false, false, 11, -1},
      {true, false, true, false, false, 3, -1}, {true, true, false, false, false, 6, -1},
      {true, true, true, true, false, 9, 1},    {true, true, true, true, false, 15, 7},
      {true, true, true, false, true, 11, 3},   {true, true, true, true, false, 8, 8},
      {true, true, true, true, false, 6, 6},
  };
  for (const auto& c : cases) {
    MapView m;
    m.showRoads = c.roads, m.showWater = c.water, m.showBoundaries = c.boundaries;
    m.dimMap = c.dim, m.bordersMode = c.borders;
    EXPECT_EQ(featureColour(m, c.colour), c.shown) << c.colour;
  }
}

TEST_F(OneMap, PolylinesDrawInTheirColoursColourEightDashed) {
  // Two horizontal lines 100 grid units long (at 60 units a degree, 156 px a
  // degree: about 260 pixels), one colour 8, one colour 12, one colour 9.
  load(mapFileText(40, 100, 60, {{8, 50, 0, -50, 0}, {12, 50, 20, -50, 20}, {9, 50, 40, -50, 40}}));
  DrawMapLines(k, 0);
  const Screen& s = k.dev.screen;
  // 20 grid units are 20 / 60 * 156.25 = 52 pixels and 40 are 104; a positive y lies below the
  // origin.
  const int y8 = 175, y12 = 175 + 52, y9 = 175 + 104;
  int on = 0, off = 0;
  // The lines run about 130 pixels to either side of 320, from 190 to 450, so these 240 columns
  // lie wholly within them.
  for (int x = 200; x < 440; ++x) (s.point(x, y8) == 8 ? on : off)++;
  EXPECT_GT(on, 100);
  EXPECT_GT(off, 100);  // dashed: half of it missing
  int solid = 0;
  for (int x = 200; x < 440; ++x) solid += s.point(x, y12) == 12;
  EXPECT_EQ(solid, 240);
  EXPECT_EQ(s.point(320, y9), 9);

  k.dev.screen.clear();
  k.map.showRoads = false;
  DrawMapLines(k, 0);
  EXPECT_EQ(countColour(s, 12), 0);
  EXPECT_GT(countColour(s, 9), 200);

  k.dev.screen.clear();
  k.map.range = 4;  // 320 / 60 > 4: too coarse a map for this range
  DrawMapLines(k, 0);
  EXPECT_EQ(countColour(s, 9), 0);
}

TEST_F(OneMap, FarOffAndHugeCoordinatesStayOnTheScreen) {
  // At 3000 units a degree the map is fine enough to be drawn at range 0.125, since 320 / 3000 is
  // about 0.107. The first segment passes through the origin, the middle of the screen, so some of
  // it must show.
  load(mapFileText(40, 100, 3000, {{11, 32767, 32767, -32767, -32767, 32767, -32768, 1, 1}}));
  k.map.range = 0.125;
  k.map.pixelsPerDegree = 80000;
  k.map.rowsPerDegree = 80000;
  DrawMapLines(k, 0);  // segments thousands of screens long, cut to the screen
  EXPECT_GT(countColour(k.dev.screen, 11), 0);
  EXPECT_EQ(k.dev.screen.pixels().size(), 640u * 350u);
}

TEST_F(OneMap, LabelsShowUpToTheirRangeAndEndLeftOfThePoint) {
  load(mapFileText(40, 100, 60, {{11, 1, 1, 2, 2}},
                   {"NEAR, 40, 100, 16", "FAR, 40.5, 100, 64", "$/CSYM, 39.5, 99.5, 64"}));
  // NEAR's limit of 16 is below this range, so it is left out, while the other two reach to 64.
  k.map.range = 32;
  k.map.pixelsPerDegree = 10000 / 32.0;
  DrawMapLabels(k, 0);
  // (320, 175): row nearest 175/14 = 12.5 -> 12 (even rounding), column 320/8 - 4 = 36.
  EXPECT_EQ(k.dev.screen.textAt(12, 36, 4), "    ");
  // FAR at y = 175 - 156 = 19: above row 2, so not written.
  EXPECT_EQ(rtrim(k.dev.screen.textAt(1, 1, 80)), "");
  // "$/C" prefix: symbol drawn, the text goes on from the fourth character.
  const double x = ScreenX(k, 99.5), y = ScreenY(k, 39.5);
  // A label's column is x / 8 less its length: 3 here and 4 for NEAR, so the symbol's code takes
  // no room. nearbyint rounds halves to even, as the written position does; rounding them up would
  // look for NEAR on row 13.
  const int row = static_cast<int>(std::nearbyint(y / 14)), col = static_cast<int>(std::nearbyint(x / 8 - 3));
  EXPECT_EQ(k.dev.screen.textAt(row, col, 3), "SYM");
  k.dev.screen.clear();
  // A range equal to the label's limit still shows it. The pixel scale can stay as it was, because
  // NEAR lies at the centre of the view at any scale.
  k.map.range = 16;
  DrawMapLabels(k, 0);
  EXPECT_EQ(k.dev.screen.textAt(12, 36, 4), "NEAR");
  k.dev.screen.clear();
  k.map.showLabels = false;
  DrawMapLabels(k, 0);
  EXPECT_EQ(k.dev.screen.textAt(12, 36, 4), "    ");
}

TEST_F(OneMap, TextLabelsNearTheEdgesAreNotWritten) {
  // The values stand on either side of each limit: x must be above 40 and below 632, y above 28
  // and below 349. The last row is far beyond what an int holds, so the limits have to be checked
  // before the position is converted.
  struct Case {
    double x, y;
    bool written;
  } cases[] = {{320, 175, true}, {40, 175, false}, {41, 175, true},   {632, 175, false},
               {320, 28, false}, {320, 29, true},  {320, 349, false}, {1e12, -1e12, false}};
  for (const auto& c : cases) {
    k.dev.screen.clear();
    DrawMapTextLabel(k, c.x, c.y, "ABCD", 0);
    // The whole screen is searched, so a label written in a wrong place counts as written too.
    bool any = false;
    for (int r = 1; r <= 25; ++r) any = any || rtrim(k.dev.screen.textAt(r, 1, 80)) != "";
    EXPECT_EQ(any, c.written) << c.x << "," << c.y;
  }
}

TEST(MapMarks, BordersModeLowersTheSmallestOutlineAndFramesTheNotice) {
  TestStation st;
  Kivo& k = *st.kivo;
  // The list is filled by hand from index 1, so the marks are drawn without any list or map file.
  k.map.lastMapIndex = 2;
  k.map.list[1] = {"BIG.MAP     ", 40, 100, 12};
  k.map.list[2] = {"SMALL.MAP   ", 40, 100, 4};
  k.map.centerLat = 40, k.map.centerLon = 100, k.map.range = 16, k.map.cosLat = 1;
  k.map.pixelsPerDegree = 10000 / 16.0, k.map.xScale = 1.3714286;
  k.map.bordersMode = true;
  DrawMapMarks(k);
  EXPECT_DOUBLE_EQ(k.map.borderMinRange, 8);
  EXPECT_EQ(st.textAt(24, 1, 74), " Showing BORDERS of all MAPS in  MAPLIST.MAP file with ranges greater than");
  EXPECT_EQ(st.textAt(24, 75, 3), " 8 ");
  // BIG (12 > 8) gets its light blue box and its name at the lower right
  // corner; SMALL (4) neither. A white cross for BIG: 8 < 12 < 16.
  EXPECT_GT(countColour(k.dev.screen, 9), 600);
  // Both maps have their origin at the view's centre, (320, 175), where the cross stands. These
  // points lie three pixels out on its right and lower arms.
  EXPECT_EQ(k.dev.screen.point(323, 175), 15);
  EXPECT_EQ(k.dev.screen.point(320, 178), 15);
  // 12 / 60 of a degree at 625 pixels a degree is 125 rows down, and 125 / 400 * 640 = 200 columns
  // across, so the corner is at (520, 300). The seven letters end there: row 21 - 1 = 20, column
  // 65 - 7 = 58.
  const double x = 320 + 125.0 / 400 * 640, y = 175 + 125;
  EXPECT_EQ(st.textAt(static_cast<int>(std::nearbyint(y / 14)) - 1, static_cast<int>(std::nearbyint(x / 8 - 7)), 7),
            "BIG.MAP");
}

}  // namespace
}  // namespace kivo
