/*
 * Checks the program's time keeping, mostly without real waiting: day numbers and dates are
 * converted both ways, and a virtual clock is set to a known moment and moved by hand, so its
 * readings can be compared exactly. Setting the time or date shifts the program's own clock and
 * leaves the machine's alone, which the system clock test confirms with a second clock. The silent
 * speaker is tested here because its tones spend time on the same clock. The shell tests at the
 * end stand apart: they cover the refusal without a terminal and the environment handed on.
 */
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/speaker.h"

namespace kivo {
namespace {

// Day 0 is 1 January 1970 and earlier days are negative. 1900 and 2000 are both in the range
// walked, so the century rule is covered: 1900 has no 29 February, 2000 has one.
TEST(CivilDays, KnownDatesAndRoundTrip) {
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(daysFromCivil(2026, 12, 21), 20808);
  // Every day from 1899 to 2101 maps back to itself, one day after the other.
  int py = 0, pm = 0, pd = 0;
  // Starts from the day before the range, 31 December 1898, so that the first pass of the loop
  // already has a date to compare with.
  civilFromDays(daysFromCivil(1899, 1, 1) - 1, py, pm, pd);
  EXPECT_EQ(py * 10000 + pm * 100 + pd, 18981231);
  for (int64_t day = daysFromCivil(1899, 1, 1); day <= daysFromCivil(2101, 12, 31); ++day) {
    int y, m, d;
    civilFromDays(day, y, m, d);
    ASSERT_TRUE(validDate(y, m, d)) << day;
    ASSERT_EQ(daysFromCivil(y, m, d), day);
    // Year, month and day packed into one number, as in 20261221, sort in calendar order, so a
    // date that repeats or runs backwards fails here.
    ASSERT_GT(y * 10000 + m * 100 + d, py * 10000 + pm * 100 + pd);
    py = y, pm = m, pd = d;
  }
  EXPECT_TRUE(validDate(2024, 2, 29));
  EXPECT_FALSE(validDate(2025, 2, 29));
  EXPECT_FALSE(validDate(1900, 2, 29));
  EXPECT_TRUE(validDate(2000, 2, 29));
  EXPECT_FALSE(validDate(2026, 4, 31));
  EXPECT_FALSE(validDate(2026, 13, 1));
  EXPECT_FALSE(validDate(2026, 0, 1));
}

// The layout is fixed and the whole text must match: a trailing space, a point without digits, a
// two-digit year or a missing seconds field is refused. So are texts of the right shape that name
// no real moment, such as 29 February 2025 or hour 24. A fraction of a second is allowed.
TEST(VirtualClockParse, GoodAndBadTexts) {
  struct Case {
    const char* text;
    bool ok;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
  } cases[] = {
      {"2026-12-21 12:00:00", true, 2026, 12, 21, 12, 0, 0},
      {"1999-12-31 23:59:59", true, 1999, 12, 31, 23, 59, 59},
      {"2024-02-29 00:00:00", true, 2024, 2, 29, 0, 0, 0},
      {"2026-01-02 03:04:05.25", true, 2026, 1, 2, 3, 4, 5.25},
      {"2025-02-29 00:00:00", false},
      {"2026-13-01 00:00:00", false},
      {"2026-00-10 00:00:00", false},
      {"2026-04-31 00:00:00", false},
      {"2026-12-21 24:00:00", false},
      {"2026-12-21 12:60:00", false},
      {"2026-12-21 12:00:60", false},
      {"2026-12-21", false},
      {"2026-12-21 12:00", false},
      {"2026/12/21 12:00:00", false},
      {"2026-12-21 12:00:00 ", false},
      {"2026-12-21 12:00:00.", false},
      {"2026-12-21 12:00:0x", false},
      {"26-12-21 12:00:00", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // No good text yields -1, so a field still at -1 was not written.
    int y = -1, mo = -1, d = -1, h = -1, mi = -1;
    double s = -1;
    EXPECT_EQ(VirtualClock::parse(c.text, y, mo, d, h, mi, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(y, c.y) << c.text;
      EXPECT_EQ(mo, c.mo) << c.text;
      EXPECT_EQ(d, c.d) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
      EXPECT_EQ(mi, c.mi) << c.text;
      EXPECT_DOUBLE_EQ(s, c.s) << c.text;
    } else {
      EXPECT_EQ(y, -1) << "fields left alone on bad text: " << c.text;
    }
  }
}

// Each case starts 1.5 seconds before midnight, at 86400 - 1.5 = 86398.5, and lands exactly on it.
// The time must then read 0 on the new day, not 86400 on the old one. The dates cover the ends of
// a month and a year, and February with and without a leap day.
TEST(VirtualClock, MidnightMovesDateAndDropsNowToZero) {
  struct Case {
    int y, m, d;
    const char* before;
    const char* after;
  } cases[] = {
      {2026, 12, 21, "12-21-2026", "12-22-2026"}, {2026, 4, 30, "04-30-2026", "05-01-2026"},
      {2026, 12, 31, "12-31-2026", "01-01-2027"}, {2024, 2, 28, "02-28-2024", "02-29-2024"},
      {2024, 2, 29, "02-29-2024", "03-01-2024"},  {2025, 2, 28, "02-28-2025", "03-01-2025"},
      {1999, 12, 31, "12-31-1999", "01-01-2000"},
  };
  for (const Case& c : cases) {
    VirtualClock clock(c.y, c.m, c.d, 23, 59, 58.5);
    EXPECT_DOUBLE_EQ(clock.now(), 86398.5) << c.before;
    EXPECT_EQ(clock.dateText(), c.before);
    // On a virtual clock sleep() returns with the time moved on, just as advance() does.
    clock.sleep(1.5);
    EXPECT_DOUBLE_EQ(clock.now(), 0.0) << c.before;
    EXPECT_EQ(clock.dateText(), c.after);
    EXPECT_EQ(clock.timeText(), "00:00:00");
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(clock.now(), 0.25);
  }
}

TEST(VirtualClock, AdvanceIgnoresNegativeAndNonFinite) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  clock.advance(-5);
  clock.sleep(-1);
  // A NaN or an infinity added to the time would spoil all later readings, so such steps must
  // leave it at noon, 12 * 3600 = 43200.
  clock.advance(std::nan(""));
  clock.advance(INFINITY);
  EXPECT_DOUBLE_EQ(clock.now(), 43200.0);
  clock.sleep(0.001);
  EXPECT_DOUBLE_EQ(clock.now(), 43200.001);
  EXPECT_TRUE(clock.isVirtual());
}

// Rounding up carries into minutes and hours: 10:59:59.5 shows as 11:00:00. Just below the half,
// 0.499999 still shows the second it is in.
TEST(ClockTimeText, HundredthsOfFiftyOrMoreRoundUp) {
  struct Case {
    int h, mi;
    double s;
    const char* text;
  } cases[] = {
      {0, 0, 0, "00:00:00"},
      {10, 0, 0.49, "10:00:00"},
      {10, 0, 0.499999, "10:00:00"},
      {10, 0, 0.5, "10:00:01"},
      {10, 0, 0.99, "10:00:01"},
      {10, 0, 59.5, "10:01:00"},
      {10, 59, 59.5, "11:00:00"},
      {9, 59, 59.99, "10:00:00"},
      {23, 59, 59.49, "23:59:59"},
      // The last half second stays on the old day's last second, as the
      // date text still shows the old day.
      {23, 59, 59.5, "23:59:59"},
      {23, 59, 59.99, "23:59:59"},
  };
  for (const Case& c : cases) {
    VirtualClock clock(2026, 12, 21, c.h, c.mi, c.s);
    EXPECT_EQ(clock.timeText(), c.text) << c.h << ":" << c.mi << ":" << c.s;
    EXPECT_EQ(clock.dateText(), "12-21-2026");
  }
}

TEST(ClockOffset, SetTimeOfDayMovesOnlyTheProgramClock) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  const int64_t before = clock.localMicros();
  ASSERT_TRUE(clock.setTimeOfDay(3600.5));
  EXPECT_DOUBLE_EQ(clock.now(), 3600.5);
  EXPECT_EQ(clock.dateText(), "12-21-2026");
  // The half second of 3600.5 rounds up in the text, while now() keeps it.
  EXPECT_EQ(clock.timeText(), "01:00:01");
  // localMicros() includes the offset: going from 43200 s to 3600.5 s moves it by -39599.5 s, in
  // microseconds.
  EXPECT_EQ(clock.localMicros() - before, int64_t(3600.5e6) - int64_t(43200e6));
  // The offset stays while the clock runs on.
  clock.advance(10);
  EXPECT_DOUBLE_EQ(clock.now(), 3610.5);
  // Later in the day too, and the date stays.
  ASSERT_TRUE(clock.setTimeOfDay(86399));
  EXPECT_EQ(clock.dateText(), "12-21-2026");
  clock.advance(1);
  EXPECT_EQ(clock.dateText(), "12-22-2026");
  EXPECT_DOUBLE_EQ(clock.now(), 0.0);

  // A time of day runs from 0 to just under 86400. A refused value must leave the clock where it
  // was, here at midnight.
  for (double bad : {-1.0, 86400.0, 1e12, double(NAN), double(INFINITY)}) {
    EXPECT_FALSE(clock.setTimeOfDay(bad)) << bad;
    EXPECT_DOUBLE_EQ(clock.now(), 0.0) << bad;
  }
}

TEST(ClockOffset, SetDateKeepsTimeOfDay) {
  VirtualClock clock(2026, 12, 21, 12, 30, 0);
  ASSERT_TRUE(clock.setDate(2027, 2, 28));
  EXPECT_EQ(clock.dateText(), "02-28-2027");
  // 12:30 is 12.5 * 3600 = 45000 seconds, the same as before the date was changed.
  EXPECT_DOUBLE_EQ(clock.now(), 45000.0);
  EXPECT_FALSE(clock.setDate(2027, 2, 29));
  EXPECT_FALSE(clock.setDate(2027, 0, 1));
  EXPECT_FALSE(clock.setDate(0, 1, 1));
  // None of the three refused dates has replaced the one set before them.
  EXPECT_EQ(clock.dateText(), "02-28-2027");
}

TEST(SystemClock, ReadsLocalTimeAndKeepsItsOffset) {
  SystemClock clock;
  EXPECT_FALSE(clock.isVirtual());
  time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  const double expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // In the last ten seconds of the day midnight could fall between the two readings, and time and
  // date would then differ for no fault of the clock.
  if (expected > 86390) GTEST_SKIP() << "too close to midnight to compare";
  // A loose window: this checks the local-time conversion, not speed.
  EXPECT_NEAR(clock.now(), expected, 3.0);
  char date[16];
  strftime(date, sizeof date, "%m-%d-%Y", &local);
  EXPECT_EQ(clock.dateText(), date);

  ASSERT_TRUE(clock.setTimeOfDay(100));
  EXPECT_NEAR(clock.now(), 100, 3.0);
  EXPECT_EQ(clock.dateText(), date);
  // The machine's clock is untouched.
  SystemClock other;
  // The offset belongs to the one clock object: a second one still reads the machine's time,
  // although the first was set to 100 seconds after midnight.
  EXPECT_NEAR(other.now(), expected, 3.0);
}

// The silent speaker keeps Morse and alarm timing on the station clock.
TEST(SilentSpeaker, TakesToneTimeUnlessInBackground) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  SilentSpeaker speaker(clock);
  // Tone lengths are in ticks of 18.2 to the second, so 18.2 ticks take one second of clock time
  // and the beep below takes a quarter.
  speaker.tone(800, 18.2);
  EXPECT_NEAR(clock.now(), 43201.0, 1e-6);
  speaker.beep();
  EXPECT_NEAR(clock.now(), 43201.25, 1e-6);
  // A negative or NaN length takes no time at all.
  speaker.tone(800, -3);
  speaker.tone(800, NAN);
  EXPECT_NEAR(clock.now(), 43201.25, 1e-6);
  // In the background tones and beeps no longer hold up the caller, so the clock stands still even
  // for 100 ticks.
  speaker.setBackground(true);
  speaker.tone(800, 100);
  speaker.beep();
  EXPECT_NEAR(clock.now(), 43201.25, 1e-6);
}

TEST(TerminalShell, RefusesWithoutATerminal) {
  // With a terminal the call would start an interactive shell and the test run would hang on it.
  if (isatty(STDIN_FILENO)) GTEST_SKIP() << "stdin is a terminal; a real shell would start";
  TerminalShell shell;
  std::string notice;
  EXPECT_FALSE(shell.run(notice));
  EXPECT_EQ(notice, "No terminal to run a shell in");
}

// The shell an operator starts must not find the APRS-IS passcode in its
// environment (nor pass it on to whatever it runs).
TEST(TerminalShell, TheShellDoesNotInheritThePasscode) {
  // Laid out like a process environment, ended by a null pointer. Two names merely contain the
  // passcode variable's name, one with a suffix and one with a prefix; both must be kept, so the
  // match has to be on the full name up to the "=".
  const char* entries[] = {"HOME=/home/op", "KIVO_APRSIS_PASSCODE=12345", "KIVO_APRSIS_PASSCODE_NOTE=x",
                           "PATH=/usr/bin", "XKIVO_APRSIS_PASSCODE=1",    nullptr};
  const std::vector<std::string> kept = shellEnvironment(const_cast<char* const*>(entries));
  EXPECT_EQ(kept, (std::vector<std::string>{"HOME=/home/op", "KIVO_APRSIS_PASSCODE_NOTE=x", "PATH=/usr/bin",
                                            "XKIVO_APRSIS_PASSCODE=1"}));
  // A null environment gives an empty list.
  EXPECT_TRUE(shellEnvironment(nullptr).empty());
}

}  // namespace
}  // namespace kivo
