// The station keeps working while the operator types: lines heard while a
// prompt, a menu or a one-key wait is open are stored, messages to the
// station are acknowledged at once, the schedule runs on time, and the
// prompt and the typed text stay as they are. Also a busy text TNC whose
// monitored frames come before and behind its "cmd:" prompt.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "../map/map_fixture.h"
#include "app/station.h"
#include "base/error_trap.h"
#include "map/map_files.h"
#include "tnc/terminal.h"
#include "base/kivo.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

std::string demoConfig() {
  std::ifstream in(std::string(KIVO_TEST_SOURCE_DIR) + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Keys and far-end events at station times counted from its start, and a
// look at the station every time anything polls the keyboard (the main
// loop and every dialogue wait do).
class Timeline final : public Keyboard {
public:
  explicit Timeline(Clock& clock) : clock_(clock), start_(clock.now()) {}
  void key(double at, std::string k) { events_.push_back({at, std::move(k), nullptr}); }
  void act(double at, std::function<void()> f) { events_.push_back({at, "", std::move(f)}); }
  std::function<void()> onPoll;
  double elapsed() const { return clock_.now() - start_; }
  bool done() const { return events_.empty(); }
  std::string inkey() override {
    if (onPoll) onPoll();
    if (events_.empty() || elapsed() < events_.front().at) return "";
    Event e = std::move(events_.front());
    events_.pop_front();
    if (e.act) {
      e.act();
      return "";
    }
    return e.key;
  }

private:
  struct Event {
    double at;
    std::string key;
    std::function<void()> act;
  };
  Clock& clock_;
  double start_;
  std::deque<Event> events_;
};

struct BusyStation : TestStation {
  // `com1` other than empty: the device behind COM1 (the fake port if not).
  explicit BusyStation(bool modern = false, const std::string& com1Device = "", const std::string& capture = "") {
    dir.write("MAPLIST.kvo", test::mapListText(39, 76.5, 64, {"TEST.MAP,39,76.5,900"}));
    dir.write("MAPS/TEST.MAP", test::mapFileText(39, 76.5, 60, {{2, 10, 10, 50, 50}}));
    dir.write("CFIG506.KVO", demoConfig());
    if (!com1Device.empty()) {
      dir.write("CAPTURE.TXT", capture);
      dev.ports.erase("COM1");
      dev.comDevice["COM1"] = com1Device + (dir.path() / "CAPTURE.TXT").string() + ",pace=0.1";
    }
    if (!startUp(*kivo)) ADD_FAILURE() << "the station did not start";
    kivo->settings.modernFormats = modern;
    timeline = std::make_unique<Timeline>(*clock);
    dev.keyboard = timeline.get();
  }
  // Runs the main loop until every event is done and `seconds` have passed.
  void runFor(double seconds) {
    while (!timeline->done() || timeline->elapsed() < seconds) ASSERT_TRUE(mainLoopStep(*kivo));
  }
  // Lines from `count` stations, numbered from `first`.
  static std::string burst(int first, int count) {
    std::string bytes;
    for (int i = first; i < first + count; ++i)
      bytes += "W" + std::to_string(i) + "XY>APRS:!39" + std::to_string(10 + i % 50) + ".00N/076" +
               std::to_string(10 + i % 40) + ".00W-busy " + std::to_string(i) + "\r\n";
    return bytes;
  }
  bool heard(int i) { return LookupLatest(*kivo, padTo("W" + std::to_string(i) + "XY", 10)) >= 1; }
  // How many of the stations first..first+count-1 are labelled on screen.
  int shown(int first, int count) {
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += row(r) + "\n";
    int n = 0;
    for (int i = first; i < first + count; ++i)
      n += screen.find("W" + std::to_string(i) + "XY") != std::string::npos ? 1 : 0;
    return n;
  }
  std::unique_ptr<Timeline> timeline;
};

TEST(BusyDialogue, AMessageArrivingWhileTheComposePromptIsOpenIsAcknowledgedAtOnce) {
  struct Case {
    bool modern;
    std::string line, ack;
  };
  const Case cases[] = {
      {false, "W1AW>APRS:KV0DMO   :are you there{7\r\n", "W1AW     :ack7\r"},
      {true, "W1AW>APZ123,WIDE1-1::KV0DMO   :are you there{42\r\n", ":W1AW     :ack42\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modern ? "today's format" : "own format");
    BusyStation st(c.modern);
    int promptRow = 0, pollsToAck = -1, polls = 0;
    bool delivered = false;
    std::string promptAfterAck;
    st.timeline->key(1, "S");
    st.timeline->act(5, [&] {
      for (int r = 1; r <= 25; ++r)
        if (st.row(r).rfind("To:", 0) == 0) promptRow = r;
      st.com1->written.clear();
      st.com1->receive(c.line);
      delivered = true;
    });
    st.timeline->onPoll = [&] {
      if (!delivered || pollsToAck >= 0) return;
      ++polls;
      if (st.com1->written.find(c.ack) != std::string::npos) {
        pollsToAck = polls;
        promptAfterAck = st.row(promptRow);
      }
    };
    st.timeline->key(20, "\x1b");
    st.timeline->key(21, "\x1b");
    st.runFor(22);
    ASSERT_GT(promptRow, 0);
    // The poll after the one that delivered it sees the ack: the step that
    // ran between the two keyboard looks read, stored and answered it.
    EXPECT_EQ(pollsToAck, 1);
    EXPECT_EQ(promptAfterAck.substr(0, 3), "To:");
  }
}

// With nothing heard, the screen under an open prompt stays exactly as the
// prompt drew it while housekeeping, the status box and two positions run.
TEST(BusyDialogue, AQuietPromptLeavesTheScreenAsItWas) {
  BusyStation st;
  std::vector<uint8_t> opened, later;
  size_t sentBefore = 0;
  st.timeline->key(1, "S");
  st.timeline->act(2, [&] {
    opened = st.dev.screen.pixels();
    sentBefore = st.com1->written.size();
  });
  st.timeline->act(40, [&] { later = st.dev.screen.pixels(); });
  st.timeline->key(41, "\x1b");
  st.runFor(42);
  EXPECT_GT(st.com1->written.size(), sentBefore);  // the schedule ran meanwhile
  ASSERT_EQ(opened.size(), later.size());
  EXPECT_TRUE(opened == later);
}

TEST(BusyDialogue, LinesArrivingDuringAMenuOrAPageAreInTheListsBeforeItCloses) {
  struct Case {
    const char* screen;  // the screen on view, by its key ("" the map)
    const char* key;
    int row;
    std::string shown;  // what the dialogue shows there, through the traffic
  };
  const Case cases[] = {
      {"", "F", 25, " FILE CMDs: Append, DOS"},             // a menu on the prompt row
      {"", "Q", 10, " Hit RETURN to go back to program."},  // the quit page
      {"L", "F", 25, " FILE CMDs: Append, DOS"},            // a menu over the LATEST list
      {"P", "F", 25, " FILE CMDs: Append, DOS"},            // and over the P-list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + c.key);
    BusyStation st;
    if (*c.screen) st.timeline->key(0.5, c.screen);
    st.timeline->key(1, c.key);
    for (int b = 0; b < 4; ++b)
      st.timeline->act(2 + b, [&st, b] { st.com1->receive(BusyStation::burst(100 + 12 * b, 12)); });
    int missing = -1, labelledDuring = -1;
    std::string shown;
    st.timeline->act(9, [&] {
      missing = 0;
      for (int i = 100; i < 148; ++i) missing += st.heard(i) ? 0 : 1;
      shown = st.row(c.row);
      labelledDuring = st.shown(100, 48);
    });
    st.timeline->key(10, "\r");
    st.runFor(11);
    EXPECT_EQ(missing, 0);  // 48 lines, more than the 2048-byte port holds
    EXPECT_EQ(shown.substr(0, c.shown.size()), c.shown);
    // The dialogue kept the screen; the map shows the stations once it closed.
    EXPECT_EQ(labelledDuring, 0);
    EXPECT_GE(st.shown(100, 48), 5);
    EXPECT_FALSE(st.com1->takeOverflow());
    EXPECT_FALSE(st.kivo->core.quitRequested);
  }
}

TEST(BusyDialogue, TheScheduleKeepsItsFramesAndTimesWhileAPromptIsOpen) {
  struct Sent {
    double at;
    std::string bytes;
  };
  auto sent = [](bool prompt) {
    BusyStation st;
    std::vector<Sent> writes;
    st.com1->farEnd = [&](FakeSerialPort&, std::string_view bytes) {
      writes.push_back({st.timeline->elapsed(), std::string(bytes)});
    };
    if (prompt) {
      st.timeline->key(3, "S");
      st.timeline->key(250, "\x1b");
      st.timeline->key(251, "\x1b");
    }
    st.runFor(260);
    return writes;
  };
  std::vector<Sent> free = sent(false), typing = sent(true);
  size_t frames = 0;
  ASSERT_EQ(typing.size(), free.size());
  for (size_t i = 0; i < free.size(); ++i) {
    EXPECT_EQ(typing[i].bytes, free[i].bytes) << i;
    EXPECT_NEAR(typing[i].at, free[i].at, 0.5) << i;
    if (free[i].bytes.find("3858.50N/07629.50W-") != std::string::npos) ++frames;
  }
  EXPECT_GE(frames, 4u);  // positions at about 2, 10, 28, 66, 144 s
}

TEST(BusyDialogue, TheTextTypedAroundBurstsOfTrafficIsWhatTheStationSends) {
  BusyStation st;
  st.timeline->key(1, "S");
  for (char ch : std::string("W1AW\r")) st.timeline->key(2, std::string(1, ch));
  for (char ch : std::string("hel")) st.timeline->key(3, std::string(1, ch));
  st.timeline->act(4, [&] { st.com1->receive(BusyStation::burst(200, 20)); });
  for (char ch : std::string("lo th")) st.timeline->key(5, std::string(1, ch));
  st.timeline->act(6, [&] { st.com1->receive(BusyStation::burst(220, 20)); });
  std::string typedRow;
  st.timeline->act(7, [&] {
    for (int r = 1; r <= 25; ++r)
      if (st.row(r).rfind("Entr MsgText:", 0) == 0) typedRow = st.row(r);
    st.snapshot("busy_dialogue_typing");  // the compose row through two bursts
  });
  for (char ch : std::string("ere\r")) st.timeline->key(8, std::string(1, ch));
  st.runFor(12);
  EXPECT_EQ(rtrim(typedRow), "Entr MsgText:hello th");
  EXPECT_NE(st.com1->written.find("W1AW     :hello there{1\r"), std::string::npos);
  EXPECT_TRUE(st.heard(200));
  EXPECT_TRUE(st.heard(239));
}

TEST(BusyDialogue, TheGpsIsReadWhileAPromptIsOpen) {
  BusyStation st;
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, error), 0) << error;
  st.kivo->settings.gpsAttached = true;
  std::string own;
  st.timeline->key(1, "S");
  st.timeline->act(
      3, [&] { st.com2->receive("\r\n$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394,003.1,W*64\r\n"); });
  st.timeline->act(8, [&] { own = ownStationRecord(*st.kivo); });
  st.timeline->key(9, "\x1b");
  st.runFor(10);
  EXPECT_NE(own.find("4808.00N/01131.00E"), std::string::npos) << own;
}

// The new-path question keeps the TNC in command mode: an ack sent while it
// is open goes out in converse mode, and the TNC is back in command mode for
// the path the operator then types.
TEST(BusyDialogue, AnAckWhileTheTncIsHeldInCommandModeIsSentAsAFrame) {
  BusyStation st;
  st.timeline->key(2, "U");
  st.timeline->act(3, [&] {
    st.com1->written.clear();
    st.com1->receive("W1AW>APRS:KV0DMO   :are you there{7\r\n");
  });
  for (char ch : std::string("WIDE2-2\r")) st.timeline->key(5, std::string(1, ch));
  st.runFor(8);
  const std::string& w = st.com1->written;
  const size_t ack = w.find("conv\rW1AW     :ack7\r\x03");
  ASSERT_NE(ack, std::string::npos) << w;
  EXPECT_LT(ack, w.find("UNPROTO APRS VIA WIDE2-2\r"));
}

TEST(BusyDialogue, ATrackReplayKeepsTheStationListening) {
  BusyStation st;
  st.com1->receive(BusyStation::burst(400, 20));  // the track memory to replay
  st.timeline->key(2, "O");
  st.timeline->key(3, "R");
  st.timeline->key(4, "\r");  // every station
  bool replaying = false;
  int heardDuring = 0;
  st.timeline->act(5, [&] { st.com1->receive(BusyStation::burst(500, 10)); });
  st.timeline->act(6, [&] {
    replaying = st.kivo->plot.replayRunning;
    for (int i = 500; i < 510; ++i) heardDuring += st.heard(i) ? 1 : 0;
  });
  st.runFor(20);
  EXPECT_TRUE(replaying);
  EXPECT_EQ(heardDuring, 10);
}

// A text TNC on a busy channel: every answer comes behind frames it
// monitored meanwhile, and a frame may come glued behind its "cmd:".
TEST(BusyDialogue, ABusyTextTncLosesNoLineAcrossABeaconAndIsNotCalledDead) {
  BusyStation st;
  bool command = false;
  int next = 300;
  st.com1->farEnd = [&](FakeSerialPort& port, std::string_view bytes) {
    if (bytes.find('\x03') != std::string_view::npos) {
      command = true;
      port.receive(BusyStation::burst(next, 2) + "\r\ncmd:" + BusyStation::burst(next + 2, 1));
      next += 3;
      return;
    }
    if (!command) return;  // a frame sent in converse mode
    if (bytes == "conv\r") command = false;
    port.receive(BusyStation::burst(next++, 1) + (command ? "\r\ncmd:" : ""));
  };
  bool notice = false;
  st.timeline->onPoll = [&] {
    for (int r = 1; r <= 25; ++r)
      if (st.row(r).find("not respondng") != std::string::npos) notice = true;
  };
  st.timeline->key(2, "X");  // a forced beacon, then the scheduled ones
  st.runFor(60);
  ASSERT_GE(next, 310);
  EXPECT_FALSE(notice);
  for (int i = 300; i < next; ++i) EXPECT_TRUE(st.heard(i)) << i;
}

// The TNC simulator playing a busy channel, a line every 0.1 s, while the
// station beacons: the lines played during each exchange are heard too.
TEST(BusyDialogue, TheSimulatedTncOnABusyChannelLosesNoLineToABeacon) {
  std::string capture;
  for (int i = 600; i < 650; ++i)
    capture += "W" + std::to_string(i) + "XY>APRS,WIDE2-1:!3920.00N/07620.00W-sim " + std::to_string(i) + "\n";
  BusyStation st(false, "sim:", capture);
  bool notice = false;
  st.timeline->onPoll = [&] {
    for (int r = 1; r <= 25; ++r)
      if (st.row(r).find("not respondng") != std::string::npos) notice = true;
  };
  for (double at : {1.0, 2.5, 4.0}) st.timeline->key(at, "X");  // forced beacons while it plays
  st.runFor(8);
  EXPECT_FALSE(notice);
  int missing = 0;
  for (int i = 600; i < 650; ++i) missing += st.heard(i) ? 0 : 1;
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The short waits a key handler holds the operator in (a missing-map
// notice, the error page, a talk with the sensor port) keep hearing and
// answering beneath, as the longer dialogues do.
TEST(BusyDialogue, ShortWaitsBeforeTheOperatorAnswerAMessageAtOnce) {
  struct Case {
    const char* what;
    std::function<void(BusyStation&)> wait;
    bool answered = true;
  };
  auto missingMap = [](BusyStation& st) {
    st.kivo->map.list[2] = st.kivo->map.list[1];
    st.kivo->map.list[2].name = padTo("GONE.MAP", 12);
    EnsureMapLoaded(*st.kivo, 2);
  };
  const Case cases[] = {
      {"missing map notice", missingMap},
      {"error page", [](BusyStation& st) { trapError(*st.kivo, 9999); }},
      {"sensor terminal",
       [](BusyStation& st) {
         st.kivo->settings.gpsAttached = true;
         sensorTerminal(*st.kivo);
       }},
      // Reached from the loop's own reading, the notice must not read again.
      {"notice inside the loop's work",
       [&](BusyStation& st) {
         ++st.kivo->core.loopWorkDepth;
         missingMap(st);
         --st.kivo->core.loopWorkDepth;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BusyStation st;
    st.runFor(1);
    st.timeline->key(st.timeline->elapsed() + 3, "\r");
    st.timeline->key(st.timeline->elapsed() + 3, "\x1b");
    st.com1->written.clear();
    st.com1->receive("W1AW>APRS:KV0DMO   :are you there{7\r\n");
    c.wait(st);
    EXPECT_EQ(st.com1->written.find("W1AW     :ack7\r") != std::string::npos, c.answered) << st.com1->written;
  }
}

// The title's bottom line tells what the station does beneath a prompt: the
// classic line in the classic formats, a true one of the same width today.
TEST(BusyDialogue, TheTitleLineMatchesTheFormatsMode) {
  struct Case {
    bool fileSetting, commandLine;
    std::string line;
  };
  const std::string classic = " ***|  Packet Processing is SUSPENDED while blue-boxed PROMPTS are visible |***";
  const std::string today = " ***|  Packets are heard, acked and sent on time while PROMPTS are visible |***";
  for (const Case& c : {Case{false, false, classic}, Case{true, false, today}, Case{false, true, today}}) {
    TestStation st;
    st.kivo->settings.modernFormats = c.fileSetting;
    st.kivo->core.modernFormatsSwitch = c.commandLine;
    showTitle(*st.kivo);
    EXPECT_EQ(st.row(25), c.line + " ");
    EXPECT_EQ(c.line.size(), classic.size());
    if (c.line == today) st.snapshot("title_today");
  }
}

}  // namespace
}  // namespace kivo
