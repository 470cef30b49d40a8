// Alt-G grid-square reporting: the own records and the frames they give, the
// locator decoded back by the station's own grid decoder; G on the map; the
// help menu prompt.
#include <gtest/gtest.h>

#include <cmath>

#include "base/kivo.h"
#include "base/text.h"
#include "map/plot_fixture.h"
#include "map/projection.h"
#include "reception/position_decoding.h"
#include "stations/lists.h"
#include "support/console_station.h"
#include "tnc/scheduler.h"
#include "base/position_text.h"

namespace kivo {
namespace {

using test::ConsoleStation;

// Degrees of a "/DDMM.mmN/DDDMM.mmW" position string; blanks end a number.
void positionDegrees(const std::string& p, double& lat, double& lon) {
  lat = val(mid(p, 2, 2)) + val(mid(p, 4, 5)) / 60;
  lon = val(mid(p, 11, 3)) + val(mid(p, 14, 5)) / 60;
}

struct GridStation : ConsoleStation {
  GridStation() {
    kivo->lists.pList[0] =
        test::stationRecord("KV0DMO", "211200", 'z', "211200", "3900.00N/07600.00W", '-', "000/000", "Home");
    kivo->lists.latest[0] = padTo("KV0DMO    211200 z211200/KIVO demo station", 120);
  }
};

TEST(GridReport, AltGPutsTheLocatorInBothRecordsAndTheFrames) {
  for (bool cutover : {false, true}) {
    SCOPED_TRACE(cutover ? "after the cutover" : "before the cutover");
    GridStation st;
    Kivo& k = *st.kivo;
    k.tnc.afterCutover = cutover;
    const std::string lead = cutover ? "@" : "[";
    st.keysThenRun("{Alt-G}");
    ASSERT_TRUE(k.map.gridMode);
    EXPECT_FALSE(k.settings.beaconsOnly);
    EXPECT_EQ(k.core.screenName, "POSITS");
    EXPECT_EQ(st.textAt(2, 2, 25), "  POSIT VIA GRIDSQUARE  (");
    // 39 N 76 W is FM29aa.
    EXPECT_EQ(mid(ownBeaconRecord(k), 18, 8), lead + "FM29aa]");
    EXPECT_EQ(mid(ownStationRecord(k), 18, 8), lead + "FM29aa]");
    EXPECT_EQ(rtrim(mid(ownStationRecord(k), 45)), "KIVO demo station");
    EXPECT_EQ(ownStationRecord(k).size(), 80u);
    EXPECT_EQ(beaconFrame(k), lead + "FM29aa]KIVO demo station");
    EXPECT_EQ(positionFrame(k), lead + "FM29aa]KIVO demo station");

    // Another station decoding the frame finds the own square.
    std::string frame = "[" + mid(positionFrame(k), 2);
    GridPosition g = GridToPosition(k, frame, 0, padTo("KV0DMO", 10));
    ASSERT_FALSE(g.positionString.empty()) << frame;
    double lat, lon;
    positionDegrees(g.positionString, lat, lon);
    EXPECT_NEAR(lat, 39.0, 2.5 / 60);
    EXPECT_NEAR(lon, 76.0, 5.0 / 60);

    // Off again: the time stamps come back, and so does the beacon list.
    st.keysThenRun("{Alt-G}");
    EXPECT_FALSE(k.map.gridMode);
    EXPECT_TRUE(k.settings.beaconsOnly);
    EXPECT_EQ(mid(ownBeaconRecord(k), 18, 8), k.core.entryStamp + "/");
    EXPECT_EQ(mid(ownStationRecord(k), 18, 8), k.core.entryStamp + "/");
    EXPECT_EQ(beaconFrame(k), k.core.entryStamp + "/KIVO demo station");
    EXPECT_EQ(mid(positionFrame(k), 8, 19), "/3900.00N/07600.00W");
  }
}

TEST(GridReport, TheLocatorIsTheOwnStationsNotTheMapCentres) {
  GridStation st;
  Kivo& k = *st.kivo;
  // The map is centred 1 degree away, in FN20.
  ASSERT_NE(GridSquareOf(k.map.centerLat, k.map.centerLon).substr(0, 4), "FM29");
  st.keysThenRun("{Alt-G}");
  EXPECT_EQ(k.lists.hookedPosition, 0);
  EXPECT_NEAR(k.map.cursorLat, 39.0, 1e-9);
  EXPECT_NEAR(k.map.cursorLon, 76.0, 1e-9);
  EXPECT_EQ(mid(positionFrame(k), 1, 8), "[FM29aa]");
}

TEST(GotoTracked, GOnTheMapRedrawsItCentredOnTheStation) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  k.lists.pCount = 1;
  k.lists.pList[1] = test::stationRecord("N3MOB", "211200", '@', "211200", "4010.00N/07520.00W", '>');
  k.lists.trackedIndex = 1;
  const int redraws = k.map.slots[static_cast<size_t>(k.map.displayedSlot)].useCount;
  st.keysThenRun("G");
  EXPECT_NEAR(k.map.centerLat, 40 + 10.0 / 60, 1e-9);
  EXPECT_NEAR(k.map.centerLon, 75 + 20.0 / 60, 1e-9);
  // Redrawn there: the slot was drawn again and the station sits at the
  // screen centre, under the cursor.
  EXPECT_EQ(k.map.slots[static_cast<size_t>(k.map.displayedSlot)].useCount, redraws + 1);
  EXPECT_NEAR(ScreenX(k, k.map.centerLon), 320, 1e-9);
  EXPECT_NEAR(k.map.cursorX, 320, 0.5);
  EXPECT_NEAR(k.map.cursorY, k.core.verticalCenter, 0.5);
  EXPECT_EQ(k.core.screenName, "MAP");
  st.snapshot("goto_tracked_redrawn");
}

TEST(HelpMenu, ThePromptAndItsCueFitTheRow) {
  ConsoleStation st;
  std::string row;
  st.probe.atPause = [&] { row = st.row(25); };
  st.press("?");
  st.pause();
  st.press("{Esc}");
  st.run();
  const std::string shown = rtrim(row);
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "? _");
  EXPECT_EQ(left(shown, 6), " HELP:");
  // Every letter of the menu is still named.
  for (const char* word : {"Allkeys", "Digipaths", "Hooking", "Info", "Map", "Notes", "Onscreen", "Symbols"})
    EXPECT_NE(shown.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace kivo
