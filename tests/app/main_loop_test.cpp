// The whole station from start-up through its main loop, on the virtual
// clock: the TNC set-up, the start-up queries, single-port DTR toggling,
// a serial overrun and midnight.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../map/map_fixture.h"
#include "app/config.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

// Read as binary so that the line ends reach the station unchanged. If the file cannot be opened
// the result is empty, and StartedStation then writes no configuration at all.
std::string demoConfig() {
  std::ifstream in(std::string(KIVO_TEST_SOURCE_DIR) + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A station directory with a small map and the demo configuration.
struct StartedStation : TestStation {
  // An empty config stands for a station without a configuration file. The files are written here
  // because startUp, called later by the test, looks for them.
  explicit StartedStation(const std::string& start = "2026-12-21 12:00:00", const std::string& config = demoConfig())
      : TestStation(start) {
    dir.write("MAPLIST.kvo", test::mapListText(39, 76.5, 64, {"TEST.MAP,39,76.5,900"}));
    dir.write("MAPS/TEST.MAP", test::mapFileText(39, 76.5, 60, {{2, 10, 10, 50, 50}}));
    if (!config.empty()) dir.write("CFIG506.KVO", config);
  }
  // Runs the main loop for `seconds` of station time.
  void runFor(double seconds) {
    double start = clock->now();
    while (true) {
      double t = clock->now();
      // The clock counts seconds since midnight and starts again at 0. From 86380 (23:59:40) to 5
      // the elapsed time is 5 + 86400 - 86380 = 25. This holds for spans shorter than a day.
      double elapsed = t >= start ? t - start : t + 86400 - start;
      if (elapsed >= seconds) break;
      // A failed ASSERT leaves only this function, so the calling test goes on with its own
      // checks.
      ASSERT_TRUE(mainLoopStep(*kivo));
    }
  }
  size_t count(const std::string& text) const {
    size_t n = 0;
    // Moves on by one character after each match, so overlapping matches are counted too.
    for (size_t at = com1->written.find(text); at != std::string::npos; at = com1->written.find(text, at + 1)) ++n;
    return n;
  }
};

TEST(StartUp, SetsUpTheTncAndWritesTheOnLineNotice) {
  StartedStation st;
  ASSERT_TRUE(startUp(*st.kivo));
  Kivo& k = *st.kivo;
  EXPECT_EQ(st.com1->params.portName, "COM1");
  EXPECT_EQ(st.com1->params.baud, 9600);
  EXPECT_EQ(st.com1->bufferSize, 2048u);
  // The literal is split because E is a hex digit: written in one piece, the escape would take it
  // in as part of the character code.
  EXPECT_EQ(st.com1->written.rfind("\x03"
                                   "EXP on\r",
                                   0),
            0u);
  EXPECT_NE(st.com1->written.find("MYCALL KV0DMO\r"), std::string::npos);
  EXPECT_NE(st.com1->written.find("UN APRS via RELAY,WIDE\r"), std::string::npos);
  EXPECT_EQ(k.tnc.myCall, "KV0DMO");
  EXPECT_EQ(rtrim(ownBeaconRecord(k)), "KV0DMO    211200 z211200/KIVO 5.06a on line.");
  EXPECT_EQ(k.core.queriesToSend, 2);
  // Noon is second 43200 of the day, so the first beacon is due about two seconds after the start.
  EXPECT_NEAR(k.schedule.nextBeaconTime, 43202, 2);
  EXPECT_EQ(k.core.currentFileName, "COMM");
  EXPECT_EQ(k.core.configFileName, "\\CFIG506.KVO");
  EXPECT_FALSE(k.core.newUser);
}

TEST(StartUp, TheSwitchChoosesTheConfigurationFileAndAMissingOneStartsTheDialogue) {
  StartedStation st("2026-12-21 12:00:00", "");
  st.kivo->core.commandLine = "/XYZ";
  // Typed ahead, because the dialogue for a new user reads its answer inside startUp.
  st.type("N3NEW{Enter}");
  ASSERT_TRUE(startUp(*st.kivo));
  EXPECT_EQ(st.kivo->core.configFileName, "\\CFIG506.XYZ");
  EXPECT_TRUE(st.kivo->core.newUser);
  EXPECT_EQ(rtrim(left(ownStationRecord(*st.kivo), 9)), "N3NEW");
}

TEST(MainLoop, TheFirstTwoPassesEachSendOneQuery) {
  StartedStation st;
  ASSERT_TRUE(startUp(*st.kivo));
  // Drops the set-up traffic, so the counts below cover the main loop alone.
  st.com1->written.clear();
  st.runFor(4);
  EXPECT_EQ(st.count("?APRS?\r"), 1u);
  st.runFor(30);
  EXPECT_EQ(st.count("?APRS?\r"), 2u);
  EXPECT_EQ(st.kivo->core.queriesToSend, 0);

  StartedStation quiet;
  quiet.kivo->settings.txEnabled = false;
  ASSERT_TRUE(startUp(*quiet.kivo));
  // Set on both sides of startUp, which reads the configuration in between, so transmitting is off
  // whatever value that leaves.
  quiet.kivo->settings.txEnabled = false;
  quiet.runFor(20);
  EXPECT_EQ(quiet.count("?APRS?\r"), 0u);
}

TEST(MainLoop, TheFirstBeaconAndPositionGoOutWithinTheFirstPasses) {
  StartedStation st;
  ASSERT_TRUE(startUp(*st.kivo));
  st.com1->written.clear();
  st.runFor(8);
  EXPECT_NE(st.com1->written.find("KIVO 5.06a on line.\r"), std::string::npos);
  EXPECT_NE(st.com1->written.find("3858.50N/07629.50W-"), std::string::npos);
}

TEST(MainLoop, SinglePortModeDropsDtrOncePerPeriodAndRaisesItWithinTwoSeconds) {
  StartedStation st;
  ASSERT_TRUE(startUp(*st.kivo));
  Kivo& k = *st.kivo;
  k.settings.hspMode = true;
  k.settings.sensorPeriod = 30;
  struct Change {
    double at;
    int value;
  };
  std::vector<Change> changes;
  double start = st.clock->now();
  while (st.clock->now() - start < 100) {
    // Only writes made during this step are added. They get the time after the step, so a recorded
    // time can be late by up to one step, which the tolerances below allow for.
    size_t before = st.com1->modemControlWrites.size();
    ASSERT_TRUE(mainLoopStep(k));
    for (size_t i = before; i < st.com1->modemControlWrites.size(); ++i)
      changes.push_back({st.clock->now() - start, st.com1->modemControlWrites[i]});
  }
  // A cycle is 30 seconds raised plus 2 seconds low, so 100 seconds hold three of them, with two
  // changes each.
  ASSERT_GE(changes.size(), 6u);
  // Even entries are drops and odd ones raises. A last drop without its raise is left out by the
  // loop's limit.
  for (size_t i = 0; i + 1 < changes.size(); i += 2) {
    EXPECT_EQ(changes[i].value & mcrDtr, 0) << i;  // dropped
    EXPECT_EQ(changes[i + 1].value & 3, 3) << i;   // raised with RTS
    double low = changes[i + 1].at - changes[i].at;
    EXPECT_GT(low, 2.0);
    EXPECT_LT(low, 2.2);
    if (i >= 2) {
      EXPECT_NEAR(changes[i].at - changes[i - 1].at, 30, 0.2);  // a period after raising
    }
  }
  EXPECT_EQ(st.textAt(1, 60, 21), " Toggling for NMEA...");
}

TEST(MainLoop, AnOverrunShowsItsNoticeAndTheStationGoesOn) {
  StartedStation st;
  ASSERT_TRUE(startUp(*st.kivo));
  Kivo& k = *st.kivo;
  std::string burst;
  for (int i = 0; burst.size() < 3000; ++i)
    burst += "W3AB" + std::to_string(i % 10) + ">APRS:!3900.00N/07630.00W-station " + std::to_string(i) + "\r\n";
  st.com1->receive(burst);  // more than the 2048-byte buffer holds
  ASSERT_TRUE(mainLoopStep(k));
  EXPECT_EQ(st.textAt(1, 60, 21), " Comm-buffer-overflow");
  EXPECT_GT(k.lists.latestCount, 0);
  // The line the overrun cut short ends with the next line end; the one
  // after it is whole.
  st.com1->receive("\r\nN3OK>APRS:!3901.00N/07631.00W-after the burst\r\n");
  st.runFor(1);
  // Records hold the station name padded to ten columns, so the lookup needs the blanks as well.
  EXPECT_GE(LookupLatest(k, "N3OK      "), 1);
}

TEST(MainLoop, HousekeepingKeepsItsPaceAcrossMidnight) {
  StartedStation st("2026-12-21 23:59:40");
  ASSERT_TRUE(startUp(*st.kivo));
  Kivo& k = *st.kivo;
  st.runFor(25);  // now about 5 s past midnight
  // Would be about 86405 if the time did not start again at midnight.
  EXPECT_LT(k.core.now, 60);
  // The last pass before midnight was near 86400, so the pace must allow for the wrap; a plain
  // difference would hold back the next pass for almost a day.
  EXPECT_LT(k.core.lastHousekeeping, 10);  // a pass ran right after midnight
  // The day of the month followed by hours and minutes: the 21st at 23:59 has become the 22nd at
  // 00:00.
  EXPECT_EQ(k.core.dtg, "220000");
}

}  // namespace
}  // namespace kivo
