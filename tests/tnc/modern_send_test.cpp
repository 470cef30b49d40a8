// Today's mode on the way out: every frame the station builds goes to the
// TNC in its standard form, and Dire Wolf's decoder reads each one back to
// the same position, symbol and text.
#include "tnc/modern_send.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "messaging/messages.h"
#include "reception/classifier.h"
#include "sensors/nmea.h"
#include "stations/lists.h"
#include "sim_tnc.h"
#include "support/decode_aprs.h"
#include "support/station.h"
#include "tnc/scheduler.h"
#include "tnc/tnc_link.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

// Builds the time a frame is converted with. The UTC stamp is the local one minus utcOffset, and
// the month lengths settle the day when that crosses a month's end: "312100" at -5 is 26:00 on the
// 31st, so "010200z", while "010300" at +5 falls back to 22:00 on the last of a 30-day month,
// "302200z".
SendClock clockAt(const std::string& dtg, double offset, int monthDays = 31, int previousDays = 30) {
  SendClock c;
  c.dtg = dtg;
  c.utcOffset = offset;
  c.monthDays = monthDays;
  c.previousMonthDays = previousDays;
  return c;
}

// Each row gives one record body as the station keeps it and the exact information field that must
// leave for it. An empty expected text means the frame is refused, not sent half right: a latitude
// with a letter among its digits, a stamp with no position after it, or an addressee that is not
// nine characters wide up to its colon.
TEST(standardFrame, EachKindInItsStandardForm) {
  struct Case {
    FrameKind kind;
    std::string text;
    SendClock clock;
    std::string expected;
  } cases[] = {
      // Positions: local "@" stamps turn UTC, zulu ones stay; courses and
      // speeds three digits, none when there is no number.
      {FrameKind::Position, "@211200/4124.50N/08130.25W-000/000Home", clockAt("211200", -5),
       "@211700z4124.50N/08130.25W-000/000Home"},
      // The record's "/" before the comment stays behind; a bearing and
      // range after the course and speed keep theirs.
      {FrameKind::Position, "z211200z3859.12N/07629.45W-77./5.2/RMC Fix", clockAt("211200", 0),
       "@211200z3859.12N/07629.45W-077/005RMC Fix"},
      {FrameKind::Position, "z211200z3859.12N/07629.45W\\088/036/270/729", clockAt("211200", 0),
       "@211200z3859.12N/07629.45W\\088/036/270/729"},
      {FrameKind::Position, "z211200z3859.12N/07629.45W-5.7/5.2/", clockAt("211200", 0),
       "@211200z3859.12N/07629.45W-006/005"},
      {FrameKind::Position, "z211200/4124.50N/08130.25W>   /   moving", clockAt("211200", 0),
       "@211200z4124.50N/08130.25W>moving"},
      {FrameKind::Position, "@******/4124.50N/08130.25W-Fixed site", clockAt("211200", -5),
       "=4124.50N/08130.25W-Fixed site"},
      {FrameKind::Position, "@312100/4124.50N/08130.25W-", clockAt("312100", -5, 31, 30),
       "@010200z4124.50N/08130.25W-"},
      {FrameKind::Position, "@010300/4124.50N/08130.25W-", clockAt("010300", 5, 31, 30), "@302200z4124.50N/08130.25W-"},
      {FrameKind::Position, "@211200/4124.5XN/08130.25W-", clockAt("211200", 0), ""},
      {FrameKind::Position, "@211200/", clockAt("211200", 0), ""},
      {FrameKind::TncBeacon, "z211200/4124.50N/08130.25W-000/000Home", clockAt("211200", 0),
       "=4124.50N/08130.25W-000/000Home"},
      // The beacon and the ping are status reports.
      {FrameKind::Beacon, "z211200/KIVO 5.06a on line.", clockAt("211200", 0), ">KIVO 5.06a on line."},
      {FrameKind::Beacon, "Net tonight | 8 pm", clockAt("211200", 0), ">Net tonight   8 pm"},
      {FrameKind::Beacon, "@211200:", clockAt("211200", 0), ""},
      // With grid reporting on, the locator goes in the position frame only.
      {FrameKind::Beacon, "@FM18sx]KIVO 5.06a on line.", clockAt("211200", 0), ">KIVO 5.06a on line."},
      {FrameKind::Beacon, "[FN41ik]", clockAt("211200", 0), ""},
      {FrameKind::Ping, "Ping! (test pkt via WIDE1-1)", clockAt("211200", 0), ">Ping! (test pkt via WIDE1-1)"},
      // Objects are stamped with the time they go out.
      {FrameKind::Object, "TRUCK    *******/4124.50N/08130.25W>object", clockAt("211200", -5),
       ";TRUCK    *211700z4124.50N/08130.25W>object"},
      {FrameKind::Object, "TRUCK    _211100/4124.50N/08130.25W>045/010going", clockAt("211200", 0),
       ";TRUCK    _211200z4124.50N/08130.25W>045/010going"},
      {FrameKind::Object, "TRUCK    +******/4124.50N/08130.25W>", clockAt("211200", 0), ""},
      {FrameKind::Object, "KIVOBJ1  *******/3902.50N/07625.00Wj045/012/KIVO object test", clockAt("020459", 0),
       ";KIVOBJ1  *020459z3902.50N/07625.00Wj045/012KIVO object test"},
      // Messages, acks, rejects and bulletins.
      {FrameKind::Message, "N0PEER   :hello there{1", clockAt("211200", 0), ":N0PEER   :hello there{1"},
      {FrameKind::Message, "N0PEER-12:ack12345", clockAt("211200", 0), ":N0PEER-12:ack12345"},
      {FrameKind::Message, "N0PEER   :rej3", clockAt("211200", 0), ":N0PEER   :rej3"},
      {FrameKind::Message, "N0PEER   :no number", clockAt("211200", 0), ":N0PEER   :no number"},
      {FrameKind::Message, "N0PEER   :a|b~c{d{4", clockAt("211200", 0), ":N0PEER   :a b c d{4"},
      {FrameKind::Message, "BLN1     :Net tonight{5", clockAt("211200", 0), ":BLN1     :Net tonight"},
      {FrameKind::Message, "N0 PEER  :split call{1", clockAt("211200", 0), ""},
      {FrameKind::Message, "N0PEER:short", clockAt("211200", 0), ""},
      // Grid-square reporting: a status report with the locator and symbol.
      {FrameKind::GridPosition, "@FN41ik]4124.50N/08130.25W-KIVO on line.", clockAt("211200", 0),
       ">FN41IK/- KIVO on line."},
      {FrameKind::GridPosition, "[FN41ik]4124.50N/08130.25W>", clockAt("211200", 0), ">FN41IK/>"},
      {FrameKind::GridPosition, "@FZ41ik]4124.50N/08130.25W-bad square", clockAt("211200", 0), ""},
      {FrameKind::GridPosition, "@FN41ik]", clockAt("211200", 0), ""},
  };
  // The record text is printed on a mismatch because it is what tells the rows apart; the loop
  // goes on, so one bad row does not hide the next.
  for (const auto& c : cases) EXPECT_EQ(standardFrame(c.kind, c.text, c.clock), c.expected) << c.text;
}

// ------------------------------------------------- the station on the air

bool haveDecoder() { return test::haveAprsDecoder(); }

// The packet must carry its whole header, as a monitor shows it. The text goes through a file in
// dir that each call overwrites, so one folder serves any number of packets in turn.
std::string decodeAprs(const test::TempDir& dir, const std::string& packet) {
  return test::decodeAprsPacket(dir, packet);
}

// Own station K1ABC with a simulated TNC on its port. Tests call a scheduler step or hand in a
// heard line, then read from the TNC what went on the air, so the whole way from record to packet
// is covered. st has to stay declared before k, which is bound to the station inside it.
struct TodaysStation : ::testing::Test {
  test::TestStation st;
  Kivo& k = *st.kivo;
  SimTnc* tnc = nullptr;
  // Index of the first transmitted packet that sent() has not yet returned.
  size_t seen = 0;

  void SetUp() override {
    tnc = test::attachSimulatedTnc(st);
    // A fatal failure here keeps the test body from running, which matters because sent() follows
    // this pointer unchecked.
    ASSERT_NE(tnc, nullptr);
    Settings& s = k.settings;
    s.unprotoPath = "WIDE1-1,WIDE2-1";
    s.utcOffset = -5;
    // Set before initTnc, so the TNC is given this mode's destination, APZKVO. A test that changes
    // the switch later has to call setTncDestination itself.
    s.modernFormats = true;
    updateClock(k);
    initStationLists(k);
    // Own station is slot 0 of both lists. A record is the call padded to 10 columns, the
    // six-digit time, a blank, then the frame body; positions are padded to 80 and status texts to
    // 120 columns.
    k.lists.pList[0] = padTo("K1ABC     211200 @211200/4124.50N/08130.25W-000/000Home", 80);
    k.lists.latest[0] = padTo("K1ABC     211200 @211200/KIVO 5.06a on line.", 120);
    initTnc(k);
  }
  // The packets sent since the last call, as the TNC put them on the air.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    const auto& all = tnc->transmitted();
    for (; seen < all.size(); ++seen) out.push_back(all[seen]);
    return out;
  }
  // For steps that must send exactly one packet. Packets left unread by an earlier step would be
  // counted too, so each step's output has to be taken before the next. With none sent the test
  // fails but gets an empty string, not the back of an empty vector.
  std::string only() {
    std::vector<std::string> s = sent();
    EXPECT_EQ(s.size(), 1u);
    return s.empty() ? "" : s.back();
  }
  // Goes straight to the classifier, past the serial port and the cutting into lines, so any
  // answer is already sent when this returns.
  void hear(const std::string& line) { classifyLine(k, line); }
  int addObject(const std::string& record) {
    // Counts up first, because slot 0 is the own station; the first object lands in slot 1. The
    // index returned is what sendObject wants.
    int i = ++k.lists.pCount;
    k.lists.pList[static_cast<size_t>(i)] = padTo(record, 80);
    return i;
  }
};

// Sends one frame of each kind, collects them, and decodes the lot at the end.
TEST_F(TodaysStation, EveryKindOfFrameDecodesInDireWolf) {
  if (!haveDecoder()) GTEST_SKIP() << "decode_aprs is not installed (Debian package direwolf)";
  struct Frame {
    std::string what, packet;
    std::vector<std::string> decoded;  // what Dire Wolf must say
  };
  std::vector<Frame> frames;
  // Must follow its step at once: it takes the packet through only(), which fails if two steps
  // have sent in between.
  auto take = [&](const std::string& what, std::vector<std::string> decoded) {
    frames.push_back({what, only(), std::move(decoded)});
  };
  // The virtual clock stands still in this test, so the steps are forced to send instead of
  // waiting until they are due.
  k.schedule.forceTx = Force::All;
  beaconStep(k, k.schedule.forceTx);
  take("beacon", {"Status Report", "KIVO 5.06a on line."});
  positionStep(k, k.schedule.forceTx);
  take("fixed position", {"Position with time", "House", "N 41 24.5000, W 081 30.2500", "course 0", "Home"});
  k.lists.pList[0] = padTo("K1ABC     211200 @211200/4124.50N/08130.25W>Mobile", 80);
  positionStep(k, k.schedule.forceTx);
  take("position without course", {"Position with time", "car", "N 41 24.5000, W 081 30.2500", "Mobile"});

  // A GPS fix from today's receiver, fractions and all.
  k.settings.gpsAttached = true;
  // The fix has more digits than the frame holds. Minutes 07.038 are cut to 07.03, while 5.2 knots
  // and 077.3 degrees go out as 077/005; 5 knots is 5.75 miles an hour, which the decoder shows as
  // 6.
  ParseNmeaSentence(k, "\n$GPRMC,171900,A,4807.038,N,01131.000,E,5.2,077.3,211226,003.1,W", 1,
                    left(ownStationRecord(k), 10));
  positionStep(k, k.schedule.forceTx);
  take("GPS position", {"Position with time", "N 48 07.0300, E 011 31.0000", "6 MPH, course 77", "RMC Fix"});

  k.settings.gpsAttached = false;
  k.lists.pList[0] = padTo("K1ABC     211200 @FN41ik]4124.50N/08130.25W-KIVO 5.06a on line.", 80);
  k.map.gridMode = true;
  positionStep(k, k.schedule.forceTx);
  take("grid square", {"Status Report", "Grid square = FN41IK", "KIVO 5.06a on line."});
  // The text set for the TNC's own beacon has to match the status report just sent, locator in
  // capitals and symbol included.
  EXPECT_EQ(k.schedule.pendingTncCommand, "BT >FN41IK/- KIVO 5.06a on line.");
  k.map.gridMode = false;

  // The list marks a live object with "+", which standardFrame refuses, so a packet that decodes
  // as a live object also shows that the mark was changed to "*" on the way.
  sendObject(k, addObject("TRUCK     211200 +******/4124.50N/08130.25W>object"), '+', k.schedule.forceTx);
  take("object", {"Object, \"TRUCK\"", "normal car", "N 41 24.5000, W 081 30.2500", "object"});
  sendObject(k, addObject("BOAT      211200 _******/4125.00N/08131.00Ws/killed"), '_', k.schedule.forceTx);
  take("killed object", {"Killed Object, \"BOAT\"", "N 41 25.0000, W 081 31.0000"});

  Messages& m = k.messages;
  m.outgoing[1] = "N0PEER   :hello there{1";
  // A bulletin is not acknowledged, so its "{2" must be gone from the packet; the message before
  // it keeps "{1".
  m.outgoing[2] = "BLN1     :Net tonight at 8{2";
  m.outgoingCount = 2;
  messageStep(k, k.schedule.forceTx);
  std::vector<std::string> two = sent();
  // Fatal, since the next lines index both packets.
  ASSERT_EQ(two.size(), 2u);
  frames.push_back({"message", two[0], {"APRS Message 1 for \"N0PEER\"", "hello there"}});
  frames.push_back({"bulletin", two[1], {"for \"BLN1\"", "Net tonight at 8"}});

  // The addressee is padded to nine characters, as the format demands. The five-character number
  // must come back whole in the ack.
  hear("N0PEER>APRS::K1ABC    :Hi{12345");
  take("ack", {"ACK message 12345 for \"N0PEER\""});
  // Received and outgoing messages share one window. With two outgoing, the received count is set
  // two below the last index, so the next message finds no room and is answered with a reject.
  m.receivedCount = receivedLastIndex - m.outgoingCount;  // the window is full
  hear("N0PEER>APRS::K1ABC    :one more{7");
  take("reject", {"REJ message 7 for \"N0PEER\""});

  test::TempDir dir;
  for (const Frame& f : frames) {
    // Finding the prefix at position 0 checks the whole header: source, this mode's destination
    // and the path from the settings.
    EXPECT_EQ(f.packet.rfind("K1ABC>APZKVO,WIDE1-1,WIDE2-1:", 0), 0u) << f.what << ": " << f.packet;
    std::string out = decodeAprs(dir, f.packet);
    // The clipped words match either case of their first letter, as in "Invalid" and "invalid".
    for (const char* bad : {"Unknown", "nvalid", "ERROR", "rror"})
      EXPECT_EQ(out.find(bad), std::string::npos) << f.what << ": " << out;
    for (const std::string& want : f.decoded)
      EXPECT_NE(out.find(want), std::string::npos) << f.what << " lacks \"" << want << "\":\n" << out;
  }
}

// True when Dire Wolf shows `text` as a line of its own (a comment).
bool decodedLine(const std::string& out, const std::string& text) {
  // The added line ends let the first and last lines match too. A separator left in front, as in
  // "/Driving north", makes the match fail.
  return ("\n" + out + "\n").find("\n" + text + "\n") != std::string::npos;
}

// Halves go up, so 5.5 gives 006. A number may lack digits on either side of its point, and 360
// stays 360 instead of turning into 000.
TEST(standardFrame, CourseAndSpeedAreRoundedNotCut) {
  struct Case {
    std::string field, expected;
  } cases[] = {{"5.2", "005"}, {"5.7", "006"}, {"5.5", "006"}, {"77.", "077"}, {" .6", "001"}, {"360", "360"}};
  for (const auto& c : cases) {
    // The same number is tried as course and then as speed. The "x" after it stands for a comment
    // and must survive right behind the three digits.
    std::string course =
        standardFrame(FrameKind::Position, "z211200z3859.12N/07629.45W>" + c.field + "/010x", clockAt("211200", 0));
    EXPECT_EQ(course, "@211200z3859.12N/07629.45W>" + c.expected + "/010x") << c.field;
    std::string speed =
        standardFrame(FrameKind::Position, "z211200z3859.12N/07629.45W>090/" + c.field + "x", clockAt("211200", 0));
    EXPECT_EQ(speed, "@211200z3859.12N/07629.45W>090/" + c.expected + "x") << c.field;
  }
}

TEST_F(TodaysStation, AGpsCourseAndSpeedGoOutRoundedAndDecodeSo) {
  struct Case {
    std::string speed, course, sent, decodedCourse;
  } cases[] = {
      {"5.2", "77.5", "078/005", "course 78"},
      {"5.7", "359.6", "360/006", "course 360"},
      {"77.5", "5.2", "005/078", "course 5"},
      {"359.6", "5.7", "006/360", "course 6"},
  };
  k.settings.gpsAttached = true;
  test::TempDir dir;
  for (const auto& c : cases) {
    // The sentence gives speed before course but the frame puts course first, so 5.2 and 77.5 must
    // come out as 078/005.
    ParseNmeaSentence(k, "\n$GPRMC,171900,A,4807.038,N,01131.000,E," + c.speed + "," + c.course + ",211226,003.1,W", 1,
                      left(ownStationRecord(k), 10));
    k.schedule.forceTx = Force::All;
    positionStep(k, k.schedule.forceTx);
    std::string frame = only();
    EXPECT_NE(frame.find(c.sent + "RMC Fix"), std::string::npos) << c.speed << " " << c.course << ": " << frame;
    // The frame itself has been checked by now, so without the decoder just the second half of the
    // round is left out.
    if (!haveDecoder()) continue;
    std::string out = decodeAprs(dir, frame);
    // The line end keeps a longer number from passing for a shorter one.
    EXPECT_NE(out.find(c.decodedCourse + "\n"), std::string::npos) << out;
    EXPECT_TRUE(decodedLine(out, "RMC Fix")) << out;
  }
}

TEST_F(TodaysStation, CommentsAndStatusTextDecodeWithoutTheRecordsSeparators) {
  if (!haveDecoder()) GTEST_SKIP() << "decode_aprs is not installed (Debian package direwolf)";
  test::TempDir dir;
  k.schedule.forceTx = Force::All;
  k.lists.pList[0] = padTo("K1ABC     211200 @211200/4124.50N/08130.25W>045/012/Driving north", 80);
  positionStep(k, k.schedule.forceTx);
  std::string out = decodeAprs(dir, only());
  EXPECT_TRUE(decodedLine(out, "Driving north")) << out;
  sendObject(k, addObject("KIVOBJ1   211200 +******/3902.50N/07625.00Wj045/012/KIVO object test"), '+',
             k.schedule.forceTx);
  out = decodeAprs(dir, only());
  EXPECT_TRUE(decodedLine(out, "KIVO object test")) << out;
  // Grid reporting: the status text is the beacon text alone.
  k.lists.latest[0] = padTo("K1ABC     211200 @FN41ik]KIVO 5.06a on line.", 120);
  beaconStep(k, k.schedule.forceTx);
  std::string frame = only();
  EXPECT_EQ(frame, "K1ABC>APZKVO,WIDE1-1,WIDE2-1:>KIVO 5.06a on line.");
  out = decodeAprs(dir, frame);
  EXPECT_NE(out.find("Status Report"), std::string::npos) << out;
  EXPECT_TRUE(decodedLine(out, "KIVO 5.06a on line.")) << out;
}

TEST_F(TodaysStation, TheSwitchOffSendsTheFramesAsBuilt) {
  k.settings.modernFormats = false;
  // SetUp gave the TNC the modern destination, and changing the setting alone would leave it
  // there; the frames below expect APRS.
  setTncDestination(k);  // what CONTROLS M does
  k.schedule.forceTx = Force::All;
  beaconStep(k, k.schedule.forceTx);
  EXPECT_EQ(only(), "K1ABC>APRS,WIDE1-1,WIDE2-1:@211200/KIVO 5.06a on line.");
  positionStep(k, k.schedule.forceTx);
  EXPECT_EQ(only(), "K1ABC>APRS,WIDE1-1,WIDE2-1:@211200/4124.50N/08130.25W-000/000Home");
  // As built, the beacon text keeps its local time and differs from the frame above in its first
  // character, "/" for "@".
  EXPECT_EQ(k.schedule.pendingTncCommand, "BT /211200/4124.50N/08130.25W-000/000Home");
  k.settings.modernFormats = true;
  // The position has not changed since the last step, so the remembered text is cleared to have
  // the TNC's beacon made again in the new form.
  k.schedule.lastPositionText.clear();
  positionStep(k, k.schedule.forceTx);
  // The TNC's own beacon carries the position without a time that would age.
  EXPECT_EQ(k.schedule.pendingTncCommand, "BT =4124.50N/08130.25W-000/000Home");
}

TEST(TodaysQueries, NoGeneralQueryGoesToAnAprsIsServer) {
  // The setting is a number, and -1 counts as on just as any non-zero value does.
  for (int modern : {0, -1}) {
    test::TestStation st;
    Kivo& k = *st.kivo;
    std::string error;
    std::unique_ptr<SerialPort> port = makeSerialPort("aprsis:127.0.0.1:9,pass=-1", *st.clock, error);
    ASSERT_TRUE(port) << error;
    // The station gets a bare pointer; the port belongs to this loop round and is destroyed before
    // the station, which is why the channel is cleared at the end.
    st.dev.channel[1] = port.get();
    EXPECT_TRUE(tncIsAprsIs(k));
    k.settings.modernFormats = modern;
    k.settings.txEnabled = true;
    k.core.queriesToSend = 2;
    housekeeping(k);
    // One pass with modern formats on drops both waiting queries; with them off it takes one from
    // the count and leaves the other.
    EXPECT_EQ(k.core.queriesToSend, modern ? 0 : 1) << modern;
    st.dev.channel[1] = nullptr;
  }
  // The counter-case: modern formats alone do not make a station on a serial TNC count as an
  // APRS-IS one.
  test::TestStation radio;
  radio.kivo->settings.modernFormats = true;
  EXPECT_FALSE(tncIsAprsIs(*radio.kivo));
}

}  // namespace
}  // namespace kivo
