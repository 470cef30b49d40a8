/*
 * Checks the station's side of the TNC link against a fake serial port: the set-up commands, paced
 * waits, reading of lines and answers, path and alias changes, and the restore at quit. The
 * exchanges seen here start with Ctrl-C and, except at quit, end with conv, so the TNC is back in
 * converse mode. Lines pass from the port through lineBuffer to lineText; frames heard in the
 * middle of an exchange wait in setAside until endTncExchange puts them back in front of the
 * buffer.
 */
#include "tnc/tnc_link.h"

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

// A station whose TNC port is open on the fake serial port.
struct TncFixture : ::testing::Test {
  TestStation st;
  // A reference into st, so st has to stay declared above it: members are set up in the order they
  // are declared.
  Kivo& k = *st.kivo;
  void SetUp() override {
    k.settings.tncEnabled = true;
    k.settings.tncPort = "COM1:";
    k.settings.tncBaud = "9600";
    k.tnc.myCall = "N0CALL";
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a closed port.
    ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
    k.lists.pList[0] = padTo("N0CALL", 80);
  }
  // Measures on the station's own clock, so the limits in these tests do not depend on how fast
  // the machine is.
  double elapsedOf(const std::function<void()>& f) {
    double t0 = st.clock->now();
    f();
    return st.clock->now() - t0;
  }
};

// The block each family receives after its own first commands and before the ones for its band.
const char* const taprCommon =
    "Echo off\rFLow off\rPACLen 128\rMSTamp off\rMRPT ON\rHEA off\rDIGi on\rB E 0\r"
    "UN APRS via RELAY\rMYCALL N0CALL\r";

TEST_F(TncFixture, InitSendsEachFamilysCommandsInOrder) {
  // The flags are -1 for set and 0 for clear. HF replaces "MYA RELAY" with four commands that end
  // in "MYA echo", and a KAM first gets ~a on HF or |a otherwise. The alias goes out as echo but
  // is kept as ECHO.
  struct Case {
    int aea, kam, hf;
    std::string expected;
    std::string alias;
  } cases[] = {
      {0, 0, 0,
       std::string("\x03"
                   "EXP on\rSCR 0\rLFadd off\rAUTOLF off\rMCOM off\rMON ON\r") +
           taprCommon + "MYA RELAY\rconv\r",
       "RELAY"},
      {0, 0, -1,
       std::string("\x03"
                   "EXP on\rSCR 0\rLFadd off\rAUTOLF off\rMCOM off\rMON ON\r") +
           taprCommon + "MAX 1\rAX25 off\rTXD 50\rMYA echo\rconv\r",
       "ECHO"},
      {-1, 0, 0,
       std::string("\x03"
                   "EXP on\r\x03\x03"
                   "ALFP off\rACRD 0\rALFD off\rMON 2\r") +
           taprCommon + "MYA RELAY\rconv\r",
       "RELAY"},
      {0, -1, -1,
       std::string("\x03"
                   "EXP on\rSCR 0\rLFadd off\rAUTOLF off\rMCOM off\rMON ON\r") +
           taprCommon + "~a\rMAX 1\rAX25 off\rTXD 50\rMYA echo\rconv\r",
       "ECHO"},
      {0, -1, 0,
       std::string("\x03"
                   "EXP on\rSCR 0\rLFadd off\rAUTOLF off\rMCOM off\rMON ON\r") +
           taprCommon + "|a\rMYA RELAY\rconv\r",
       "RELAY"},
  };
  for (const auto& c : cases) {
    // The cases share one port, so the bytes of the case before have to go first.
    st.com1->written.clear();
    k.settings.tncIsAea = c.aea;
    k.settings.tncIsKam = c.kam;
    k.settings.hfBand = c.hf;
    double took = elapsedOf([&] { initTnc(k); });
    EXPECT_EQ(st.com1->written, c.expected) << "aea " << c.aea << " kam " << c.kam << " hf " << c.hf;
    EXPECT_EQ(k.tnc.myAlias, c.alias);
    // The AEA gets its 1.2-second pause before its own command names.
    if (c.aea) EXPECT_GT(took, 1.2);
    else EXPECT_LT(took, 1.0);
  }
  // Port errors are noted from column 60 of the top row, so blanks there mean that no write was
  // trapped.
  EXPECT_EQ(st.textAt(1, 60, 21), std::string(21, ' '));
}

TEST_F(TncFixture, InitTurnsAWideAliasBackToDots) {
  // The dots take up just the four columns of "wide", so the text behind them stays in its place
  // in the fixed-column record.
  setMid(k.lists.pList[0], 45, "wide area APRS digi");
  initTnc(k);
  EXPECT_EQ(mid(ownStationRecord(k), 45, 8), ".... are");
}

TEST_F(TncFixture, CutoverFollowsTheDateText) {
  // The result does not simply grow with the calendar: January 1995 counts as after the cutover,
  // March 2020 as before it and December 2026 as after it again.
  struct Case {
    const char* start;
    bool after;
  } cases[] = {{"1994-07-31 10:00:00", false}, {"1994-08-01 10:00:00", true}, {"1994-01-01 10:00:00", false},
               {"1995-01-01 10:00:00", true},  {"2026-12-21 10:00:00", true}, {"2020-03-01 10:00:00", false}};
  for (const auto& c : cases) {
    TestStation s2(c.start);
    std::string error;
    ASSERT_EQ(openSerialChannel(s2.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
    s2.kivo->lists.pList[0] = padTo("N0CALL", 80);
    initTnc(*s2.kivo);
    EXPECT_EQ(s2.kivo->tnc.afterCutover, c.after) << c.start;
  }
}

TEST_F(TncFixture, PacedWaitScalesShortWaitsByBaudRate) {
  // The factor is 9600 divided by the rate, held between 1 and 8: 2400 gives 4, while 300 would
  // give 32 and stays at 8. A wait of 0.02 at 1200 baud thus lasts 0.16 seconds, and a wait of 0.2
  // is not stretched at any rate.
  struct Case {
    const char* baud;
    double factor;
  } cases[] = {{"9600", 1}, {"19200", 1}, {"4800", 2}, {"2400", 4}, {"1200", 8}, {"300", 8}, {"110", 8}};
  for (const auto& c : cases) {
    k.settings.tncBaud = c.baud;
    EXPECT_NEAR(elapsedOf([&] { pacedWait(k, 0.02); }), 0.02 * c.factor, 0.005) << c.baud;
    EXPECT_NEAR(elapsedOf([&] { pacedWait(k, 0.2); }), 0.2, 0.005) << c.baud;
  }
}

TEST_F(TncFixture, ReadLineJoinsPiecesAndDropsTheLeadingLineFeed) {
  // The first line ends at its CR and leaves LF and "LI" in the buffer. The next call drops that
  // LF and joins "LI" with "NE2".
  st.com1->receive("UNPROTO APRS VIA RELAY\r\nLI");
  readTncLine(k, 1);
  EXPECT_EQ(k.tnc.lineText, "UNPROTO APRS VIA RELAY");
  EXPECT_FALSE(k.tnc.lineTimedOut);
  st.com1->receive("NE2\r");
  readTncLine(k, 1);
  EXPECT_EQ(k.tnc.lineText, "LINE2");
  EXPECT_EQ(k.tnc.lineBuffer, "");
}

TEST_F(TncFixture, ReadLineGivesThePartialLineAtTheTimeOut) {
  // The two control bytes are dropped from the line. The partial text is handed out once, so the
  // second call times out with nothing.
  st.com1->receive("\x01\x02partial");
  double took = elapsedOf([&] { readTncLine(k, 4); });
  EXPECT_EQ(k.tnc.lineText, "partial");
  EXPECT_TRUE(k.tnc.lineTimedOut);
  EXPECT_GE(took, 4.0);
  EXPECT_LT(took, 4.1);
  readTncLine(k, 1);
  EXPECT_EQ(k.tnc.lineText, "");
  EXPECT_TRUE(k.tnc.lineTimedOut);
}

TEST_F(TncFixture, UnprotoPathComesFromTheTncAnswer) {
  st.com1->farEnd = [](FakeSerialPort& p, std::string_view w) {
    if (w == "UN \r") p.receive("UNPROTO APRS VIA WIDE1-1,WIDE2-2\r\ncmd:");
  };
  readUnprotoPath(k);
  // Only what follows VIA is kept as the path.
  EXPECT_EQ(k.settings.unprotoPath, "WIDE1-1,WIDE2-2");
  // An answer without a path leaves the known one.
  st.com1->farEnd = [](FakeSerialPort& p, std::string_view w) {
    if (w == "UN \r") p.receive("?EH\r\n");
  };
  readUnprotoPath(k);
  EXPECT_EQ(k.settings.unprotoPath, "WIDE1-1,WIDE2-2");
}

TEST_F(TncFixture, ChangingThePathWithAnEmptyAnswerStillReturnsToConverse) {
  st.com1->farEnd = [](FakeSerialPort& p, std::string_view w) {
    if (w == "UN \r") p.receive("UNPROTO APRS VIA RELAY\r\n");
  };
  st.type("{Enter}");
  changeUnprotoPath(k);
  // Enter alone keeps the path, but conv must still go out or the TNC would stay in command mode.
  EXPECT_EQ(st.com1->written, "\x03UN \rconv\r");
  EXPECT_EQ(st.com1->written.find("UNPROTO APRS VIA"), std::string::npos);

  st.com1->written.clear();
  st.type("WIDE2-2{Enter}");
  changeUnprotoPath(k);
  // The path is asked for again after the change, so the station takes what the TNC reports and
  // not what was typed.
  EXPECT_EQ(st.com1->written, "\x03UN \rUNPROTO APRS VIA WIDE2-2\rUN \rconv\r");
}

TEST_F(TncFixture, SettingWideNeedsAYes) {
  st.type("n");
  setAliasWide(k);
  // A refusal sends nothing at all, not even the Ctrl-C.
  EXPECT_EQ(st.com1->written, "");
  EXPECT_EQ(k.tnc.myAlias, "RELAY");
  st.type("y");
  setAliasWide(k);
  EXPECT_EQ(st.com1->written, "\x03MYA WIDE\rconv\r");
  EXPECT_EQ(k.tnc.myAlias, "WIDE");
  // The text is padded to fill all 35 columns, so nothing of an older comment remains behind it.
  EXPECT_EQ(mid(ownStationRecord(k), 45, 35), "WIDE area APRS digi (manually set) ");
  EXPECT_EQ(st.textAt(20, 2, 17), "YOU ARE NOW WIDE!");
}

TEST_F(TncFixture, QuitSendsTheRestoreFileAfterItsTitle) {
  st.dir.write("RESTORE.TNC", "My TNC settings\r\nECHO ON\r\nMCOM ON\r\n" + std::string(5000, 'X') + "\r\n");
  k.settings.unprotoPath = "WIDE2-2";
  st.type("q{Enter}");
  EXPECT_TRUE(restoreTncAtQuit(k));
  // The title line is skipped, each later line goes out with a bare CR, and the 5000 X's are cut
  // to 250 characters. The empty answer after q gives B E 120; the next test answers 0 and gets B
  // E 0.
  EXPECT_EQ(st.com1->written,
            "\x03"
            "B E 120\rECHO ON\rMCOM ON\r" +
                std::string(250, 'X') + "\rAUTOLF ON\r\n");
  EXPECT_EQ(st.speaker->beeps, 1);
}

TEST_F(TncFixture, QuitFromAGatewayPathResetsItAndAnAeaGetsItsLineFeedCommand) {
  k.settings.unprotoPath = "WIDE,GATE";
  k.settings.tncIsAea = true;
  st.type("Q0{Enter}");
  EXPECT_TRUE(restoreTncAtQuit(k));
  // The path with GATE in it is replaced before the station leaves. The missing file is reported
  // but does not stop the quit, and ALFD ON takes the place of AUTOLF ON.
  EXPECT_EQ(st.com1->written,
            "\x03"
            "B E 0\rUN APRS VIA RELAY\rALFD ON\r\n");
  EXPECT_EQ(st.textAt(21, 2, 30), "File RESTORE.TNC not found!...");
  EXPECT_EQ(st.textAt(1, 60, 20), "RESTORE.TNC-NotFound");
}

TEST_F(TncFixture, QuitOnAKissOrAprsIsLinkAsksNoTncQuestions) {
  // tncEnabled stays on, so it is this flag alone that suppresses the questions, the commands and
  // the beep.
  st.com1->emulatesTnc = true;
  k.settings.tncEnabled = true;
  st.type("q");
  EXPECT_TRUE(restoreTncAtQuit(k));
  // The single q has been used up and the call returned without asking for another key.
  EXPECT_TRUE(st.keys->finished());
  EXPECT_EQ(st.com1->written, "");
  EXPECT_EQ(st.speaker->beeps, 0);
  EXPECT_EQ(st.textAt(21, 2, 30), std::string(30, ' '));  // no RESTORE.TNC to miss
  EXPECT_EQ(st.row(12), std::string(80, ' '));
}

TEST_F(TncFixture, AnyOtherKeyCancelsTheQuit) {
  st.type("x");
  EXPECT_FALSE(restoreTncAtQuit(k));
  EXPECT_EQ(st.com1->written, "");
}

TEST(TncLink, WritingWithoutAnOpenPortIsTrappedAndTheStationGoesOn) {
  TestStation st;
  st.kivo->core.currentFileName = "COMM";
  sendTnc(*st.kivo, "conv");
  EXPECT_EQ(st.kivo->core.lastErrorCode, 52);
  EXPECT_EQ(st.textAt(1, 60, 9), "COM1-Bad#");
  // The file name in use before the trapped write is back afterwards, although the notice on the
  // screen names COM1.
  EXPECT_EQ(st.kivo->core.currentFileName, "COMM");
}

TEST(TncLink, AGlitchingPortIsRetriedAFewTimesOnly) {
  TestStation st;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  // The fault stays on, so sendTnc has to give up by itself; it does so with the error count at 3.
  st.com1->failWrite = true;
  sendTnc(*st.kivo, "conv");
  EXPECT_EQ(st.kivo->core.lastErrorCode, 57);
  EXPECT_EQ(st.textAt(1, 60, 13), "  I/O-glitch-");
  EXPECT_EQ(st.kivo->core.errorCount, 3);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The answer to a command, with the TNC monitoring a busy channel: frames
// before the answer, glued behind a "cmd:" prompt, or still coming in are
// received traffic, kept in order for the classifier.
TEST_F(TncFixture, ACommandAnswerIsTheFirstLineThatIsNoMonitoredFrame) {
  // Frames go to setAside with a bare CR, and the LF behind an answer stays in the buffer. A CR
  // ends a line even when it is empty, which is why an idle TNC's "\r\ncmd:" gives an empty
  // answer. An unfinished frame is left in the buffer, while an unfinished line that is no frame
  // is given as the answer.
  struct Case {
    const char* what;
    std::string bytes, answer, setAside, left;
  };
  const Case cases[] = {
      {"idle TNC", "\r\ncmd:", "", "", "\ncmd:"},
      {"bare prompt", "cmd:", "cmd:", "", ""},
      {"frames before the prompt",
       "W1AW>APRS:one\r\nK1AB-9>APRS,WIDE:two\r\ncmd:", "cmd:", "W1AW>APRS:one\rK1AB-9>APRS,WIDE:two\r", ""},
      {"frame glued behind the prompt", "cmd:W1AW>APRS:one\r\n", "cmd:", "W1AW>APRS:one\r", "\n"},
      {"an answer line", "W1AW>APRS:one\r\nMYCALL was N0CALL\r\ncmd:", "MYCALL was N0CALL", "W1AW>APRS:one\r",
       "\ncmd:"},
      {"frame still coming in", "W1AW>APRS:on", "", "", "W1AW>APRS:on"},
      {"prompt, then a frame coming in", "cmd:W1AW>AP", "cmd:", "", "W1AW>AP"},
      {"text with a > is no frame", "?bad > cmd\r\n", "?bad > cmd", "", "\n"},
      {"an answer without a line end", "W1AW>APRS:one\r\nEH?", "EH?", "W1AW>APRS:one\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    k.tnc.lineBuffer.clear();
    k.tnc.setAside.clear();
    st.com1->receive(c.bytes);
    readTncReply(k, 1);
    EXPECT_EQ(k.tnc.lineText, c.answer);
    EXPECT_EQ(k.tnc.setAside, c.setAside);
    EXPECT_EQ(k.tnc.lineBuffer, c.left);
    // Empties the port so that no bytes of this case reach the next one.
    st.com1->readAll();
  }
}

TEST_F(TncFixture, AFlushDropsAnswersAndKeepsFramesInTheOrderTheyCame) {
  k.tnc.lineBuffer = "K1OLD>APRS:before\r";
  st.com1->receive("\r\ncmd:W1AW>APRS:one\r\nUNPROTO APRS VIA RELAY\r\ncmd:K1AB>APRS:two\r\ncmd:N3X>AP");
  flushTnc(k);
  // Of what arrived, the blank line, the prompts and the UNPROTO answer are gone. The frame that
  // was in the buffer before the flush comes first, and the unfinished N3X frame stays behind to
  // be completed.
  EXPECT_EQ(k.tnc.setAside, "K1OLD>APRS:before\rW1AW>APRS:one\rK1AB>APRS:two\r");
  EXPECT_EQ(k.tnc.lineBuffer, "N3X>AP");
  st.com1->receive("RS:three\r\n");
  readTncLine(k, 1);  // what came after the exchange goes behind its frames
  endTncExchange(k);
  // The last \n is not part of the K1AB frame: it is the LF left over from the N3X line, now
  // standing behind the frames put in front of it.
  EXPECT_EQ(k.tnc.lineBuffer, "K1OLD>APRS:before\rW1AW>APRS:one\rK1AB>APRS:two\r\n");
  EXPECT_EQ(k.tnc.lineText, "N3X>APRS:three");
}

}  // namespace
}  // namespace kivo
