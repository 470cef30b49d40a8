/*
 * Checks the map view from plain arithmetic up to what ends on the screen. The first three tests
 * turn latitudes and longitudes into text, grid locators and pixels; the rest run on a fixture
 * that writes map files, loads the map list and draws the first view. A test then sets fields of
 * k.map or calls a command, and reads the result from those fields or from the text and pixels of
 * the test screen. Longitudes are positive to the west throughout, so moving east lowers them.
 */
#include "map/projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map/navigation.h"
#include "map/overlays.h"
#include "map_fixture.h"
#include "support/station.h"
#include "base/position_text.h"

namespace kivo {
namespace {

using test::countColour;
using test::mapFileText;
using test::mapListText;
using test::TestStation;

// The sign only picks the letter: -2.25 gives 2 degrees and 0.25 * 60 = 15.00 minutes, hence
// 00215.00E. Zero counts as north and west. Latitude has two degree digits and longitude three, so
// huge values stop at 99 and 999 degrees.
TEST(Projection, FormatLatLon) {
  struct Case {
    double lat, lon;
    const char* latText;
    const char* lonText;
  } cases[] = {
      {35.5, 101.0, "3530.00N", "10100.00W"},
      {-33.0, 0, "3300.00S", "00000.00W"},
      {0, -2.25, "0000.00N", "00215.00E"},
      {35 + 12.34 / 60, 101 + 30.0 / 60, "3512.34N", "10130.00W"},
      {39.99999, 179.999999, "3959.99N", "17959.99W"},  // truncated, never 60 minutes
      {1e9, -1e9, "9959.99N", "99959.99E"},             // nonsense keeps its width
  };
  for (const auto& c : cases) {
    LatLonText t = FormatLatLon(c.lat, c.lon);
    EXPECT_EQ(t.lat, c.latText) << c.lat;
    EXPECT_EQ(t.lon, c.lonText) << c.lon;
  }
}

// Traced for 39.2, 76.5: the longitude becomes 180 - 76.5 = 103.5, which is field F (5 * 20),
// square 1 (3.5 / 2) and subsquare s (1.5 * 12 = 18). The latitude becomes 129.2, giving M, 9 and
// e. The last two cases sit on the outer edges, where 360 / 20 = 18 would pass the letter R, so
// the result must stay in the last square.
TEST(Projection, GridSquareOf) {
  struct Case {
    double lat, lon;
    const char* locator;
  } cases[] = {
      {39.0, 76.0, "FM29aa"},    {39.2, 76.5, "FM19se"}, {51.5, 0.1, "IO91wm"},
      {-33.9, -151.2, "QF56oc"}, {90, -180, "RR99xx"},   {-90, 180, "AA00aa"},
  };
  for (const auto& c : cases) EXPECT_EQ(GridSquareOf(c.lat, c.lon), c.locator) << c.lat << " " << c.lon;
}

TEST(Projection, ScreenPositionsAroundTheCentre) {
  TestStation st;
  Kivo& k = *st.kivo;
  // One degree west moves 1 * 100 * 0.5 = 50 pixels left of 320, and one degree north moves 100
  // pixels above 175; xScale acts on the horizontal alone.
  k.map.centerLat = 40, k.map.centerLon = 100, k.map.pixelsPerDegree = 100, k.map.xScale = 0.5;
  EXPECT_DOUBLE_EQ(ScreenX(k, 100), 320);
  EXPECT_DOUBLE_EQ(ScreenY(k, 40), 175);
  EXPECT_DOUBLE_EQ(ScreenX(k, 101), 270);  // west is left
  EXPECT_DOUBLE_EQ(ScreenY(k, 41), 75);    // north is up
  // The vertical scale and centre apply to y together: 39 is one degree south, so 100 * 4 / 7
  // pixels are added below row 100.
  k.core.verticalScale = 4.0 / 7, k.core.verticalCenter = 100;
  EXPECT_NEAR(ScreenY(k, 39), 100 + 400.0 / 7, 1e-9);
}

// A station with a world map and a USA map, started on the USA.
struct MapStation : ::testing::Test {
  // st must stay ahead of k: members are initialised in order of declaration, and k refers to the
  // object that st owns.
  TestStation st;
  Kivo& k = *st.kivo;
  void SetUp() override {
    st.dir.write("MAPLIST.kvo", mapListText(39, 96, 300, {"WORLD.MAP,0,0,20000", "USA.MAP,39,96,1700"}));
    st.dir.write("MAPS/WORLD.MAP", mapFileText(0, 0, 150, {{11, 100, 100, 200, 200}}));
    st.dir.write("MAPS/USA.MAP", mapFileText(39, 96, 600, {{6, 100, 100, 200, 200}}));
    LoadMapList(k);
    SelectMapForView(k);
    // Home becomes the view as it stands after the first draw, 39 / 96 with range 256, not the 300
    // written in the list. Tests that call goHome rely on this.
    k.map.homeLat = k.map.centerLat, k.map.homeLon = k.map.centerLon, k.map.homeRange = k.map.range;
  }
};

TEST_F(MapStation, RangeIsClampedBeforeEachRedraw) {
  EXPECT_DOUBLE_EQ(k.map.range, 256);
  k.map.range = 0.125;
  zoomIn(k);
  EXPECT_DOUBLE_EQ(k.map.range, 0.125);
  k.map.range = 2048;
  // 2048 * 8 = 16384 is cut to the upper limit 8192. The next zoom starts from the clamped value,
  // so an eighth of it is 1024.
  zoomMap(k, 8);
  EXPECT_DOUBLE_EQ(k.map.range, 8192);
  zoomMap(k, 8);
  EXPECT_DOUBLE_EQ(k.map.range, 8192);
  zoomMap(k, 0.125);
  EXPECT_DOUBLE_EQ(k.map.range, 1024);
}

// View 1 comes back as the 300 of the map list, although the first draw used 256, and zooming out
// doubles it to 600.
TEST_F(MapStation, ViewOneKeepsItsRangeAsWrittenAndSavedViews) {
  k.map.range = 16;
  SelectMapForView(k);
  recallView(k, 1);
  EXPECT_DOUBLE_EQ(k.map.range, 300);
  zoomOut(k);
  EXPECT_DOUBLE_EQ(k.map.range, 600);

  recallView(k, 3);  // empty: nothing changes
  EXPECT_DOUBLE_EQ(k.map.range, 600);
  k.map.centerLat = 45, k.map.centerLon = 120, k.map.range = 32;
  // Saved views have odd numbers: view 5 lives in savedViews[1] and view 7 in savedViews[2]. An
  // even number such as 4 has no slot and is refused.
  EXPECT_TRUE(saveView(k, 3));
  EXPECT_FALSE(saveView(k, 4));
  EXPECT_FALSE(saveView(k, 1));            // view 1 stays the map list's
  k.settings.savedViews[1] = {0, 80, 64};  // view 5 with latitude 0 counts as empty
  // Going home first moves the view off 45 / 120. Recalling the empty view 5 must then leave 39,
  // and recalling view 3 has something to restore.
  goHome(k);
  recallView(k, 5);
  EXPECT_DOUBLE_EQ(k.map.centerLat, 39);
  recallView(k, 3);
  EXPECT_DOUBLE_EQ(k.map.centerLat, 45);
  EXPECT_DOUBLE_EQ(k.map.centerLon, 120);
  EXPECT_DOUBLE_EQ(k.map.range, 32);
  EXPECT_DOUBLE_EQ(k.map.savedView1.range, 300);
}

TEST_F(MapStation, SaveMapAsksForTheViewNumber) {
  k.map.centerLat = 45, k.map.centerLon = 120, k.map.range = 32;
  // The keys are queued before the call because saveMap reads its answer from the keyboard.
  st.type("7{Enter}");
  saveMap(k);
  EXPECT_DOUBLE_EQ(k.settings.savedViews[2].lat, 45);
  EXPECT_DOUBLE_EQ(k.settings.savedViews[2].range, 32);
  st.type("1{Enter}");  // view 1 belongs to the map list
  k.map.range = 64;
  saveMap(k);
  EXPECT_DOUBLE_EQ(k.map.savedView1.range, 300);
  st.type("{Enter}");
  saveMap(k);
  // Neither the reply 1 nor the bare Enter may have written to another slot; latitude 0 marks a
  // slot as empty.
  for (int i : {0, 1, 3}) EXPECT_DOUBLE_EQ(k.settings.savedViews[i].lat, 0);
}

TEST_F(MapStation, DefaultMapNotice) {
  showDefaultMapNotice(k);
  EXPECT_EQ(rtrim(st.row(23)), "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.kvo file **");
  EXPECT_EQ(rtrim(st.row(24)), "** Non-US stations should use text editor to center this map on your country **");
  // Text cells are 14 pixels high and rows count from 1, so 22 * 14 + 3 lies inside row 23.
  EXPECT_EQ(k.dev.screen.point(0, 22 * 14 + 3), 14);
}

TEST_F(MapStation, PanningMovesTheCursorAndHomeRecentresThere) {
  // Kept from before the moves, and still valid after recenter because the range stays 256.
  const double rowsPerDegree = k.map.rowsPerDegree;
  // The step is counted in pixel rows and divided by rowsPerDegree for longitude as well as
  // latitude. Without a count the step is 5, as the move north below shows.
  panMap(k, PanDirection::East, 20);
  EXPECT_NEAR(k.map.cursorLon, 96 - 20 / rowsPerDegree, 1e-9);
  EXPECT_NEAR(k.map.cursorLat, 39, 1e-9);
  EXPECT_NEAR(k.map.cursorY, 175, 1e-9);
  recenter(k);
  EXPECT_DOUBLE_EQ(k.map.range, 256);
  EXPECT_NEAR(k.map.centerLon, 96 - 20 / rowsPerDegree, 1e-9);
  EXPECT_DOUBLE_EQ(k.map.cursorLon, k.map.centerLon);  // the cursor returns to the centre
  panMap(k, PanDirection::North);
  EXPECT_NEAR(k.map.cursorLat, 39 + 5 / rowsPerDegree, 1e-9);
  goHome(k);
  EXPECT_DOUBLE_EQ(k.map.centerLon, 96);
}

TEST_F(MapStation, RedrawWritesItsTextsAndTheCursorReadout) {
  // With the clock moved on, no recent key holds back the read-out, so the redraw writes it at
  // once.
  st.clock->advance(5);
  SelectMapForView(k);
  EXPECT_EQ(st.textAt(1, 54, 23), " ReDrawing USA.MAP     ");
  EXPECT_EQ(st.textAt(25, 16, 25), "|<-- 256 Statute Mi --> |");
  EXPECT_EQ(st.textAt(25, 54, 22), "Track Memory is 0 % fu");
  EXPECT_EQ(st.textAt(1, 1, 17), " Rng 256 Miles   ");
  EXPECT_EQ(st.textAt(2, 1, 15), " Lat  39 00.00N");
  EXPECT_EQ(st.textAt(3, 1, 16), " Lon 096 00.00W ");
  EXPECT_EQ(k.map.cursorPositionText, "/3900.00N/09600.00W");
  // Four pixels to the right of the screen centre at 320, 175, where the cursor stands after a
  // redraw.
  EXPECT_EQ(k.dev.screen.point(324, 175), 14);  // the yellow cursor circle
  EXPECT_EQ(k.dev.screen.point(126, 20), 12);   // the read-out box
  EXPECT_EQ(rtrim(st.textAt(1, 18, 30)), "");   // every feature on

  // The letters A and R stand for showMap and showRoads. A range below 1 is written without its
  // leading zero, directly after Rng.
  k.map.showRoads = false, k.map.showMap = false;
  k.map.range = 0.125;
  SelectMapForView(k);
  EXPECT_EQ(st.textAt(1, 18, 20), " Features OFF = A R ");
  EXPECT_EQ(st.textAt(1, 1, 17), " Rng.125 Miles   ");

  // While keys come quickly the read-out waits.
  k.core.lastKeyTime = st.clock->now();
  // Clearing removes the earlier read-out, so an empty row 2 proves that the pan drew none. It
  // only sets readoutPending, and a later DrawCursor writes the text once the keys have paused.
  k.dev.screen.clear();
  panMap(k, PanDirection::West);
  EXPECT_TRUE(k.map.readoutPending);
  EXPECT_EQ(rtrim(st.row(2)), "");
  st.clock->advance(0.2);
  DrawCursor(k);
  EXPECT_FALSE(k.map.readoutPending);
  EXPECT_EQ(st.textAt(2, 1, 6), " Lat  ");
}

TEST_F(MapStation, FitToAllStations) {
  auto record = [](const char* pos) {
    std::string r = padTo("CALL", 80);
    setMid(r, 26, pos);
    return r;
  };
  // 4 degrees of latitude: r = 60 * 2 + 1 = 121, range 128.
  std::vector<std::string> records = {record("3700.00N/09700.00W"), record("4100.00N/09700.00W"),
                                      record("1900.00N/09700.00W"),   // south of 20: ignored
                                      record("3900.00N/12000.00W"),   // west of 100: ignored
                                      record("3900.00N/06000.00W")};  // east of 63: ignored
  // The range is the next power of two that holds r, so 121 becomes 128, and the centre is the
  // midpoint of the stations kept. Counting the station at 19 north would have moved the centre to
  // 30.
  fitAll(k, records);
  EXPECT_DOUBLE_EQ(k.map.range, 128);
  EXPECT_DOUBLE_EQ(k.map.centerLat, 39);
  EXPECT_DOUBLE_EQ(k.map.centerLon, 97);
  // Wide rather than tall: r = 42 * halfLon + 1 = 42 * 5 + 1, range 256.
  fitAll(k, {record("3900.00N/08000.00W"), record("3930.00N/09000.00W")});
  EXPECT_DOUBLE_EQ(k.map.range, 256);
  EXPECT_DOUBLE_EQ(k.map.centerLon, 85);
  // Nobody in the window: the view stays.
  EXPECT_FALSE(fitView(k, {record("1000.00N/09700.00W")}));
  EXPECT_DOUBLE_EQ(k.map.range, 256);
}

// A positive dx points west, in step with the longitudes, hence 270. The table fixes exact whole
// degrees, including 44 and 224 on two diagonals, so a change in the rounding or the constants of
// rangeRingBearing shows up here.
TEST_F(MapStation, RangeRingsBearingAndDistance) {
  struct Case {
    double dx, dy;
    int bearing;
  } cases[] = {{1, 0, 270}, {0, -1, 180}, {0, 1, 0},     {-1, 0, 90},
               {1, 1, 315}, {-1, 1, 44},  {-1, -1, 135}, {1, -1, 224}};
  for (const auto& c : cases) EXPECT_EQ(rangeRingBearing(c.dx, c.dy), c.bearing) << c.dx << "," << c.dy;

  st.clock->advance(5);
  // At cosLat 1 a degree of longitude counts as much as a degree of latitude.
  k.map.cosLat = 1;                       // keep the arithmetic plain
  k.map.cursorLon = k.map.centerLon + 1;  // one degree west
  rangeRings(k);
  EXPECT_EQ(st.textAt(4, 1, 13), " B/R 270 73 m");
  EXPECT_EQ(k.dev.screen.point(126, 50), 9);
  EXPECT_GT(countColour(k.dev.screen, 7), 500);
  k.dev.screen.clear();
  k.map.range = 512;
  rangeRings(k);
  EXPECT_EQ(rtrim(st.row(4)), "");  // no read-out at 512 and above
}

TEST_F(MapStation, GridSquaresAndTheCapGridWithoutItsFile) {
  // The locator follows the cursor, not the centre of the map, which is still at 39 / 96.
  k.map.cursorLat = 39.0, k.map.cursorLon = 76.0;
  gridSquares(k);
  EXPECT_EQ(st.textAt(4, 1, 15), " Grid-SQ FM29aa");
  EXPECT_GT(countColour(k.dev.screen, 1), 300);
  // The cutover flag changes only the opening character of the report; the closing bracket stays.
  k.tnc.afterCutover = false;
  EXPECT_EQ(gridReportText(k, 39, 76), "[FM29aa]");
  k.tnc.afterCutover = true;
  EXPECT_EQ(gridReportText(k, 39, 76), "@FM29aa]");

  k.map.range = 32;
  SelectMapForView(k);
  DrawCapGrid(k);
  EXPECT_EQ(rtrim(st.textAt(1, 60, 21)), "CAPGRID.dat-NotFound");
  EXPECT_GT(countColour(k.dev.screen, 13), 300);  // the graticule needs no file
}

TEST_F(MapStation, CapChartsOutlineAndNumberTheCursorsChart) {
  // One chart: north 40, west 97, 4 cells across, 2 down (1 x 0.5 degrees).
  st.dir.write("CAPGRID.dat", "ALBTST 40.00 97.00 04 02\n");
  // Cells are a quarter degree wide and high, so the chart runs from 97 to 96 west and from 40
  // down to 39.5. The cursor at 39.9, 96.1 lies inside it.
  k.map.centerLat = 39.75, k.map.centerLon = 96.5, k.map.range = 32;
  SelectMapForView(k);
  k.map.cursorLat = 39.9, k.map.cursorLon = 96.1;
  DrawCapGrid(k);
  EXPECT_EQ(left(k.map.capCharts[0], 6), "ALBTST");
  EXPECT_GT(countColour(k.dev.screen, 14), 300);
  // Cell 8 is the south-east one: its number ends left of the chart's corner.
  const double x = ScreenX(k, 96), y = ScreenY(k, 39.5);
  // Turns the pixel of the south-east corner into a text cell of 8 by 14 pixels; the three columns
  // taken off leave room for the number.
  const int row = static_cast<int>(std::nearbyint(y / 14)) - 1, col = static_cast<int>(std::nearbyint(x / 8 - 3));
  EXPECT_EQ(st.textAt(row, col, 3), "  8");
  // A cursor on the north edge is not inside the chart: no numbers.
  SelectMapForView(k);
  k.map.cursorLat = 40.0, k.map.cursorLon = 96.1;
  DrawCapGrid(k);
  EXPECT_EQ(st.textAt(row, col, 3), "   ");
}

TEST_F(MapStation, FeaturesMenuSwitches) {
  featuresCommand(k, "R");
  EXPECT_FALSE(k.map.showRoads);
  // With the map shown, A switches off the map, water and labels but leaves the boundaries. Given
  // again while the map is off, it turns everything on, including the roads that R had hidden, and
  // ends dimming.
  featuresCommand(k, "A");
  EXPECT_FALSE(k.map.showMap);
  EXPECT_FALSE(k.map.showWater);
  EXPECT_FALSE(k.map.showLabels);
  EXPECT_TRUE(k.map.showBoundaries);
  featuresCommand(k, "D");
  EXPECT_TRUE(k.map.dimMap);
  featuresCommand(k, "a");
  EXPECT_TRUE(k.map.showMap && k.map.showRoads && k.map.showWater && k.map.showLabels && k.map.showCalls);
  EXPECT_FALSE(k.map.dimMap);
  // An empty reply leaves the switches alone.
  featuresCommand(k, "");
  EXPECT_TRUE(k.map.showMap);
  featuresCommand(k, "W");
  EXPECT_EQ(st.textAt(1, 18, 20), " Features OFF = W   ");  // every other reply redraws
}

TEST_F(MapStation, TintIsDarkGreyOnLightBlueGreyAndBack) {
  const Screen& s = st.dev.screen;
  // Reads the pixel and its palette entry afresh at each call, so the same check serves before and
  // after the tint.
  auto ground = [&] { return s.rgb(s.point(5, 100)); };
  EXPECT_EQ(ground(), 0x000000u);
  featuresCommand(k, "T");
  // In the EGA's six-bit colours 15 is binary 001111: the strong bits of red, green and blue give
  // AA each, and the weak blue bit adds 55, making AAAAFF.
  EXPECT_EQ(ground(), 0xAAAAFFu);  // colour 15 of the EGA's 64
  // This 8 is a palette index, unlike the 15 above, and it maps to dark grey. Switching the tint
  // off must restore index 15 as well as the black ground.
  EXPECT_EQ(s.foreground(), 8);
  EXPECT_EQ(s.rgb(s.foreground()), 0x555555u);
  st.snapshot("tint");
  featuresCommand(k, "T");
  EXPECT_EQ(ground(), 0x000000u);
  EXPECT_EQ(s.foreground(), 15);
}

TEST_F(MapStation, AltMapSwapsToThePreviousChoice) {
  // Indexes count from 1 in map list order: WORLD.MAP is 1 and USA.MAP is 2. A previous choice
  // exists before the first swap, so altMap has somewhere to go.
  EXPECT_EQ(k.map.currentMapIndex, 2);
  EXPECT_EQ(k.map.previousMapIndex, 1);
  k.map.showAllSymbols = false;
  altMap(k);
  EXPECT_EQ(k.map.currentMapIndex, 1);
  EXPECT_TRUE(k.map.showAllSymbols);
  EXPECT_EQ(st.textAt(1, 54, 23), " ReDrawing WORLD.MAP   ");
  // The DX view widens the range to 4096 and stays on the world map. Leaving it gives 256, which
  // is also the home range stored in SetUp.
  setDxView(k, true);
  EXPECT_DOUBLE_EQ(k.map.range, 4096);
  EXPECT_EQ(k.map.currentMapIndex, 1);
  setDxView(k, false);
  EXPECT_DOUBLE_EQ(k.map.range, 256);
}

}  // namespace
}  // namespace kivo
