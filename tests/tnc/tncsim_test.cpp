// The simulated TNC: its command dialogue, converse-mode packets, played
// traffic on the virtual clock, the transmit log and a shared channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "support/station.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

// Kept apart from the command text, because a hex escape would run on into a following letter such
// as E or B.
const char* ctrlC = "\x03";

// Gives each test its own clock, starting at noon, and its own directory for captures and logs.
// Traffic, beacons and log times all follow this clock, so nothing happens with time until a test
// advances it.
struct SimFixture : ::testing::Test {
  VirtualClock clock{2026, 12, 21, 12, 0, 0};
  test::TempDir dir;

  std::string path(const std::string& name) const { return (dir.path() / name).string(); }

  // Builds the TNC from its option text, as the program's device string would, and opens it at
  // once; the pace of a capture counts from that moment. bufferSize limits the bytes waiting to be
  // read. Without a channel the TNC hears only its own capture.
  std::unique_ptr<SimTnc> make(const std::string& options, std::shared_ptr<SimChannel> channel = nullptr,
                               size_t bufferSize = 2048) {
    std::string error;
    std::unique_ptr<SerialPort> port = makeSimulatorPort(options, clock, error, channel);
    EXPECT_TRUE(port) << error;
    if (!port) return nullptr;
    std::unique_ptr<SimTnc> tnc(dynamic_cast<SimTnc*>(port.release()));
    EXPECT_TRUE(tnc);
    SerialParams params;
    EXPECT_TRUE(parseSerialParams("COM1:9600,N,8,1,CS0,DS0,CD0", params));
    EXPECT_EQ(tnc->open(params, bufferSize), 0);
    return tnc;
  }

  // Puts the TNC in command mode with echo off and forgets what it said.
  static void quietCommandMode(SimTnc& tnc) {
    tnc.write(ctrlC);
    tnc.write("Echo off\r");
    // "Echo off" is itself still echoed, so the prompt and that echo are thrown away together.
    tnc.readAll();
  }

  // Sends one command line and returns what the TNC answered.
  static std::string ask(SimTnc& tnc, const std::string& line) {
    // Leftovers are dropped first so that the result holds this command's answer alone. The TNC
    // answers within write, so the clock need not move.
    tnc.readAll();
    tnc.write(line + "\r");
    return tnc.readAll();
  }
};

TEST_F(SimFixture, CtrlCGivesPromptFromAnyState) {
  auto tnc = make("");
  // A new TNC is in converse mode; without a Ctrl-C first, a command would go on the air as text.
  EXPECT_FALSE(tnc->inCommandMode());
  tnc->write(ctrlC);
  EXPECT_EQ(tnc->readAll(), "\r\ncmd:");
  EXPECT_TRUE(tnc->inCommandMode());
  // Again in command mode (an AEA TNC gets two): a fresh prompt each time.
  tnc->write("\x03\x03");
  EXPECT_EQ(tnc->readAll(), "\r\ncmd:\r\ncmd:");
}

TEST_F(SimFixture, CommandAnswers) {
  auto tnc = make("");
  quietCommandMode(*tnc);
  // The rows run in order on one TNC, and many depend on the ones above: a UN query shows the path
  // set last, and a refused row must leave that value standing. Names may be shortened and typed
  // in either case, and calls are stored in capitals. An unknown command gives ?EH, a known one
  // with a wrong argument gives ?bad, or ?too many for nine path calls.
  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"UN", "UNPROTO APRS\r\ncmd:"},  // no path yet
      {"UN APRS via RELAY, WIDE", "\r\ncmd:"},
      {"UN ", "UNPROTO APRS VIA RELAY,WIDE\r\ncmd:"},
      {"unproto", "UNPROTO APRS VIA RELAY,WIDE\r\ncmd:"},
      {"UNPROTO APRS VIA WIDE2-2 GATE", "\r\ncmd:"},  // blanks separate too
      {"UN", "UNPROTO APRS VIA WIDE2-2,GATE\r\ncmd:"},
      {"UNPROTO APRS VIA A,B,C,D,E,F,G,H,I", "?too many\r\ncmd:"},
      {"UNPROTO APRS VIA RELAY,BAD/CALL", "?bad\r\ncmd:"},
      {"UN", "UNPROTO APRS VIA WIDE2-2,GATE\r\ncmd:"},  // a refused path changes nothing
      {"UNPROTO APRS VIA", "\r\ncmd:"},                 // a station with no path set
      {"UN", "UNPROTO APRS\r\ncmd:"},
      {"UNPROTO BEACON VIA WIDE", "\r\ncmd:"},
      {"UN", "UNPROTO BEACON VIA WIDE\r\ncmd:"},
      {"UNPROTO APRS", "\r\ncmd:"},
      {"UN", "UNPROTO APRS\r\ncmd:"},
      {"UNPROTO AP/RS", "?bad\r\ncmd:"},
      {"UNPROTO APRS TO WIDE", "?bad\r\ncmd:"},
      {"MYCALL n3xyz-9", "\r\ncmd:"},
      {"my", "MYCALL N3XYZ-9\r\ncmd:"},
      {"MYCALL N3XYZ-16", "?bad\r\ncmd:"},
      {"MYCALL TOOLONG1", "?bad\r\ncmd:"},
      {"MYA echo", "\r\ncmd:"},
      {"MYALIAS", "MYALIAS ECHO\r\ncmd:"},
      {"B E 0", "\r\ncmd:"},
      {"B", "BEACON EVERY 0\r\ncmd:"},
      {"B X 3", "?bad\r\ncmd:"},
      {"BT !3859.00N/07629.00W- Annapolis", "\r\ncmd:"},
      {"BTEXT", "BTEXT !3859.00N/07629.00W- Annapolis\r\ncmd:"},
      {"D", "\r\ncmd:"},
      {"", "\r\ncmd:"},
      {"FROBNICATE on", "?EH\r\ncmd:"},
      {"C N3ABC", "?EH\r\ncmd:"},
      {"FLow maybe", "?bad\r\ncmd:"},
      {"PACLen 300", "?bad\r\ncmd:"},
      {"PACL", "PACLEN 128\r\ncmd:"},
      {"Echo", "ECHO OFF\r\ncmd:"},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(*tnc, c.line), c.answer) << c.line;
  EXPECT_EQ(tnc->myCall(), "N3XYZ-9");
  EXPECT_EQ(tnc->myAlias(), "ECHO");
  EXPECT_EQ(tnc->beaconText(), "!3859.00N/07629.00W- Annapolis");
  EXPECT_TRUE(tnc->inCommandMode());
}

// The station's set-up sequence for each TNC family and band must be taken
// without a single complaint.
TEST_F(SimFixture, EveryFamilyTakesItsSetUpSequence) {
  // These lists are written out by hand and not taken from initTnc, so a command changed there has
  // to be changed here as well.
  const std::vector<std::string> common = {"Echo off",    "FLow off", "PACLen 128",
                                           "MSTamp off",  "MRPT ON",  "HEA off",
                                           "DIGi on",     "B E 0",    "UN APRS via RELAY,WIDE",
                                           "MYCALL N3XYZ"};
  const std::vector<std::string> aeaStart = {"EXP on", "ALFP off", "ACRD 0", "ALFD off", "MON 2"};
  const std::vector<std::string> otherStart = {"EXP on", "SCR 0", "LFadd off", "AUTOLF off", "MCOM off", "MON ON"};
  const std::vector<std::string> hf = {"MAX 1", "AX25 off", "TXD 50", "MYA echo"};
  const std::vector<std::string> vhf = {"MYA RELAY"};
  for (std::string dialect : {"tapr", "aea", "kam"}) {
    for (bool onHf : {true, false}) {
      auto tnc = make("tnc=" + dialect);
      std::vector<std::string> lines = dialect == "aea" ? aeaStart : otherStart;
      lines.insert(lines.end(), common.begin(), common.end());
      // The KAM's port choice comes before the band commands, as in the sequence initTnc sends.
      if (dialect == "kam") lines.push_back(onHf ? "~a" : "|a");
      const auto& band = onHf ? hf : vhf;
      lines.insert(lines.end(), band.begin(), band.end());
      tnc->write(ctrlC);
      if (dialect == "aea") tnc->write("\x03\x03");
      std::string said;
      for (const std::string& line : lines) said += ask(*tnc, line);
      // Both ?EH and ?bad begin with a question mark, so one search over all the answers finds any
      // refusal.
      EXPECT_EQ(said.find('?'), std::string::npos) << dialect << (onHf ? " HF: " : " VHF: ") << said;
      // Going to converse mode gives no prompt, so the answer is empty.
      EXPECT_EQ(ask(*tnc, "conv"), "") << dialect;
      EXPECT_FALSE(tnc->inCommandMode());
      EXPECT_FALSE(tnc->echo());
      // The AEA list turns monitoring on with "MON 2" and the others with "MON ON"; both have to
      // count as on.
      EXPECT_TRUE(tnc->monitor());
      EXPECT_EQ(tnc->myAlias(), onHf ? "ECHO" : "RELAY");
    }
  }
}

TEST_F(SimFixture, DialectsKnowTheirOwnNames) {
  // SCR, LFadd and AUTOLF belong to the TAPR and KAM side, ACRD and ALFD to the AEA, and ~a and |a
  // to the KAM alone. A name foreign to the dialect is answered like any unknown command.
  struct Case {
    const char* dialect;
    const char* line;
    bool known;
  } cases[] = {
      {"tapr", "SCR 0", true}, {"tapr", "ACRD 0", false}, {"tapr", "ALFP off", false}, {"tapr", "~a", false},
      {"aea", "ACRD 0", true}, {"aea", "ALFD off", true}, {"aea", "SCR 0", false},     {"aea", "LFadd off", false},
      {"aea", "|a", false},    {"kam", "~a", true},       {"kam", "|a", true},         {"kam", "AUTOLF off", true},
  };
  for (const Case& c : cases) {
    // The dialect is chosen when the TNC is made, so each case needs a new one.
    auto tnc = make(std::string("tnc=") + c.dialect);
    quietCommandMode(*tnc);
    EXPECT_EQ(ask(*tnc, c.line), c.known ? "\r\ncmd:" : "?EH\r\ncmd:") << c.dialect << " " << c.line;
  }
}

// A long run keeps the last few thousand packets, not every one.
TEST_F(SimFixture, TheTransmittedPacketsKeptAreBounded) {
  auto tnc = make("");
  tnc->write("\x03MYCALL N3XYZ\rconv\r");
  // Goes well past the limit and ends off a multiple of it, so packets must have been dropped and
  // the count does not fit by chance.
  const size_t total = 3 * SimTnc::transmittedKept + 5;
  for (size_t i = 0; i < total; ++i) {
    tnc->write("packet " + std::to_string(i) + "\r");
    // Echo is still on, and reading it back keeps the receive buffer from filling during the long
    // run.
    tnc->readAll();
  }
  EXPECT_LE(tnc->transmitted().size(), SimTnc::transmittedKept);
  // Dropped packets are still counted, so transmittedBefore is also the number of the oldest
  // packet kept. If 100 had been dropped, the front would be "packet 100".
  EXPECT_EQ(tnc->transmittedBefore() + tnc->transmitted().size(), total);
  EXPECT_EQ(tnc->transmitted().front(), "N3XYZ>APRS:packet " + std::to_string(tnc->transmittedBefore()));
  EXPECT_EQ(tnc->transmitted().back(), "N3XYZ>APRS:packet " + std::to_string(total - 1));
}

TEST_F(SimFixture, EchoOnlyWhileEchoIsOn) {
  auto tnc = make("");
  // A TNC starts with echo on: typed characters come back, CR as CR LF.
  tnc->write(ctrlC);
  tnc->readAll();
  tnc->write("MYCALL N3XYZ\r");
  EXPECT_EQ(tnc->readAll(), "MYCALL N3XYZ\r\ncmd:");
  tnc->write("FOO\r");
  EXPECT_EQ(tnc->readAll(), "FOO\r\n?EH\r\ncmd:");
  tnc->write("UN\r");
  EXPECT_EQ(tnc->readAll(), "UN\r\nUNPROTO APRS\r\ncmd:");
  tnc->write("conv\r");
  EXPECT_EQ(tnc->readAll(), "conv\r\n");
  tnc->write("hi\b\bok\r");
  // Each backspace is echoed as back, blank, back, which wipes the character on a terminal. It
  // also takes the character out of the line, so only "ok" is sent.
  EXPECT_EQ(tnc->readAll(), "hi\b \b\b \bok\r\n");
  EXPECT_EQ(tnc->transmitted().back(), "N3XYZ>APRS:ok");

  tnc->write(ctrlC);
  tnc->write("Echo off\r");
  EXPECT_EQ(tnc->readAll(), "\r\ncmd:Echo off\r\ncmd:");  // the CR of "Echo off" still echoed
  tnc->write("MYCALL N3XYZ\r");
  // With echo off the CR LF before the prompt comes from the TNC itself, so a prompt still starts
  // on a new line.
  EXPECT_EQ(tnc->readAll(), "\r\ncmd:");
  // K goes to converse mode just as conv does.
  tnc->write("K\r");
  EXPECT_EQ(tnc->readAll(), "");
  tnc->write("quiet text\r");
  EXPECT_EQ(tnc->readAll(), "");
  EXPECT_EQ(tnc->transmitted().back(), "N3XYZ>APRS:quiet text");
  tnc->write(ctrlC);
  tnc->write("Echo on\r");
  // The first prompt answers Ctrl-C and the second the command. "Echo on" itself is not seen,
  // because echo was still off while it was typed.
  EXPECT_EQ(tnc->readAll(), "\r\ncmd:\r\ncmd:");
}

TEST_F(SimFixture, ConverseLinesBecomePackets) {
  auto tnc = make("");
  quietCommandMode(*tnc);
  ask(*tnc, "MYCALL N3XYZ-9");
  ask(*tnc, "UN APRS via RELAY, WIDE");
  ask(*tnc, "conv");
  tnc->write("!3859.00N/07629.00W>090/025 mobile\r");
  tnc->write("half a li");
  tnc->write(ctrlC);  // the partial line is dropped
  // Had the partial line been kept, "half a li" would turn up in front of the next packet.
  tnc->write("conv\r");
  tnc->write("\r");           // an empty line sends nothing
  tnc->write(">status\r\n");  // a terminal's LF is ignored
  std::vector<std::string> expected = {"N3XYZ-9>APRS,RELAY,WIDE:!3859.00N/07629.00W>090/025 mobile",
                                       "N3XYZ-9>APRS,RELAY,WIDE:>status"};
  EXPECT_EQ(tnc->transmitted(), expected);

  // Without a path there is no ",path" in the header.
  tnc->write(ctrlC);
  tnc->write("UNPROTO APRS\r");
  tnc->write("K\r");
  tnc->write("?APRS?\r");
  EXPECT_EQ(tnc->transmitted().back(), "N3XYZ-9>APRS:?APRS?");

  // A line as long as the packet length goes out by itself.
  tnc->write(ctrlC);
  tnc->write("PACLEN 10\r");
  tnc->write("conv\r");
  tnc->write("0123456789abc\r");
  // Stops the test here if too little was sent, since size() - 2 is unsigned and would wrap to a
  // huge index.
  ASSERT_GE(tnc->transmitted().size(), 2u);
  // With PACLEN 10 the tenth character sends the packet, and the CR then sends the three that are
  // left.
  EXPECT_EQ(tnc->transmitted()[tnc->transmitted().size() - 2], "N3XYZ-9>APRS:0123456789");
  EXPECT_EQ(tnc->transmitted().back(), "N3XYZ-9>APRS:abc");
  // Nothing a TNC transmits is monitored back by itself.
  EXPECT_EQ(tnc->readAll().find("N3XYZ-9>"), std::string::npos);
}

TEST_F(SimFixture, CapturePlaysAtItsPaceWithCrLf) {
  // Comment lines and blank lines take no time slot. Lines may end in LF or CR LF in the file, and
  // are played with one CR LF either way.
  dir.write("cap.txt",
            "# a comment line\n"
            "N3AAA>APRS,WIDE*:!3858.00N/07630.00W-one\r\n"
            "\n"
            "   \n"
            "W3BBB-9>APRS:>two\n"
            "K3CCC>BEACON,RELAY*,WIDE:three\n");
  // With pace=2 the three lines fall due 1, 3 and 5 seconds after opening. The checks just before
  // 1 and 3 seconds make sure that nothing comes early.
  auto tnc = make(path("cap.txt") + ",pace=2");
  EXPECT_EQ(tnc->waiting(), 0u);
  clock.advance(0.99);
  EXPECT_EQ(tnc->readAll(), "");
  clock.advance(0.01);  // the first line a second after opening
  EXPECT_EQ(tnc->readAll(), "N3AAA>APRS,WIDE*:!3858.00N/07630.00W-one\r\n");
  clock.advance(1.9);
  EXPECT_EQ(tnc->waiting(), 0u);
  clock.advance(0.1);
  EXPECT_EQ(tnc->readAll(), "W3BBB-9>APRS:>two\r\n");
  // Lines that fell due while nobody looked arrive together, in order.
  clock.advance(30);
  EXPECT_EQ(tnc->readAll(), "K3CCC>BEACON,RELAY*,WIDE:three\r\n");
  clock.advance(30);
  EXPECT_EQ(tnc->readAll(), "");  // no loop: the capture has ended
  // With the capture at its end and no beacon running, no event may be announced as near, or a
  // caller that sleeps until the next one would wake for nothing.
  EXPECT_GT(tnc->secondsUntilNextEvent(), 60);
}

TEST_F(SimFixture, LoopPlaysTheCaptureAgain) {
  dir.write("cap.txt", "N3AAA>APRS:>one\nW3BBB>APRS:>two\n");
  // At half a second's pace the first line also comes after half a second, not after a full one.
  auto tnc = make(path("cap.txt") + ",loop,pace=0.5");
  clock.advance(0.5);
  EXPECT_EQ(tnc->readAll(), "N3AAA>APRS:>one\r\n");
  EXPECT_DOUBLE_EQ(tnc->secondsUntilNextEvent(), 0.5);
  clock.advance(1.0);
  // The lines due at 1.0 and 1.5 seconds arrive together, and the second of them is already the
  // start of the next round.
  EXPECT_EQ(tnc->readAll(), "W3BBB>APRS:>two\r\nN3AAA>APRS:>one\r\n");
  clock.advance(0.5);
  EXPECT_EQ(tnc->readAll(), "W3BBB>APRS:>two\r\n");
}

TEST_F(SimFixture, MonitorOffAndClosedPortHearNothing) {
  dir.write("cap.txt", "N3AAA>APRS:>one\nW3BBB>APRS:>two\nK3CCC>APRS:>three\n");
  auto tnc = make(path("cap.txt"));
  quietCommandMode(*tnc);
  ask(*tnc, "MON OFF");
  // The line due now passes unheard and is not kept: after MON ON the next one heard is two, not
  // one.
  clock.advance(1);
  EXPECT_EQ(tnc->readAll(), "");
  ask(*tnc, "MON ON");
  clock.advance(1);
  EXPECT_EQ(tnc->readAll(), "W3BBB>APRS:>two\r\n");

  tnc->close();
  EXPECT_EQ(tnc->write("x\r"), errBadFileNumber);
  // The capture stands still while the port is closed, so these five seconds use up no lines and
  // three is still to come.
  clock.advance(5);
  EXPECT_EQ(tnc->waiting(), 0u);
  // Reopened, it goes on where it was and keeps its settings.
  SerialParams params;
  ASSERT_EQ(tnc->open(params, 2048), 0);
  clock.advance(1);
  EXPECT_EQ(tnc->readAll(), "K3CCC>APRS:>three\r\n");
  // Echo was turned off before the port was closed, and opening it again does not bring the
  // default back.
  EXPECT_FALSE(tnc->echo());
}

TEST_F(SimFixture, ClockSetBackOrFarAheadRestartsThePace) {
  dir.write("cap.txt", "N3AAA>APRS:>one\nW3BBB>APRS:>two\nK3CCC>APRS:>three\n");
  auto tnc = make(path("cap.txt") + ",loop");
  clock.advance(1);
  EXPECT_EQ(tnc->readAll(), "N3AAA>APRS:>one\r\n");
  // Set back an hour (a GPS setting the clock): traffic must not stall.
  clock.setTimeOfDay(11 * 3600.0);
  // Lets the TNC see the new time before the clock moves on. The next line was due at 12:00:02, an
  // hour away on the clock as it now stands, so the pace has to start again from here.
  EXPECT_EQ(tnc->readAll(), "");
  clock.advance(1);
  EXPECT_EQ(tnc->readAll(), "W3BBB>APRS:>two\r\n");
  // Set a day ahead: no burst of a day's worth of lines.
  clock.advance(86400);
  // A gap of a few seconds is caught up line by line, as in the tests above, but a jump of a day
  // is not: the pace starts again and the capture goes on with its next line.
  EXPECT_EQ(tnc->readAll(), "");
  clock.advance(1);
  EXPECT_EQ(tnc->readAll(), "K3CCC>APRS:>three\r\n");
}

TEST_F(SimFixture, SmallBufferOverflows) {
  const std::string line = "N3AAA>APRS,WIDE*:!3858.00N/07630.00W-a fixed station here";
  const size_t sent = line.size() + 2;
  dir.write("cap.txt", line + "\n");
  // The line is 57 characters, 59 with CR LF, so one fits in the 64 bytes and a second one does
  // not.
  auto tnc = make(path("cap.txt") + ",loop", nullptr, 64);
  clock.advance(1);
  EXPECT_EQ(tnc->waiting(), sent);
  EXPECT_FALSE(tnc->takeOverflow());
  clock.advance(5);
  EXPECT_EQ(tnc->waiting(), 64u);
  EXPECT_TRUE(tnc->takeOverflow());
  EXPECT_FALSE(tnc->takeOverflow());  // the flag clears once read
  std::string got = tnc->readAll();
  // When the buffer is full it is the newer bytes that are lost; the first line is still whole.
  EXPECT_EQ(got.substr(0, sent), line + "\r\n");
  clock.advance(1);
  // Reading makes room again, and the next line arrives complete with no overflow marked.
  EXPECT_EQ(tnc->waiting(), sent);
  EXPECT_FALSE(tnc->takeOverflow());
}

TEST_F(SimFixture, LogHasEveryTransmittedPacketWithTheStationTime) {
  // A line already in the file shows that the log is added to and not started afresh.
  dir.write("tx.log", "11:59:00 OLD>APRS:kept\n");
  auto tnc = make("log=" + path("tx.log"));
  quietCommandMode(*tnc);
  ask(*tnc, "MYCALL N3XYZ");
  ask(*tnc, "UN APRS VIA WIDE2-2");
  ask(*tnc, "BT >TNC beacon");
  ask(*tnc, "B E 6");
  ask(*tnc, "conv");
  tnc->write("first\r");
  // Log times are rounded to the nearest second, not cut off.
  clock.advance(59.5);  // 12:00:59.5 reads 12:01:00
  tnc->write("second\r");
  clock.advance(0.6);  // the TNC's own beacon is due a minute after B E 6
  // Called for its effect and not its result: the TNC catches up with the clock when it is looked
  // at, and that sends the beacon. At 12:00:00 plus 60.1 seconds it is logged as 12:01:00.
  tnc->waiting();
  EXPECT_EQ(dir.read("tx.log"),
            "11:59:00 OLD>APRS:kept\n"
            "12:00:00 N3XYZ>APRS,WIDE2-2:first\n"
            "12:01:00 N3XYZ>APRS,WIDE2-2:second\n"
            "12:01:00 N3XYZ>APRS,WIDE2-2:>TNC beacon\n");
  // The TNC's own beacon counts as transmitted too; the old line in the log does not.
  EXPECT_EQ(tnc->transmitted().size(), 3u);
}

TEST_F(SimFixture, StationsOnOneChannelHearEachOther) {
  // Several TNCs made with the same channel hear each other. It also keeps a list of the packets
  // sent on it.
  auto channel = std::make_shared<SimChannel>();
  auto a = make("", channel);
  auto b = make("", channel);
  auto deaf = make("", channel);
  for (auto* tnc : {a.get(), b.get(), deaf.get()}) quietCommandMode(*tnc);
  ask(*a, "MYCALL N3AAA");
  ask(*a, "UN APRS VIA RELAY");
  ask(*b, "MYCALL W3BBB-9");
  ask(*deaf, "MON OFF");
  for (auto* tnc : {a.get(), b.get(), deaf.get()}) ask(*tnc, "conv");

  // The addressee is filled with blanks to nine characters, so the colon stands at index 9 of the
  // text.
  a->write("W3BBB-9  :hello there{1\r");
  EXPECT_EQ(b->readAll(), "N3AAA>APRS,RELAY:W3BBB-9  :hello there{1\r\n");
  EXPECT_EQ(a->readAll(), "");  // not by itself
  b->write("N3AAA    :ack1\r");
  EXPECT_EQ(a->readAll(), "W3BBB-9>APRS:N3AAA    :ack1\r\n");
  EXPECT_EQ(b->readAll(), "");
  // Monitoring is off here, so sharing the channel is not enough to receive.
  EXPECT_EQ(deaf->readAll(), "");

  std::vector<std::string> packets = {"N3AAA>APRS,RELAY:W3BBB-9  :hello there{1", "W3BBB-9>APRS:N3AAA    :ack1"};
  EXPECT_EQ(channel->packets(), packets);

  // A station leaving the channel is simply no longer heard from or to.
  b.reset();
  a->write("anyone?\r");
  // A packet goes into the channel's list even when no station there monitors it.
  EXPECT_EQ(channel->packets().size(), 3u);
  channel->inject("K3OUT>APRS:>from outside");
  EXPECT_EQ(a->readAll(), "K3OUT>APRS:>from outside\r\n");
}

TEST_F(SimFixture, OptionsAreCheckedWhenTheDeviceIsMade) {
  dir.write("cap.txt", "N3AAA>APRS:>one\n");
  // Each fault has to give a null port and a message that names the item at fault. A first item
  // that is no known option is taken as the capture file, which is why "bogus" is reported as
  // unreadable and not as an unknown option.
  struct Case {
    std::string options;
    const char* errorMentions;
  } bad[] = {
      {"pace=0", "pace"},
      {"pace=abc", "pace"},
      {"pace=", "pace"},
      {"pace=-1", "pace"},
      {"tnc=pk232", "tnc"},
      {"bogus,loop", "cannot read capture file"},
      {path("cap.txt") + ",speed=3", "unknown option"},
      {path("cap.txt") + ",,loop", "empty option"},
      {"log=", "log"},
      {path("missing.txt"), "missing.txt"},
      {"log=" + dir.path().string(), "cannot open log file"},
  };
  for (const Case& c : bad) {
    std::string error;
    EXPECT_EQ(makeSimulatorPort(c.options, clock, error), nullptr) << c.options;
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.options << ": " << error;
  }
  // An empty first item just means no capture file, so ",pace=2" is fine, while an empty item
  // further on, as in ",,loop", is refused above.
  for (std::string good : {std::string(), std::string("loop"), std::string(",pace=2"),
                           path("cap.txt") + ",pace=0.5,log=" + path("x.log") + ",loop,tnc=kam"}) {
    std::string error;
    EXPECT_NE(makeSimulatorPort(good, clock, error), nullptr) << good << ": " << error;
  }
  SimOptions o;
  std::string error;
  ASSERT_TRUE(parseSimOptions("data/demo.txt,pace=2,log=TX.LOG", o, error));
  EXPECT_EQ(o.captureFile, "data/demo.txt");
  EXPECT_DOUBLE_EQ(o.pace, 2);
  // The file name keeps its case as typed. The two checks below show the values used for options
  // not given: no loop and the tapr dialect.
  EXPECT_EQ(o.logFile, "TX.LOG");
  EXPECT_FALSE(o.loop);
  EXPECT_EQ(o.dialect, "tapr");
  // Through the serial layer's device text as the command line gives it.
  EXPECT_NE(makeSerialPort("sim:", clock, error, makeSimulatorPort), nullptr) << error;
}

TEST_F(SimFixture, ModemControlIsRemembered) {
  auto tnc = make("");
  // Both lines are on after opening. The write below replaces the whole value, so DTR goes off
  // when only RTS is written.
  EXPECT_EQ(tnc->readModemControl(), mcrDtr | mcrRts);
  tnc->writeModemControl(mcrRts);
  EXPECT_EQ(tnc->readModemControl(), mcrRts);
}

// The shipped demo capture: every line is a monitor line the station takes,
// except the few marked as meant to be refused.
TEST(DemoCapture, LinesAreMonitorLinesTheStationTakes) {
  // Without the variable the capture is looked for below the current directory, so the test then
  // has to be started from the source root.
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  std::string file = std::string(source ? source : ".") + "/data/demo.txt";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  std::string line;
  int lines = 0, refused = 0, positions = 0, objects = 0, messages = 0;
  bool refuseNext = false;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      // Each comment line sets the mark afresh, so only a comment with "refused" in it marks the
      // next capture line. A blank line in between leaves the mark standing.
      refuseNext = line.find("refused") != std::string::npos;
      continue;
    }
    ++lines;
    if (refuseNext) {
      // Refused lines count toward the total but skip the layout checks, as they may be malformed
      // on purpose.
      ++refused;
      refuseNext = false;
      continue;
    }
    SCOPED_TRACE(line);
    // getline removes only the LF, so a CR here would mean the file was saved with CR LF line
    // ends.
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_LE(line.size(), 128u);
    // The search starts at index 3, so a call shorter than three characters is not found at its
    // own sign. The longest call allowed is nine characters: six, a hyphen and a two-digit SSID.
    size_t gt = line.find('>', 3);
    ASSERT_NE(gt, std::string::npos);
    EXPECT_GE(gt, 3u);
    EXPECT_LE(gt, 9u);
    size_t colon = line.find(':', 6);
    ASSERT_NE(colon, std::string::npos);
    std::string payload = line.substr(colon + 1);
    EXPECT_GE(payload.size(), 3u);
    // Every kind the station decodes is laid out the way it reads it.
    char type = payload[0];
    // Messages and objects have to be tried before the type character, because their first nine
    // characters are a name that could begin with any of the type letters.
    if (payload.size() > 9 && payload[9] == ':') {
      ++messages;
    } else if (payload.size() > 9 && (payload[9] == '*' || payload[9] == '-')) {
      ++objects;
      // From index 9 on, an object is laid out like a position report, so the same offsets serve
      // for both.
      std::string report = payload.substr(9);
      ASSERT_GE(report.size(), 27u);
      EXPECT_EQ(report[7], '/');
      EXPECT_EQ(report[16], '/');
    } else if (type == '/' || type == '@' || type == 'z') {
      ++positions;
      // The 27 characters are the type, six for the time, a slash, eight for a latitude such as
      // 3859.00N, a slash, nine for a longitude such as 07629.00W, and the symbol. That puts the
      // slashes at 7 and 16.
      ASSERT_GE(payload.size(), 27u);
      EXPECT_EQ(payload[7], '/');
      EXPECT_EQ(payload[16], '/');
    } else if (size_t bang = payload.find('!'); bang != std::string::npos) {
      // A report without a time may have other text before its "!", so offsets count from there.
      // "!3859.00N/07629.00W-" is 20 characters, with the point at 5 and the slash at 9; other
      // layouts pass but are not counted as positions.
      ASSERT_GE(payload.size(), bang + 20);
      if (payload[bang + 5] == '.' && payload[bang + 9] == '/') ++positions;
    }
  }
  // The limits are loose so that the demo can be edited, yet it must keep some of each kind to
  // show.
  EXPECT_GE(lines, 200);
  EXPECT_LE(lines, 400);
  EXPECT_GE(refused, 2);
  EXPECT_GE(positions, 100);
  EXPECT_GE(objects, 4);
  EXPECT_GE(messages, 6);
}

}  // namespace
}  // namespace kivo
