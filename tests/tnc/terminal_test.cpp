/*
 * Checks the TNC terminal and the sensor terminal: the bytes put on the port, what is drawn and
 * how the terminal ends. Keys and pauses are queued with press and pause before anything runs;
 * st.run() or a direct call of the terminal then works through them. The atPause hook reads the
 * screen while the terminal is still open, since leaving it changes the screen again. What was
 * sent is compared afterwards with the fixed opening and closing sequences.
 */
#include "tnc/terminal.h"

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;

const std::string opening = "\x03\r\nFLOW on\rBK off\rEcho ON\r";
// The literal is split after \x03 because a hex escape takes in every hex digit that follows, and
// the E of Echo is one.
const std::string closing =
    "\x03"
    "Echo OFF\rFLOW off\rMCON off\rD\rCONV\r";

TEST(Terminal, CommModePassesBytesBothWaysAndClosesTheTnc) {
  ConsoleStation st;
  // The TNC echoes what is typed and answers a carriage return.
  st.com1->farEnd = [](FakeSerialPort& p, std::string_view bytes) {
    // The far end compares whole writes, so it answers only while the terminal sends each typed
    // key as a write of its own.
    if (bytes == "h" || bytes == "i") p.receive(bytes);
    if (bytes == "\r") p.receive("\r\ncmd:");
  };
  std::string seen;
  st.probe.atPause = [&] {
    seen = st.row(1) + st.row(2) + st.row(3) + st.row(4);
    st.snapshot("terminal_tnc");
  };
  st.press("Oc");
  st.pause();  // the COMM question
  st.press("t");
  st.press("hi{Enter}");
  st.pause(3);
  st.press("{Esc}");
  st.run();
  const std::string& w = st.com1->written;
  ASSERT_EQ(w.rfind(opening, 0), 0u) << w;
  // Enter goes to the TNC as a bare CR, and nothing may stand between the typed text and the
  // closing sequence.
  EXPECT_EQ(w.substr(opening.size()), "hi\r" + closing);
  EXPECT_NE(seen.find("hi"), std::string::npos);
  EXPECT_NE(seen.find("cmd:"), std::string::npos);
  EXPECT_EQ(st.textAt(1, 1, 30), "KIVO HAS RESUMED PROCESSING...");
  EXPECT_EQ(st.textAt(23, 1, 26), "Enter next KIVO command...");
}

TEST(Terminal, TheWholeScreenIsWhiteOnBlueWhileItIsOpen) {
  ConsoleStation st;
  const Screen& screen = st.dev.screen;
  // Pixels of an empty area, of the banner row's ground and of a letter.
  auto seen = [&] {
    // Row 25 begins 24 * 14 = 336 pixels down, so y = 337 falls just inside the banner row.
    return std::vector<uint32_t>{screen.rgb(screen.point(600, 150)), screen.rgb(screen.point(636, 24 * 14 + 1)),
                                 screen.rgb(screen.foreground())};
  };
  std::vector<uint32_t> during;
  st.probe.atPause = [&] {
    during = seen();
    st.snapshot("terminal_colours");
  };
  st.press("Oc");
  st.pause();
  st.press("t");
  st.pause();
  st.press("{Esc}");
  st.run();
  EXPECT_EQ(during, (std::vector<uint32_t>{0x0000AA, 0x0000AA, 0xFFFFFF}));
  EXPECT_EQ(seen(), (std::vector<uint32_t>{0x000000, 0x000000, 0xFFFFFF}));
}

TEST(Terminal, TheCommQuestionAndTheTerminalBanner) {
  ConsoleStation st;
  std::vector<std::string> rows;
  st.probe.atPause = [&] { rows.push_back(st.row(25)); };
  st.press("OC");
  st.pause();
  st.press("{Enter}");  // no answer: the TNC terminal
  st.pause();
  st.press("{Esc}");
  st.run();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], padTo(" COMMunicate with GPS, WX, DF or TNC port ? _", 80));
  EXPECT_EQ(rows[1], padTo("**** POSITION monitoring is disabled.   To return to program, hit ESCAPE  ****", 80));
}

TEST(Terminal, AConnectNoticeHeadsTheTerminalAndSendsKAfterAPause) {
  ConsoleStation st;
  // With both times left at -1 the difference is 0, and with only K missing it is negative, so
  // either case fails the 0.2-second check. A missing Echo ON is caught by the search in the
  // written bytes instead.
  double sentEchoAt = -1, sentKAt = -1;
  st.com1->farEnd = [&](FakeSerialPort&, std::string_view bytes) {
    if (bytes == "Echo ON\r") sentEchoAt = st.clock->now();
    if (bytes == "K\r") sentKAt = st.clock->now();
  };
  std::string header;
  st.probe.atPause = [&] { header = st.row(1); };
  st.pause();
  st.press("{Esc}");
  tncTerminal(*st.kivo, "*** CONNECTED to W1AW-3");
  EXPECT_EQ(rtrim(header), "*** CONNECTED to W1AW-3");
  EXPECT_NE(st.com1->written.find("Echo ON\rK\r"), std::string::npos);
  EXPECT_GE(sentKAt - sentEchoAt, 0.2);
}

TEST(Terminal, LeftAloneItClosesAfterTheIdleTimeOutOfTheBand) {
  struct Case {
    int bandFactor;
    double timeout;
  } cases[] = {{1, 240}, {2, 360}};
  for (const auto& c : cases) {
    ConsoleStation st;
    st.kivo->core.bandFactor = c.bandFactor;
    EXPECT_EQ(idleTimeout(*st.kivo), c.timeout);
    double t0 = st.clock->now();
    // No keys are queued, so only the idle time-out can end this call. For band factor 1 it has to
    // return between 240 and 241 seconds later.
    tncTerminal(*st.kivo, "");
    double waited = st.clock->now() - t0;
    EXPECT_GT(waited, c.timeout);
    EXPECT_LT(waited, c.timeout + 1);
    EXPECT_NE(st.com1->written.find(closing), std::string::npos) << c.timeout;
  }
}

TEST(Terminal, AKeyRestartsTheIdleTimeOutEvenAcrossMidnight) {
  ConsoleStation st("2026-12-21 23:58:00");
  // The clock counts seconds of the day: it starts at 86280, and 240 seconds later it has wrapped
  // to about 120. A plain "now minus start" would go negative here and never reach the time-out.
  double t0 = st.clock->now();
  tncTerminal(*st.kivo, "");
  // Four minutes after 23:58 the clock reads 00:02: the terminal still closed.
  EXPECT_LT(st.clock->now(), t0);
  EXPECT_NE(st.com1->written.find(closing), std::string::npos);
}

TEST(Terminal, AltXLeavesTheTncConnectedAndEveryKeyWarns) {
  ConsoleStation st;
  st.press("x{Alt-X}");
  tncTerminal(*st.kivo, "");
  EXPECT_TRUE(st.kivo->terminal.stillConnected);
  // Alt-X leaves without the closing sequence, so the TNC keeps its link. The one byte after the
  // opening is the typed x; Alt-X itself sends nothing.
  EXPECT_EQ(st.com1->written.find("Echo OFF"), std::string::npos);
  EXPECT_EQ(st.com1->written.substr(opening.size()), "x");
  st.keysThenRun("{Tab}");
  EXPECT_EQ(st.textAt(1, 17, 30), " YOU MAY BE STILL CONNECTED...");
  // Going into the terminal again and leaving with Esc clears the warning flag.
  st.press("{Esc}");
  tncTerminal(*st.kivo, "");
  EXPECT_FALSE(st.kivo->terminal.stillConnected);
}

TEST(Terminal, ABackspaceIsShownLocallyAndTheTncsBackslashEchoIsHidden) {
  ConsoleStation st;
  st.com1->farEnd = [](FakeSerialPort& p, std::string_view bytes) {
    // The commands arrive as longer writes, so this far end answers typed keys only.
    if (bytes == "\b") p.receive("\\");
    else if (bytes.size() == 1 && bytes[0] >= 'a') p.receive(bytes);
  };
  std::string shown;
  st.probe.atPause = [&] { shown = st.textAt(1, 1, 10); };
  st.press("ab");
  st.pause();
  st.press("{Bksp}");
  st.pause(3);
  st.press("{Esc}");
  tncTerminal(*st.kivo, "");
  // The b is wiped by the terminal itself, and the backslash that comes back must not take its
  // place.
  EXPECT_EQ(shown, "a         ");
  EXPECT_NE(st.com1->written.find("ab\b"), std::string::npos);
}

TEST(Terminal, SensorTerminalHoldsDeviceDataWhileALineIsTyped) {
  ConsoleStation st;
  st.kivo->settings.gpsAttached = true;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, error), 0) << error;
  st.com2->receive("$GPGLL,4000.00,N\r\n");
  std::vector<std::string> seen;
  st.probe.atPause = [&] { seen.push_back(st.row(1) + st.row(24)); };
  st.press("ab");
  st.pause();
  st.press("{Enter}");
  st.pause(2);
  st.press("{Esc}");
  sensorTerminal(*st.kivo);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(rtrim(seen[0]), "") << "nothing shown while the line is typed";
  // The last pause is used because the held data needs a moment to appear after Enter.
  EXPECT_NE(seen[2].find("$GPGLL,4000.00,N"), std::string::npos) << "shown from row 24 once the line ended";
  // The sensor port gets CR LF for Enter, where the TNC gets a bare CR.
  EXPECT_EQ(st.com2->written, "ab\r\n");
  EXPECT_EQ(st.textAt(1, 1, 26), "Enter next KIVO command...");
  // Without a sensor it returns at once.
  ConsoleStation none;
  double t0 = none.clock->now();
  sensorTerminal(*none.kivo);
  EXPECT_EQ(none.clock->now(), t0);
}

}  // namespace
}  // namespace kivo
