#include "tnc/scheduler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "messaging/messages.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "sim_tnc.h"
#include "support/station.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

using test::TestStation;

const std::string ownRecord = "K1ABC     211200 z211200/4124.50N/08130.25W-000/000Home";
const std::string onLine = "K1ABC     211200 z211200/KIVO 5.06a on line.";

// A station on the virtual clock whose COM1 is the simulated TNC. Passes
// run as the housekeeping pass runs them: whenever more than 5 seconds
// have gone by.
struct Air {
  double at;         // seconds since the start of the run
  std::string text;  // what went out, without its header
};

struct SchedulerStation {
  explicit SchedulerStation(const std::string& start = "2026-12-21 12:00:00") : st(start) {
    tnc = test::attachSimulatedTnc(st);
    k.lists.pList[0] = padTo(ownRecord, 80);
    k.lists.latest[0] = padTo(onLine, 120);
    startMicros = st.clock->localMicros();
    double t = now(k);
    updateClock(k);
    k.core.lastHousekeeping = t;
    k.schedule.lastScheduleCheck = t;
    k.schedule.nextBeaconTime = t + 2;
    k.schedule.nextPositionTime = t + 2;
  }
  double elapsed() const { return double(st.clock->localMicros() - startMicros) / 1e6; }
  void pass() {
    k.core.lastHousekeeping = now(k);
    updateClock(k);
    transmitPass(k, k.schedule.forceTx);
    collect();
  }
  void collect() {
    const auto& sent = tnc->transmitted();
    const size_t before = tnc->transmittedBefore();
    for (seen = std::max(seen, before); seen < before + sent.size(); ++seen) {
      const std::string& p = sent[seen - before];
      air.push_back({elapsed(), p.substr(p.find(':') + 1)});
    }
  }
  void runFor(double seconds) {
    double end = elapsed() + seconds;
    while (elapsed() < end) {
      st.clock->advance(0.1);
      double since = std::fabs(now(k) - k.core.lastHousekeeping);
      if (since > 5) pass();
    }
  }
  // Times at which frames holding `needle` went out.
  std::vector<double> timesOf(const std::string& needle) const {
    std::vector<double> t;
    for (const auto& a : air)
      if (a.text.find(needle) != std::string::npos) t.push_back(a.at);
    return t;
  }
  std::vector<double> intervals(const std::string& needle) const {
    std::vector<double> t = timesOf(needle), d;
    for (size_t i = 1; i < t.size(); ++i) d.push_back(t[i] - t[i - 1]);
    return d;
  }

  TestStation st;
  Kivo& k = *st.kivo;
  SimTnc* tnc = nullptr;
  int64_t startMicros = 0;
  size_t seen = 0;
  std::vector<Air> air;
};

// Each interval is the period, rounded up to the next pass (every 5 s and a
// little, plus the time a sequence takes).
void expectIntervals(const std::vector<double>& got, const std::vector<double>& periods) {
  ASSERT_GE(got.size(), periods.size());
  for (size_t i = 0; i < periods.size(); ++i) {
    EXPECT_GE(got[i], periods[i]) << "interval " << i;
    EXPECT_LE(got[i], periods[i] + 6.5) << "interval " << i;
  }
}

// Queries ten a second for 80 s: each asks for the reports within a minute
// or so, and together they must not put them off for ever.
TEST(Scheduler, AFloodOfQueriesDoesNotHoldTheReportsOff) {
  for (const char* query : {"W1AW>APRS:?APRS?", "W1AW>APRS:?WX?"}) {
    SCOPED_TRACE(query);
    SchedulerStation s;
    s.k.settings.txEnabled = true;
    s.runFor(20);  // the first beacon and position
    const size_t before = s.air.size();
    const double end = s.elapsed() + 80;
    while (s.elapsed() < end) {
      updateClock(s.k);
      classifyLine(s.k, query);
      s.runFor(0.1);
    }
    size_t positions = 0, beacons = 0;
    for (size_t i = before; i < s.air.size(); ++i) {
      if (s.air[i].text.find("4124.50N") != std::string::npos) ++positions;
      if (s.air[i].text.find("on line") != std::string::npos) ++beacons;
    }
    EXPECT_GE(positions, 1u);
    if (std::string(query).find("?APRS?") != std::string::npos) {
      EXPECT_GE(beacons, 1u);
    }
  }
}

TEST(Scheduler, TheBeaconDecaysFromStartToTheMaximumPeriod) {
  SchedulerStation s;
  s.runFor(3000);
  std::vector<double> beacons = s.timesOf("z211200/KIVO 5.06a on line.");
  ASSERT_GE(beacons.size(), 5u);
  EXPECT_GE(beacons[0], 2);
  EXPECT_LE(beacons[0], 8);
  // About 2, 244, 730 and 1480 seconds, then every 750.
  expectIntervals(s.intervals("z211200/KIVO"), {242, 486, 750, 750});
  EXPECT_NEAR(beacons[1], 244, 10);
  EXPECT_NEAR(beacons[2], 730, 16);
  EXPECT_NEAR(beacons[3], 1480, 22);
  EXPECT_DOUBLE_EQ(s.k.schedule.beaconPeriod, 750);
}

TEST(Scheduler, TheBeaconExchangeWithTheTnc) {
  TestStation st;
  Kivo& k = *st.kivo;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  k.tnc.myCall = "K1ABC";
  k.lists.latest[0] = padTo(onLine, 120);
  bool commandMode = false;
  st.com1->farEnd = [&](FakeSerialPort& port, std::string_view bytes) {
    for (char c : bytes) {
      if (c == '\x03') commandMode = true;
      if (c == '\x03' || (c == '\r' && commandMode)) port.receive("\r\ncmd:");
    }
    if (bytes == "conv\r") commandMode = false;
  };
  k.schedule.forceTx = Force::All;
  k.schedule.pendingTncCommand = "BT /211200z4124.50N/08130.25W-000/000Home";
  beaconStep(k, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written,
            "\x03\rMYCALL K1ABC\rD\rBT /211200z4124.50N/08130.25W-000/000Home\rconv\r"
            "z211200/KIVO 5.06a on line.\r");
  EXPECT_EQ(k.schedule.pendingTncCommand, "");
  EXPECT_EQ(st.textAt(1, 60, 21), " Sending to TNC      ");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(st.row(r).find("*TNC not respondng*"), std::string::npos);
  // A forced beacon leaves the schedule alone.
  EXPECT_DOUBLE_EQ(k.schedule.beaconPeriod, 120);
  EXPECT_DOUBLE_EQ(k.schedule.nextBeaconTime, 0);

  // A silent TNC is reported and still gets its beacon.
  st.com1->farEnd = nullptr;
  st.com1->readAll();
  k.tnc.lineBuffer.clear();
  st.com1->written.clear();
  beaconStep(k, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written, "\x03\rMYCALL K1ABC\rD\rconv\rz211200/KIVO 5.06a on line.\r");
  bool reported = false;
  for (int r = 1; r <= 25; ++r)
    if (st.row(r).find(" *TNC not respondng*") != std::string::npos) reported = true;
  EXPECT_TRUE(reported);
}

TEST(Scheduler, ANewBeaconTextStartsAgainAtEightSeconds) {
  SchedulerStation s;
  s.runFor(300);
  s.st.type("Net tonight 8pm{Enter}");
  enterBeaconText(s.k);
  EXPECT_EQ(rtrim(ownBeaconRecord(s.k)), "K1ABC     " + s.k.core.dtgPadded + "z211200/Net tonight 8pm");
  double typedAt = s.elapsed();
  s.runFor(1500);
  std::vector<double> sent = s.timesOf("z211200/Net tonight 8pm");
  ASSERT_FALSE(sent.empty());
  EXPECT_LE(sent[0] - typedAt, 6);  // at the next pass
  expectIntervals(s.intervals("z211200/Net tonight 8pm"), {18, 38, 78, 158, 318, 638});
  EXPECT_EQ(s.timesOf("z211200/KIVO").size(), 2u);  // the old text stopped
}

TEST(Scheduler, AnUnchangedPositionDecaysAndAMoveStartsAgain) {
  SchedulerStation s;
  s.runFor(400);
  // The position text changed from nothing at the first pass (8 s), then
  // stayed the same: doubling plus 2.
  std::vector<double> times = s.timesOf("-000/000Home");
  ASSERT_GE(times.size(), 5u);
  expectIntervals(s.intervals("-000/000Home"), {8, 18, 38, 78, 158});
  // The report is stamped with the time it goes out.
  std::string last;
  for (const auto& a : s.air)
    if (a.text.find("Home") != std::string::npos) last = a.text;
  EXPECT_EQ(last.substr(0, 5), "z2112");
  EXPECT_NE(last.substr(0, 7), "z211200");
  EXPECT_EQ(last.substr(7), "/4124.50N/08130.25W-000/000Home");
  EXPECT_NE(s.tnc->beaconText().find("4124.50N/08130.25W-000/000Home"), std::string::npos);

  setMid(s.k.lists.pList[0], 26, "4125.00N/08131.00W");
  size_t before = s.timesOf("Home").size();
  s.runFor(600);
  std::vector<double> after = s.timesOf("Home");
  ASSERT_GE(after.size(), before + 3);
  std::vector<double> d = s.intervals("Home");
  // The moved station goes out again within one period and then every 8,
  // 18, 38 ... seconds.
  expectIntervals(std::vector<double>(d.begin() + long(before), d.end()), {8, 18, 38});
  // The TNC's own beacon (used after quitting) now carries the new position.
  EXPECT_NE(s.tnc->beaconText().find("4125.00N/08131.00W"), std::string::npos);
}

TEST(Scheduler, WithAGpsAMovedStationDropsToTheSensorPeriod) {
  SchedulerStation s;
  s.k.settings.gpsAttached = true;
  s.k.settings.sensorTxPeriod = 120;
  s.runFor(20);
  EXPECT_DOUBLE_EQ(s.k.schedule.positionPeriod, 120);
  // No restamping with a GPS: the record's own stamp goes out.
  EXPECT_EQ(s.timesOf("z211200/4124.50N").size(), 1u);
  s.runFor(130);
  EXPECT_DOUBLE_EQ(s.k.schedule.positionPeriod, 242);  // unchanged: doubling plus 2
  setMid(s.k.lists.pList[0], 26, "4125.00N/08131.00W");
  s.runFor(250);
  EXPECT_DOUBLE_EQ(s.k.schedule.positionPeriod, 120);
}

TEST(Scheduler, APositionNeverPlacedIsNeverSent) {
  SchedulerStation s;
  s.k.lists.pList[0] = padTo("K1ABC     211200 z211200/0000.00N/00000.00W/NewUser", 80);
  s.runFor(100);
  EXPECT_TRUE(s.timesOf("NewUser").empty());
  EXPECT_FALSE(s.timesOf("z211200/KIVO").empty());
  EXPECT_DOUBLE_EQ(s.k.schedule.positionPeriod, 78);  // the schedule still ran: 8, 18, 38, 78
}

TEST(Scheduler, FrameTexts) {
  TestStation st;
  Kivo& k = *st.kivo;
  k.lists.pList[0] = padTo(ownRecord, 80);
  EXPECT_EQ(positionFrame(k), "z211200/4124.50N/08130.25W-000/000Home");
  k.map.gridMode = true;
  setMid(k.lists.pList[0], 45, "Grid comment");
  EXPECT_EQ(positionFrame(k), "z211200/Grid comment");
  EXPECT_EQ(objectFrame(padTo("HAMFEST   211200 +211200z4124.50N/08130.25W/", 80), '+'),
            "HAMFEST  *211200z4124.50N/08130.25W/");
  EXPECT_EQ(objectFrame(padTo("HAMFEST   211200 _211200z4124.50N/08130.25W/", 80), '_'),
            "HAMFEST  _211200z4124.50N/08130.25W/");
  k.settings.unprotoPath = "RELAY,WIDE";
  EXPECT_EQ(pingFrame(k), "Ping! (test pkt via RELAY,WIDE)");
}

// Two own objects: a live one and a killed one; a received object is left alone.
void addObjects(Kivo& k) {
  k.lists.pCount = 3;
  k.lists.pList[1] = padTo("HAMFEST   211200 +211200z4124.50N/08130.25W/Sat 9am", 80);
  k.lists.pList[2] = padTo("OLDNET    211200 _211200z4125.50N/08131.25W/", 80);
  k.lists.pList[3] = padTo("THEIRS    211200 *211200z4126.50N/08132.25W/", 80);
  for (int i = 1; i <= 3; ++i) {
    k.lists.objectDecay[size_t(i)] = 8;
    k.lists.objectDue[size_t(i)] = now(k);
  }
}

TEST(Scheduler, ObjectsDecayByOneAndAHalfPlusTwo) {
  SchedulerStation s;
  addObjects(s.k);
  s.runFor(400);
  expectIntervals(s.intervals("HAMFEST  *"), {14, 23, 36.5, 56.75, 87.125});
  expectIntervals(s.intervals("OLDNET   _"), {14, 23, 36.5});
  EXPECT_TRUE(s.timesOf("THEIRS").empty());
  EXPECT_TRUE(s.k.schedule.objectsPresent);
  // The decay steps themselves, exactly.
  SchedulerStation exact;
  addObjects(exact.k);
  std::vector<double> steps;
  for (int i = 0; i < 4; ++i) {
    exact.k.lists.objectDue[1] = 0;
    sendObject(exact.k, 1, 0, exact.k.schedule.forceTx);
    steps.push_back(double(exact.k.lists.objectDecay[1]));
  }
  EXPECT_EQ(steps, (std::vector<double>{14, 23, 36.5, 56.75}));
}

TEST(Scheduler, ObjectsWaitForUplinksAndXmt) {
  SchedulerStation s;
  addObjects(s.k);
  s.k.settings.uplinksEnabled = false;
  s.runFor(60);
  EXPECT_TRUE(s.timesOf("HAMFEST").empty());
  EXPECT_FALSE(s.k.schedule.objectsPresent);
}

TEST(Scheduler, XSendsEverythingWithoutTouchingAPeriod) {
  SchedulerStation s;
  addObjects(s.k);
  s.runFor(20);
  s.k.settings.txEnabled = false;
  size_t sentBefore = s.air.size();
  s.runFor(60);
  EXPECT_EQ(s.air.size(), sentBefore);  // XMT off: nothing scheduled goes out

  Schedule before = s.k.schedule;
  StationLists lists = s.k.lists;
  s.k.schedule.forceTx = Force::All;
  s.pass();
  std::vector<std::string> texts;
  for (size_t i = sentBefore; i < s.air.size(); ++i) texts.push_back(s.air[i].text.substr(0, 10));
  std::string stamp = s.k.core.entryStamp;  // the position is restamped as it goes
  EXPECT_EQ(texts, (std::vector<std::string>{"z211200/KI", stamp + "/41", "HAMFEST  *", "OLDNET   _"}));
  EXPECT_EQ(s.k.schedule.forceTx, Force::None);
  EXPECT_DOUBLE_EQ(s.k.schedule.beaconPeriod, before.beaconPeriod);
  EXPECT_DOUBLE_EQ(s.k.schedule.nextBeaconTime, before.nextBeaconTime);
  EXPECT_DOUBLE_EQ(s.k.schedule.positionPeriod, before.positionPeriod);
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(s.k.lists.objectDecay[i], lists.objectDecay[i]);
    EXPECT_EQ(s.k.lists.objectDue[i], lists.objectDue[i]);
  }
}

TEST(Scheduler, MidnightReBasesEveryDueTime) {
  SchedulerStation s("2026-12-21 23:40:00");
  addObjects(s.k);
  s.runFor(2100);  // to 00:15
  ASSERT_LT(now(s.k), 1000);
  // Every kind kept going across midnight: nothing stalled until tomorrow
  // and nothing went out twice at once. A due time is re-based to its
  // period after 0, so one interval may grow to nearly two periods.
  for (const char* needle : {"KIVO", "Home", "HAMFEST", "OLDNET"}) {
    std::vector<double> d = s.intervals(needle);
    ASSERT_FALSE(d.empty()) << needle;
    for (double x : d) {
      EXPECT_GT(x, 5) << needle;
      EXPECT_LT(x, 2 * 750 + 10) << needle;
    }
    EXPECT_GT(s.timesOf(needle).back(), 1200) << needle;  // still sent after midnight
  }
  // Just after midnight the due times are their periods after 0.
  SchedulerStation m("2026-12-21 23:59:58");
  addObjects(m.k);
  m.k.schedule.beaconPeriod = 242;
  m.k.schedule.nextBeaconTime = 86398 + 200;
  m.k.schedule.positionPeriod = 62;
  m.k.schedule.nextPositionTime = 86398 + 50;
  m.k.lists.objectDecay[1] = 23;
  m.k.lists.objectDue[1] = 86398 + 20;
  m.st.clock->advance(5);
  m.pass();
  EXPECT_DOUBLE_EQ(m.k.schedule.nextBeaconTime, 242);
  EXPECT_DOUBLE_EQ(m.k.schedule.nextPositionTime, 62);
  EXPECT_DOUBLE_EQ(m.k.lists.objectDue[1], 23);
  EXPECT_TRUE(m.air.empty());
}

TEST(Scheduler, TheGateWarningIsShownOnVhfOnly) {
  for (int hf : {0, -1}) {
    TestStation st;
    Kivo& k = *st.kivo;
    k.settings.unprotoPath = "RELAY,GATE,WIDE";
    k.settings.hfBand = hf;
    sendNotice(k);
    EXPECT_EQ(st.textAt(1, 60, 21), " Sending to TNC      ");
    ASSERT_FALSE(st.speaker->tones.empty());
    EXPECT_EQ(st.speaker->tones[0].frequency, 3000);
    if (hf) {
      EXPECT_EQ(st.speaker->beeps, 0);
      EXPECT_EQ(rtrim(st.row(10)), "");
      continue;
    }
    EXPECT_EQ(st.speaker->beeps, 2);
    EXPECT_EQ(st.textAt(10, 17, 49), " You have GATE included in your VHF path!  Every ");
    EXPECT_EQ(st.textAt(17, 17, 49), " onto VHF.  The net will choke if VHFers use it. ");
    EXPECT_EQ(st.dev.screen.point(121, 119), 12);
    st.snapshot("gate_warning");
  }
  TestStation quiet;
  quiet.kivo->settings.quiet = true;
  sendNotice(*quiet.kivo);
  EXPECT_TRUE(quiet.speaker->tones.empty());
  EXPECT_EQ(quiet.speaker->beeps, 0);
}

TEST(Scheduler, PingGoesOutOnlyWithXmtOn) {
  TestStation st;
  Kivo& k = *st.kivo;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  k.settings.unprotoPath = "RELAY,WIDE";
  sendPing(k);
  EXPECT_EQ(st.com1->written, "Ping! (test pkt via RELAY,WIDE)\r");
  st.com1->written.clear();
  k.settings.txEnabled = false;
  sendPing(k);
  EXPECT_EQ(st.com1->written, "");
  EXPECT_EQ(st.textAt(1, 60, 21), " Sending to TNC      ");
}

TEST(Scheduler, MessagesFirstToEachRecipientDecayingUnlessForced) {
  TestStation st;
  Kivo& k = *st.kivo;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  std::vector<std::string> lines = {
      "W1AW     :first{1",   // sent
      "W1AW     :second{2",  // waits for the first one's ack
      "N0XYZ    *ACK* {3",   // acknowledged: skipped
      "N0XYZ    :fourth{4",  // the first pending one to N0XYZ
  };
  std::vector<double> due(4, now(k) - 1), period(4, 8);
  OutgoingQueue q;
  q.count = 4;
  q.lines = lines;
  q.due = due;
  q.period = period;
  messageStepOver(k, q, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written, "W1AW     :first{1\rN0XYZ    :fourth{4\r");
  EXPECT_EQ(period, (std::vector<double>{14, 8, 8, 14}));
  EXPECT_TRUE(k.messages.messagesPending);
  EXPECT_NEAR(k.messages.nextMessageWake, now(k) + 14, 0.01);

  // Not due yet: nothing; X forces both out and leaves the periods.
  st.com1->written.clear();
  messageStepOver(k, q, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written, "");
  k.schedule.forceTx = Force::All;
  messageStepOver(k, q, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written, "W1AW     :first{1\rN0XYZ    :fourth{4\r");
  EXPECT_EQ(period, (std::vector<double>{14, 8, 8, 14}));
  // T forces them only while the message window is shown.
  st.com1->written.clear();
  k.schedule.forceTx = Force::Messages;
  messageStepOver(k, q, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written, "");
  q.windowShown = true;
  messageStepOver(k, q, k.schedule.forceTx);
  EXPECT_EQ(st.com1->written, "W1AW     :first{1\rN0XYZ    :fourth{4\r");

  // The decay itself: 8, 14, 23, 36.5 ... up to the maximum.
  k.schedule.forceTx = Force::None;
  k.settings.maxTxPeriod = 50;
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i) {
    due[0] = now(k) - 1;
    messageStepOver(k, q, k.schedule.forceTx);
    seen.push_back(period[0]);
  }
  EXPECT_EQ(seen, (std::vector<double>{23, 36.5, 50, 50}));

  // A count beyond the slots given is held to them.
  q.count = 99;
  messageStepOver(k, q, k.schedule.forceTx);
}

TEST(Scheduler, WithATryLimitAMessageIsGivenUpAfterItsLastTryHadItsTime) {
  TestStation st;
  Kivo& k = *st.kivo;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  std::vector<std::string> lines = {"W1AW     :first{11", "W1AW     :second{12", "BLN1     :net{13"};
  std::vector<double> due(3, now(k) - 1), period(3, 8);
  std::vector<int> tries(3, 0);
  OutgoingQueue q;
  q.count = 3;
  q.lines = lines;
  q.due = due;
  q.period = period;
  q.tries = tries;
  q.tryLimit = 2;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(messageStepOver(k, q, k.schedule.forceTx));
    due[0] = due[2] = now(k) - 1;
  }
  EXPECT_EQ(tries, (std::vector<int>{2, 0, 2}));
  // Forced sends are the operator's and do not count.
  st.com1->written.clear();
  k.schedule.forceTx = Force::All;
  EXPECT_FALSE(messageStepOver(k, q, k.schedule.forceTx));
  EXPECT_EQ(st.com1->written, "W1AW     :first{11\rBLN1     :net{13\r");
  k.schedule.forceTx = Force::None;
  EXPECT_EQ(tries, (std::vector<int>{2, 0, 2}));
  // Due once more: given up, marked, and the next one to W1AW goes.
  st.com1->written.clear();
  EXPECT_TRUE(messageStepOver(k, q, k.schedule.forceTx));
  EXPECT_EQ(lines[0], "W1AW     *???* {11");
  EXPECT_EQ(lines[2], "BLN1     *END* 3");  // the mark covers columns 10-15, as an ack's does
  EXPECT_EQ(st.com1->written, "W1AW     :second{12\r");
  // Without a limit (the switch off) nothing is given up.
  lines[1] = "W1AW     :second{12";
  tries[1] = 99;
  due[1] = now(k) - 1;
  q.tryLimit = 0;
  EXPECT_FALSE(messageStepOver(k, q, k.schedule.forceTx));
  EXPECT_EQ(lines[1], "W1AW     :second{12");
}

TEST(Scheduler, BeaconTextEntryAndDisplay) {
  TestStation st;
  Kivo& k = *st.kivo;
  k.settings.myCallPadded = "K1ABC    ";
  k.core.dtgPadded = "211230 ";
  k.core.entryStamp = "@211230";
  // With ":" in column 25 the stamp is renewed; otherwise columns 18-25 stay.
  k.lists.latest[0] = padTo("K1ABC     211200 z211200:Old text", 120);
  st.type("New text{Enter}");
  enterBeaconText(k);
  EXPECT_EQ(rtrim(ownBeaconRecord(k)), "K1ABC     211230 @211230:New text");
  EXPECT_EQ(ownBeaconRecord(k).size(), 120u);
  EXPECT_DOUBLE_EQ(k.schedule.beaconPeriod, 8);
  EXPECT_EQ(st.textAt(24, 1, 34), " Beacon Text is: @211230:New text ");

  k.lists.latest[0] = padTo("K1ABC     211200 z211200/Old text", 120);
  k.map.gridMode = true;
  k.lists.pList[0] = padTo(ownRecord, 80);
  st.type("Grid beacon{Enter}");
  enterBeaconText(k);
  EXPECT_EQ(rtrim(ownBeaconRecord(k)), "K1ABC     211230 z211200/Grid beacon");
  EXPECT_EQ(rtrim(mid(ownStationRecord(k), 45)), "Grid beacon");

  // An empty answer changes nothing.
  std::string before = ownBeaconRecord(k);
  k.schedule.beaconPeriod = 242;
  st.type("{Enter}");
  enterBeaconText(k);
  EXPECT_EQ(ownBeaconRecord(k), before);
  EXPECT_DOUBLE_EQ(k.schedule.beaconPeriod, 242);

  // A long text shows its first 63 characters on row 24 and the rest from
  // column 81 of the record on row 25.
  std::string longText = padTo("A", 95);
  for (size_t i = 0; i < longText.size(); ++i) longText[i] = char('A' + i % 26);
  setMid(k.lists.latest[0], 26, longText);
  showBeaconText(k);
  EXPECT_EQ(st.textAt(24, 18, 63), mid(ownBeaconRecord(k), 18, 63));
  EXPECT_EQ(st.textAt(25, 1, 66), mid(ownBeaconRecord(k), 81, 40) + std::string(26, ' '));
}

TEST(Scheduler, RestampWritesTheCurrentTime) {
  TestStation st;
  Kivo& k = *st.kivo;
  k.lists.pList[0] = padTo(ownRecord, 80);
  k.core.dtg = "221505";
  k.core.entryStamp = "@221505";
  restampOwnRecord(k);
  EXPECT_EQ(rtrim(ownStationRecord(k)), "K1ABC     221505 @221505/4124.50N/08130.25W-000/000Home");
}

}  // namespace
}  // namespace kivo
