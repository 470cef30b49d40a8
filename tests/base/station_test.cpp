/*
 * Tests the station services that the rest of the program leans on: the error trap, the
 * housekeeping pass and the clock. The trap turns an error code into a notice at the right of row
 * 1, perhaps two tones, and an action for the caller to carry out. Housekeeping feeds it when a
 * port reports trouble. The clock tests run on simulated time, which the tests or the waiting code
 * move forward, so midnight can be crossed without real delay.
 */
#include "app/station.h"

#include <gtest/gtest.h>

#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/text.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

TEST(ErrorTrap, ShowsEachNoticeAndTellsTheCallerWhatToDo) {
  struct Case {
    int code;
    std::string notice;
    TrapAction action;
    bool tones;
  } cases[] = {
      {57, "  I/O-glitch-", TrapAction::Retry, false},
      {69, " Comm-buffer-overflow", TrapAction::Retry, false},
      {53, "MAPLIST.kvo-NotFound", TrapAction::Continue, true},
      {52, "MAPLIST.kvo-Bad#", TrapAction::Continue, true},
      {64, "MAPLIST.kvo-BadName", TrapAction::Continue, true},
      {62, "", TrapAction::Continue, true},
      {76, "ERROR! Check your KIVO SUBDIRECTORIES", TrapAction::Continue, true},
      {61, "MAPLIST.kvo-DiskFull", TrapAction::Continue, true},
      {70, "MAPLIST.kvo-NoAccess", TrapAction::Continue, true},
  };
  for (const auto& c : cases) {
    // A new station for each code, so that the error count is 1 and no earlier notice or tone is
    // left over.
    TestStation st;
    st.kivo->core.currentFileName = "MAPLIST.kvo";
    EXPECT_EQ(trapError(*st.kivo, c.code), c.action) << c.code;
    EXPECT_EQ(st.kivo->core.lastErrorCode, c.code);
    EXPECT_EQ(st.kivo->core.errorCount, 1);
    // The notice area is columns 60 to 80, so longer texts are cut at 21 characters: the one for
    // code 76 ends at "ERROR! Check your KIV".
    EXPECT_EQ(rtrim(st.dev.screen.textAt(1, 60, 21)), left(c.notice, 21)) << c.code;
    EXPECT_EQ(st.speaker->tones.size(), c.tones ? 2u : 0u) << c.code;
    if (c.tones) {
      EXPECT_EQ(st.speaker->tones[0].frequency, 800);
      EXPECT_EQ(st.speaker->tones[1].frequency, 400);
      EXPECT_EQ(st.speaker->tones[0].ticks, 3);
    }
  }
}

TEST(ErrorTrap, QuietStationsMakeNoSoundAndAGpsHidesTheOverflowNotice) {
  TestStation st;
  st.kivo->settings.quiet = true;
  st.kivo->settings.gpsAttached = true;
  st.kivo->core.currentFileName = "X";
  trapError(*st.kivo, 53);
  EXPECT_TRUE(st.speaker->tones.empty());
  TestStation st2;
  // The table above shows code 69 with its notice when no GPS is attached; here the same code must
  // leave the area blank.
  st2.kivo->settings.gpsAttached = true;
  trapError(*st2.kivo, 69);
  EXPECT_EQ(st2.dev.screen.textAt(1, 60, 21), std::string(21, ' '));
}

TEST(ErrorTrap, AnUnexpectedErrorShowsTheFatalPageAndStopsAfterReturn) {
  TestStation st;
  // Queued ahead of the call, because the trap waits for Enter on the fatal page before it
  // returns.
  st.type("x{Enter}");
  EXPECT_EQ(trapError(*st.kivo, 11), TrapAction::Fatal);
  EXPECT_EQ(st.kivo->core.fatalError, 11);
  EXPECT_TRUE(st.kivo->core.quitRequested);
  bool found = false;
  for (int r = 1; r <= 25; ++r)
    if (st.row(r).find("KIVO error number = 11.  Here are Variables:") != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

TEST(Housekeeping, ALinkThatWentDownIsShownWithoutWaitingForATransmission) {
  TestStation st;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0);
  // With transmitting off, no send can run into the dead link, so housekeeping has to find it by
  // itself.
  st.kivo->settings.txEnabled = false;
  housekeeping(*st.kivo);
  EXPECT_EQ(st.kivo->core.lastErrorCode, 0);
  st.com1->failWrite = true;  // the fake reports its link down meanwhile
  housekeeping(*st.kivo);
  EXPECT_EQ(st.kivo->core.lastErrorCode, 57);
  EXPECT_EQ(st.textAt(1, 60, 13), "  I/O-glitch-");
}

TEST(Clock, FieldsComeFromTheDateAndTimeTexts) {
  TestStation st("2026-03-07 09:05:59");
  st.clock->advance(0.6);
  updateClock(*st.kivo);
  const CoreState& c = st.kivo->core;
  EXPECT_EQ(c.dtg, "070906");  // 59.6 seconds round up to the next minute
  EXPECT_EQ(c.dtgPadded, "070906 ");
  EXPECT_EQ(c.entryStamp, "z070906");
  EXPECT_EQ(c.dayNow, 7);
  EXPECT_EQ(c.hourNow, 9);
  EXPECT_EQ(c.minuteNow, 6);
  st.kivo->settings.utcOffset = -5;
  updateClock(*st.kivo);
  // The stamp starts with z when the offset is 0 and with @ otherwise. The digits stay as the
  // clock gives them; the offset is not added.
  EXPECT_EQ(st.kivo->core.entryStamp, "@070906");
}

TEST(Clock, WaitsNeitherHangNorEndEarlyAtMidnight) {
  TestStation st("2026-12-21 23:59:59");
  st.clock->advance(0.5);
  // now() counts seconds from midnight, so this is 86399.5. It drops to 0 half a second into the
  // wait, and a plain "until t0 + 1" would never be reached. The wait begins again after midnight,
  // so it lasts about 1.5 seconds in all and ends near 1.0.
  double t0 = st.clock->now();
  waitSeconds(*st.kivo, 1.0);
  double after = st.clock->now();
  EXPECT_LT(after, t0);  // midnight passed
  // Half a second to midnight, then the wait starts again from 0.
  EXPECT_NEAR(after, 1.0, 0.06);

  TestStation day("2026-12-21 12:00:00");
  double d0 = day.clock->now();
  waitSeconds(*day.kivo, 0.3);
  EXPECT_NEAR(day.clock->now() - d0, 0.3, 0.01);
}

}  // namespace
}  // namespace kivo
