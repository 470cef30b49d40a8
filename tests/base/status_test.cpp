/*
 * Tests the status displays by setting switches and due times, drawing, and reading text and
 * pixels back from the screen. The box on row 1 counts down to the next transmissions, shows the
 * time and carries mode notices; row 23 shows settings and row 24 one label per switch. Due times
 * are set relative to the station's current time, so the counts are known in advance. Drawing the
 * settings line also draws the status line below it. Where several modes share one place on the
 * screen, the cases fix which of them is shown.
 */
#include "base/status.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "support/station.h"
#include "tnc/scheduler.h"

namespace kivo {
namespace {

using test::TestStation;

TEST(FormatCountdown, TwoCharactersForEveryRange) {
  // Below 99 the seconds are shown as they are; from 99 on it is whole minutes, rounded down but
  // at least 1, so 150 gives 2m and 599 gives 9m. From 600 on it is >9. A time already past loses
  // its sign and keeps its first two digits: -123 gives 12.
  struct Case {
    double s;
    const char* text;
  } cases[] = {
      {0, "0"},   {5, "5"},    {42, "42"},  {98, "98"},  {-7, "7"},   {-45, "45"},  {-123, "12"},
      {99, "1m"}, {150, "2m"}, {599, "9m"}, {600, ">9"}, {700, ">9"}, {1e12, ">9"}, {-1e12, "10"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatCountdown(c.s), c.text) << c.s;
}

struct StatusFixture : ::testing::Test {
  TestStation st;
  // A reference into st, so st must stay declared above it: members are built in the order they
  // are declared.
  Kivo& k = *st.kivo;
  void SetUp() override {
    k.settings.tncEnabled = true;
    k.core.now = st.clock->now();
    // Day 21, 12:34. The box drops the day and shows 1234.
    k.core.dtg = "211234";
  }
  void dueIn(double beacon, double position) {
    k.schedule.nextBeaconTime = k.core.now + beacon;
    k.schedule.nextPositionTime = k.core.now + position;
  }
  // A pixel of the box frame, in column 51 of the first text row, just left of the time. Its
  // colour tells whether transmitting is on (12) or off (13).
  int boxColour() const { return st.dev.screen.point(404, 7); }
};

TEST_F(StatusFixture, TheBoxCountsDownToEachTransmission) {
  struct Case {
    double beacon, position;
    const char* shown;
  } cases[] = {
      {45, 30, "B45 P30        "},
      {150, 5, "B2m P5         "},
      {700, -7, "B>9 P7         "},
  };
  for (const auto& c : cases) {
    // Half a second is added away from zero, so that the count does not sit on the edge of a whole
    // number: 45.5 shows as 45 and -7.5 as 7.
    dueIn(c.beacon + 0.5, c.position + (c.position < 0 ? -0.5 : 0.5));
    drawStatusBox(k);
    EXPECT_EQ(st.textAt(1, 60, 6), " ToGo:");
    EXPECT_EQ(st.textAt(1, 66, 15), c.shown) << c.beacon;
    EXPECT_EQ(st.textAt(1, 52, 8), "At 1234z");
    EXPECT_EQ(boxColour(), 12);
  }
}

TEST_F(StatusFixture, ObjectsMessagesAndTransmittingOff) {
  dueIn(45, 30);
  k.schedule.objectsPresent = true;
  k.schedule.nextObjectWake = k.core.now + 14.2;
  k.messages.messagesPending = true;  // but there are no outgoing messages
  k.messages.nextMessageWake = k.core.now + 20;
  k.settings.txEnabled = false;
  k.settings.utcOffset = -5;
  drawStatusBox(k);
  // " OFF!" takes the place of " ToGo:" while the counts go on. The object count 14.2 shows as
  // O14, and no message count appears.
  EXPECT_EQ(st.textAt(1, 60, 21), " OFF! B45 P30 O14    ");
  // The z after the time is shown for an offset of 0 only; here a blank takes its place.
  EXPECT_EQ(st.textAt(1, 52, 8), "At 1234 ");
  EXPECT_EQ(boxColour(), 13);
}

TEST_F(StatusFixture, WithoutATncOnlyTheClockIsShown) {
  k.settings.tncEnabled = false;
  dueIn(45, 30);
  drawStatusBox(k);
  EXPECT_EQ(st.textAt(1, 60, 21), std::string(21, ' '));
  EXPECT_EQ(st.textAt(1, 52, 8), "At 1234z");
}

TEST_F(StatusFixture, ModeNotices) {
  dueIn(45, 30);
  k.settings.dxClusterMode = true;
  drawStatusBox(k);
  EXPECT_EQ(st.textAt(1, 18, 25), " DX CLUSTER MODE  IS ON  ");
  TestStation bulletin;
  bulletin.kivo->messages.newBulletin = true;
  // Tracking is on as well, so this also shows that the bulletin notice wins over the tracking
  // notice.
  bulletin.kivo->lists.trackedIndex = 3;
  drawStatusBox(*bulletin.kivo);
  EXPECT_EQ(bulletin.textAt(1, 18, 25), " NEW BULLETIN! CK B-PAGE ");
  ASSERT_EQ(bulletin.speaker->tones.size(), 3u);
  EXPECT_EQ(bulletin.speaker->tones[0].frequency, 200);
  EXPECT_EQ(bulletin.speaker->tones[1].frequency, 700);
  EXPECT_EQ(bulletin.speaker->tones[2].frequency, 1500);
  EXPECT_EQ(bulletin.speaker->tones[2].ticks, 3);
  TestStation tracked;
  tracked.kivo->lists.trackedIndex = 3;
  drawStatusBox(*tracked.kivo);
  EXPECT_EQ(tracked.textAt(1, 23, 23), " AUTO-TRACK MODE IS ON ");
  TestStation other;
  other.dev.screen.locate(1, 18);
  // Covers the notice area with x first, so that the blanks below prove it was wiped and not just
  // never written.
  other.dev.screen.print(std::string(31, 'x'), false);
  other.kivo->settings.streetsOutput = true;
  drawStatusBox(*other.kivo);
  EXPECT_EQ(other.textAt(1, 18, 31), std::string(31, ' '));
}

TEST_F(StatusFixture, TheStatusLineHasOneLabelPerSwitch) {
  drawStatusLine(k);
  // For most labels capitals mean on and small letters off: here cw is the one switch that is off.
  EXPECT_EQ(st.row(24), "     | TNC | XMT | UP | DR | LOG | FLTR | BCNS | cw | VHF | RELAY               ");

  // The first six rows share one place, and five of them turn on two modes to show which wins:
  // each mode hides the one in the row before, up to STRTS, which hides GPS. In the last row the
  // path starts in column 61 and is cut after 20 characters, at column 80, so WIDE3-3 loses its
  // end.
  struct Case {
    std::function<void(Settings&)> set;
    int col;
    const char* text;
  } cases[] = {
      {[](Settings& s) { s.wxAttached = true; }, 6, "| WX  "},
      {[](Settings& s) { s.wxAttached = true, s.dfAttached = -1; }, 6, "| DF  "},
      {[](Settings& s) { s.dfAttached = 99, s.spmMode = true; }, 6, "| SPM "},
      {[](Settings& s) { s.spmMode = true, s.hspMode = true; }, 6, "| HSP "},
      {[](Settings& s) { s.hspMode = true, s.gpsAttached = true; }, 6, "| GPS "},
      {[](Settings& s) { s.gpsAttached = true, s.streetsOutput = true; }, 6, "|STRTS"},
      {[](Settings& s) { s.tncEnabled = false; }, 12, "| xmt "},
      {[](Settings& s) { s.uplinksEnabled = false, s.drEnabled = false, s.logEnabled = false; }, 18,
       "| up | dr | log "},
      {[](Settings& s) { s.filterOff = true; }, 34, "|filter"},
      {[](Settings& s) { s.beaconsOnly = false; }, 41, "| othr "},
      {[](Settings& s) { s.dxClusterMode = true; }, 41, "| *DX* "},
      {[](Settings& s) { s.cwIdEnabled = true, s.hfBand = true; }, 48, "| CW | HF  "},
      {[](Settings& s) { s.unprotoPath = "RELAY,WIDE,GATE,WIDE3-3"; }, 59, "| RELAY,WIDE,GATE,WIDE"},
  };
  for (const auto& c : cases) {
    TestStation one;
    one.kivo->settings.tncEnabled = true;
    c.set(one.kivo->settings);
    drawStatusLine(*one.kivo);
    EXPECT_EQ(one.textAt(24, c.col, int(std::string(c.text).size())), c.text);
    EXPECT_EQ(rtrim(one.row(25)), "");  // nothing spills onto the next row
  }
}

// Drawing changes no setting: without a TNC the transmit switch shows off
// (the configuration code turns it off, TransmitSwitch.StaysOffWithoutATnc).
TEST_F(StatusFixture, WithoutATncTransmittingShowsOff) {
  k.settings.tncEnabled = false;
  k.settings.txEnabled = true;
  const Settings before = k.settings;
  drawStatusLine(k);
  EXPECT_EQ(st.textAt(24, 12, 6), "| xmt ");
  EXPECT_EQ(k.settings.txEnabled, before.txEnabled);
}

TEST_F(StatusFixture, TheSettingsLine) {
  drawSettingsLine(k);
  EXPECT_EQ(rtrim(st.row(23)), " BEEPS-ON  | dgps-off | ScreenSaver-off | POSrate = 30/ 600  | MYAlias=RELAY");
  EXPECT_EQ(st.textAt(24, 1, 11), "     | TNC ");  // the status line follows
  k.settings.quiet = true;
  k.settings.dgpsEnabled = true;
  k.settings.screenSaverEnabled = true;
  k.settings.sensorPeriod = 5;
  k.settings.sensorTxPeriod = 12.5;
  k.tnc.myAlias = "WIDE";
  drawSettingsLine(k);
  // Quiet is the opposite of beeps, so setting it gives beeps-off in small letters, while the
  // other two switches go to capitals. The rates are printed as they stand, 12.5 with its
  // fraction.
  EXPECT_EQ(rtrim(st.row(23)), " beeps-off | DGPS-ON  | SCREENSAVER-ON  | POSrate = 5/ 12.5  | MYAlias=WIDE");
}

TEST_F(StatusFixture, TheAreasAsTheOperatorSeesThem) {
  dueIn(150, 12);
  drawStatusBox(k);
  drawSettingsLine(k);
  std::string png = st.snapshot("status_areas");
  EXPECT_TRUE(std::filesystem::exists(png));
  // Each area carries its frame: row 1 box, the rows 23 and 24 boxes.
  const Screen& s = st.dev.screen;
  EXPECT_EQ(s.point(639, 5), 12);
  // Text rows are 14 pixels high, so 22 * 14 + 5 = 313 lies in row 23 and 23 * 14 + 5 = 327 in row
  // 24.
  EXPECT_EQ(s.point(0, 22 * 14 + 5), 14);
  EXPECT_EQ(s.point(0, 23 * 14 + 5), 14);
}

}  // namespace
}  // namespace kivo
