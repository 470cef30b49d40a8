// Today's standard messages both ways: the parser's table, and a station in
// today's mode talking to a peer that knows only the standard message
// frames (the peer builds and reads them itself, not with station code).
#include "messaging/standard_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "messaging/messages.h"
#include "stations/lists.h"
#include "support/decode_aprs.h"
#include "support/station.h"
#include "tnc/tnc_link.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

TEST(StandardMessageParser, Table) {
  using K = StandardMessage::Kind;
  struct Case {
    std::string payload;
    K kind = K::Message;
    std::string addressee, text, id, replyAck;
  } cases[] = {
      {":N0KIV-9  :Hi{5", K::Message, "N0KIV-9", "Hi", "5", ""},
      {":N0KIV-9  :Hi{5\r\n", K::Message, "N0KIV-9", "Hi", "5", ""},  // a line end left on
      {":N0KIV-9  :Hi there{AB12C", K::Message, "N0KIV-9", "Hi there", "AB12C", ""},
      {":N0KIV-9  :reply{MM}AA", K::Message, "N0KIV-9", "reply", "MM", "AA"},
      {":N0KIV-9  :capable{12}", K::Message, "N0KIV-9", "capable", "12", ""},
      {":N0KIV-9  :no number at all", K::Message, "N0KIV-9", "no number at all", "", ""},
      {":N0KIV-9  :", K::Message, "N0KIV-9", "", "", ""},
      {":N0KIV-9  :ack1", K::Ack, "N0KIV-9", "", "1", ""},
      {":N0KIV-9  :ACK12345", K::Ack, "N0KIV-9", "", "12345", ""},
      {":N0KIV-9  :rej7", K::Reject, "N0KIV-9", "", "7", ""},
      {":BLN1     :Net at 8 pm", K::Message, "BLN1", "Net at 8 pm", "", ""},
      {":ABCDEFGHI:nine{1", K::Message, "ABCDEFGHI", "nine", "1", ""},
  };
  for (const auto& c : cases) {
    StandardMessage m;
    ASSERT_TRUE(parseStandardMessage(c.payload, m)) << c.payload;
    EXPECT_EQ(m.kind, c.kind) << c.payload;
    EXPECT_EQ(m.addressee, c.addressee) << c.payload;
    EXPECT_EQ(m.text, c.text) << c.payload;
    EXPECT_EQ(m.id, c.id) << c.payload;
    EXPECT_EQ(m.replyAck, c.replyAck) << c.payload;
  }
  // Malformed: never answered.
  const char* malformed[] = {
      ":N0KIV-9  :Hi{123456",  // an ID over 5 characters
      ":N0KIV-9  :Hi{1-2",     // not letters or digits
      ":N0KIV-9  :Hi{",        // an empty ID
      ":N0KIV-9  :ack",        // an ack of nothing
      ":N0KIV-9  :ack123456",
      ":N0KIV-9  :reply{MM}TOOLONG",
      ":N0KIV-9  :bell\x07{1",  // control characters
      ":N0KIV-9  :Hi\r{1",
      ":N0KIV-9   Hi{1",  // no closing ":"
      ":N0KIV-9:Hi{1",    // an addressee cut short
      ":N0 KIV   :Hi{1",  // a blank inside it
      ":         :Hi{1",  // no addressee
      ":N0KIV",
      ":",
      "",
  };
  for (const char* payload : malformed) {
    StandardMessage m;
    EXPECT_FALSE(parseStandardMessage(payload, m)) << payload;
  }
  StandardMessage m;
  ASSERT_TRUE(parseStandardMessage(":N0KIV-9  :reply{MM}AA", m));
  EXPECT_EQ(stationMessageLine(m), "N0KIV-9  :reply{MM");
  ASSERT_TRUE(parseStandardMessage(":N0KIV-9  :ACK12345", m));
  EXPECT_EQ(stationMessageLine(m), "N0KIV-9  :ack12345");
}

// ------------------------------------------------------------ the peer

// A station of today that knows nothing of KIVO: it writes and reads the
// standard message frame ":ADDRESSEE:text{ID" by itself.
struct Peer {
  std::string call;
  std::shared_ptr<SimChannel> channel;
  size_t read = 0;
  bool answers = true;  // acknowledges every numbered message to it
  struct Heard {
    std::string from, addressee, text, id;
    bool ack = false, rej = false;
  };
  std::vector<Heard> heard;

  static std::string addressee(const std::string& call) { return (call + "         ").substr(0, 9); }
  void say(const std::string& to, const std::string& text, const std::string& id) {
    channel->inject(call + ">APZ001,WIDE1-1::" + addressee(to) + ":" + text + (id.empty() ? "" : "{" + id));
  }
  void ack(const std::string& to, const std::string& id) {
    channel->inject(call + ">APZ001,WIDE1-1::" + addressee(to) + ":ack" + id);
  }
  // Reads what went on the air since the last look; acknowledges at once
  // every numbered message to it.
  void listen() {
    static const std::regex frame(R"(^([A-Z0-9-]+)>[^:]*::([A-Z0-9 -]{9}):(.*)$)");
    static const std::regex ackOrRej(R"(^(ack|rej)([A-Za-z0-9]{1,5})$)");
    static const std::regex numbered(R"(^(.*)\{([A-Za-z0-9]{1,5})$)");
    const auto& packets = channel->packets();
    for (; read < packets.size(); ++read) {
      std::smatch f;
      if (!std::regex_match(packets[read], f, frame) || f[1] == call) continue;
      Heard h;
      h.from = f[1];
      h.addressee = f[2].str().substr(0, f[2].str().find(' '));
      std::string body = f[3], text = body;
      std::smatch a;
      if (std::regex_match(body, a, ackOrRej)) {
        h.ack = a[1] == "ack";
        h.rej = a[1] == "rej";
        h.id = a[2];
      } else if (std::regex_match(body, a, numbered)) {
        h.text = a[1];
        h.id = a[2];
      } else {
        h.text = body;
      }
      heard.push_back(h);
      if (answers && h.addressee == call && !h.ack && !h.rej && !h.id.empty()) ack(h.from, h.id);
    }
  }
  int count(const std::string& text, const std::string& id) const {
    int n = 0;
    for (const auto& h : heard)
      if (!h.ack && !h.rej && h.text == text && h.id == id) ++n;
    return n;
  }
  int acks(const std::string& id) const {
    int n = 0;
    for (const auto& h : heard)
      if (h.ack && h.id == id && h.addressee == call) ++n;
    return n;
  }
};

std::string sourceDir() {
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  return source ? source : ".";
}

std::string demoConfig(const std::string& call) {
  std::ifstream in(sourceDir() + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  for (size_t at = text.find("KV0DMO    "); at != std::string::npos; at = text.find("KV0DMO    "))
    text.replace(at, 10, (call + "          ").substr(0, 10));
  return text;
}

struct StandardTalk : ::testing::Test {
  std::shared_ptr<SimChannel> channel = std::make_shared<SimChannel>();
  test::TestStation st;
  Kivo& k = *st.kivo;
  Peer peer{"N0PEER", channel, 0, true, {}};

  void SetUp() override {
    st.dir.write("CFIG506.KVO", demoConfig("K1ABC"));
    std::ifstream maps(sourceDir() + "/data/MAPLIST.kvo", std::ios::binary);
    std::stringstream list;
    list << maps.rdbuf();
    st.dir.write("MAPLIST.kvo", list.str());
    std::filesystem::copy(sourceDir() + "/data/MAPS", st.dir.path() / "MAPS",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::string error;
    std::unique_ptr<SerialPort> port = makeSimulatorPort("", *st.clock, error, channel);
    ASSERT_TRUE(port) << error;
    st.dev.ports["COM1"] = std::move(port);
    st.com1 = nullptr;
    ASSERT_TRUE(startUp(k));
    k.settings.modernFormats = true;
    initTnc(k);  // the TNC now sends to APZKVO
  }
  // Station and peer take turns for `seconds` of station time.
  void run(double seconds) {
    double end = st.clock->localMicros() / 1e6 + seconds;
    while (st.clock->localMicros() / 1e6 < end) {
      ASSERT_TRUE(mainLoopStep(k));
      peer.listen();
    }
  }
  int onAir(const std::string& payload) const {
    int n = 0;
    for (const auto& p : channel->packets())
      if (p.rfind("K1ABC>APZKVO", 0) == 0 && p.substr(p.find(':') + 1) == payload) ++n;
    return n;
  }
  // Packets the station sent whose payload begins with one of `kinds`.
  int sentOfKind(const std::string& kinds) const {
    int n = 0;
    for (const auto& p : channel->packets()) {
      if (p.rfind("K1ABC>", 0) != 0) continue;
      size_t colon = p.find(':');
      if (colon + 1 < p.size() && kinds.find(p[colon + 1]) != std::string::npos) ++n;
    }
    return n;
  }
  // Every different frame the station sent from packet `from` on, as Dire
  // Wolf reads it: none may puzzle it.
  void decodeSent(size_t from = 0) const {
    if (!test::haveAprsDecoder()) return;
    test::TempDir dir;
    std::set<std::string> done;
    const auto& packets = channel->packets();
    for (size_t i = from; i < packets.size(); ++i) {
      const std::string& p = packets[i];
      if (p.rfind("K1ABC>", 0) != 0 || !done.insert(p.substr(p.find(':'))).second) continue;
      std::string out = test::decodeAprsPacket(dir, p);
      EXPECT_TRUE(test::decodedCleanly(out)) << p << "\n" << out;
    }
  }
  std::string screenHolding(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (st.row(r).find(text) != std::string::npos) return rtrim(st.row(r));
    return {};
  }
};

TEST_F(StandardTalk, MessagesBothWaysWithImmediateAcksAndNoRetriesAfterThem) {
  run(10);
  Messages& m = k.messages;
  // The station's message: out at once, acknowledged by the peer, never again.
  st.type("N0PEER{Enter}hello peer{Enter}");
  sendTrafficCommand(k);
  run(2);
  const std::string first = trailingMessageId(m.outgoing[1]);
  EXPECT_EQ(peer.count("hello peer", first), 1);
  EXPECT_EQ(mid(m.outgoing[1], 10, 6), "*ACK* ");
  run(600);
  EXPECT_EQ(peer.count("hello peer", first), 1);

  // The peer's messages with 5- and 1-character numbers: shown, acked at once.
  peer.say("K1ABC", "Hello from today", "AB12C");
  run(1);
  EXPECT_EQ(peer.acks("AB12C"), 1);
  EXPECT_EQ(onAir(":N0PEER   :ackAB12C"), 1);
  EXPECT_EQ(screenHolding("Fm N0PEER"), "Fm N0PEER   :Hello from today");
  peer.say("K1ABC", "short one", "7");
  run(1);
  EXPECT_EQ(peer.acks("7"), 1);
  ASSERT_EQ(m.receivedCount, 2);
  EXPECT_EQ(m.received[2], "N0PEER   :short one{7");

  // A repeat is acknowledged again and shown once.
  peer.say("K1ABC", "short one", "7");
  run(1);
  EXPECT_EQ(peer.acks("7"), 2);
  EXPECT_EQ(m.receivedCount, 2);
  EXPECT_EQ(m.duplicateCount[2], 1);

  // A reply-ack answers the station's next message and acks it in one frame.
  st.type("{Enter}second{Enter}");
  sendTrafficCommand(k);
  run(1);
  const std::string second = trailingMessageId(m.outgoing[2]);
  ASSERT_EQ(peer.count("second", second), 1);
  peer.read = channel->packets().size();  // the peer answers with a reply-ack instead of its own ack
  channel->inject("N0PEER>APZ001::K1ABC    :got it{3}" + second);
  run(1);
  EXPECT_EQ(mid(m.outgoing[2], 10, 6), "*ACK* ");
  EXPECT_EQ(peer.acks("3"), 1);
  EXPECT_EQ(m.received[3], "N0PEER   :got it{3");
  run(300);
  EXPECT_EQ(onAir(":N0PEER   :second{" + second), 1);
  st.snapshot("standard_talk");

  // An outgoing message numbered by another program (a restored backup):
  // the ack matches its whole number, not its last character.
  m.outgoing[3] = "N0PEER   :from before{AB12C";
  m.outgoingCount = 3;
  peer.ack("K1ABC", "2C");
  run(1);
  EXPECT_EQ(m.outgoing[3], "N0PEER   :from before{AB12C");
  peer.ack("K1ABC", "AB12C");
  run(1);
  EXPECT_EQ(mid(m.outgoing[3], 10, 6), "*ACK* ");
}

TEST_F(StandardTalk, ARejectEndsTheRetriesAsAnAckDoes) {
  run(10);
  Messages& m = k.messages;
  peer.answers = false;
  st.type("N0PEER{Enter}not wanted{Enter}");
  sendTrafficCommand(k);
  run(1);
  const std::string id = trailingMessageId(m.outgoing[1]);
  ASSERT_EQ(peer.count("not wanted", id), 1);
  // Unanswered, the message is sent again on its schedule.
  run(120);
  const int tries = peer.count("not wanted", id);
  EXPECT_GT(tries, 1);
  channel->inject("N0PEER>APZ001::K1ABC    :rej" + id);
  run(1);
  EXPECT_EQ(mid(m.outgoing[1], 10, 6), "*REJ* ");
  run(600);
  EXPECT_EQ(peer.count("not wanted", id), tries);
  EXPECT_EQ(onAir(":N0PEER   :ack" + id), 0);  // a reject is not answered
}

TEST_F(StandardTalk, BulletinsAndOtherStationsTrafficAreFiled) {
  channel->inject("W1XYZ>APZ001::BLN1     :Net tonight at 8");
  channel->inject("W1XYZ>APZ001::W2OTH    :see you there{42");
  run(1);
  Messages& m = k.messages;
  ASSERT_EQ(m.bulletinCount, 1);
  EXPECT_EQ(rtrim(m.bulletins[1]), "1XYZ>BLN1:Net tonight at 8");
  EXPECT_EQ(rtrim(m.mailLog[static_cast<size_t>(m.mailCursor)]), "1XYZ>2OTH:see you there{42");
  EXPECT_EQ(onAir(":W1XYZ    :ack42"), 0);  // not this station's to answer
}

TEST_F(StandardTalk, BadMessagesGetNoAckAndLeaveTheListsWhole) {
  run(5);
  Messages& m = k.messages;
  const std::string bad[] = {
      "N0PEER>APZ001::K1ABC    :over-long{123456", "N0PEER>APZ001::K1ABC    :bell\x07ringing{1",
      "N0PEER>APZ001::K1ABC     no colon{2",       "N0PEER>APZ001::K1ABC:cut short{3",
      "N0PEER>APZ001::K1ABC    :ack1234567",       "N0PEER>APZ001::K1ABC    :reply{4}ABCDEFG",
  };
  size_t before = channel->packets().size();
  for (const auto& line : bad) channel->inject(line);
  run(2);
  EXPECT_EQ(m.receivedCount, 0);
  for (size_t i = before; i < channel->packets().size(); ++i) {
    const std::string& p = channel->packets()[i];
    EXPECT_FALSE(p.rfind("K1ABC>", 0) == 0 && p.find("::") != std::string::npos) << p;
  }
  // None of them became beacon text either.
  int latest = LookupLatest(k, "N0PEER    ");
  if (latest > 0) {
    EXPECT_EQ(rtrim(mid(k.lists.latest[static_cast<size_t>(latest)], 18)), "NEW");
  }
  // A good one afterwards still works.
  peer.say("K1ABC", "fine", "9");
  run(1);
  EXPECT_EQ(peer.acks("9"), 1);
  EXPECT_EQ(m.receivedCount, 1);
}

TEST_F(StandardTalk, QueriesAreAnsweredOrLeftAloneAndNeverFiled) {
  run(10);
  Messages& m = k.messages;
  struct Case {
    std::string text, id;
    int positions, statuses;
    bool filed;
  } cases[] = {
      {"?APRSP", "", 1, 0, false},
      {"?APRSS", "", 0, 1, false},
      {"?APRS?", "", 1, 1, false},
      {"?APRSP", "Q1", 1, 0, false},  // numbered: acked as well
      {"?WX?", "", 1, 0, false},      // the weather rides in the position
      {"?APRSH N0PEER", "", 0, 0, false},
      {"?VER", "", 0, 0, false},
      {"?APRSD", "", 0, 0, false},
      {"?APRSM", "", 0, 0, false},
      {"?APRST", "", 0, 0, false},
      {"?PING?", "", 0, 0, false},
      // Not queries: messages, acked only when numbered.
      {"?what time is the net", "5", 0, 0, true},
      {"no number on this one", "", 0, 0, true},
  };
  const size_t start = channel->packets().size();
  for (const auto& c : cases) {
    // Nothing else falls due while the answer is awaited.
    k.schedule.nextPositionTime = k.schedule.nextBeaconTime = now(k) + 100000;
    const int positions = sentOfKind("@=!"), statuses = sentOfKind(">");
    const int filed = m.receivedCount, all = k.lists.allCount;
    const size_t before = channel->packets().size();
    peer.say("K1ABC", c.text, c.id);
    run(15);
    EXPECT_EQ(sentOfKind("@=!") - positions, c.positions) << c.text;
    EXPECT_EQ(sentOfKind(">") - statuses, c.statuses) << c.text;
    EXPECT_EQ(m.receivedCount - filed, c.filed ? 1 : 0) << c.text;
    EXPECT_EQ(k.lists.allCount != all, c.filed) << c.text;
    int acks = 0;
    for (size_t i = before; i < channel->packets().size(); ++i)
      if (channel->packets()[i].find("::N0PEER   :ack") != std::string::npos) ++acks;
    EXPECT_EQ(acks, c.id.empty() ? 0 : 1) << c.text;
    if (!c.id.empty()) {
      EXPECT_EQ(onAir(":N0PEER   :ack" + c.id), 1) << c.text;
    }
  }
  decodeSent(start);
}

TEST_F(StandardTalk, AFullLengthMessageKeepsItsLastCharacter) {
  run(10);
  Messages& m = k.messages;
  const std::string text = "Sixty-seven characters is the standard limit; this one is that long";
  ASSERT_EQ(text.size(), 67u);
  peer.say("K1ABC", text, "12");
  run(1);
  EXPECT_EQ(peer.acks("12"), 1);
  ASSERT_EQ(m.receivedCount, 1);
  EXPECT_EQ(m.received[1], "N0PEER   :" + text + "{12");
  EXPECT_EQ(screenHolding("Fm N0PEER"), "Fm N0PEER   :" + text);
  EXPECT_EQ(rtrim(k.lists.all[static_cast<size_t>(k.lists.allCount)]), "N0PEER    :" + text);
  // A longer one is cut to the limit and keeps its number.
  peer.say("K1ABC", text + " and more", "13");
  run(1);
  EXPECT_EQ(peer.acks("13"), 1);
  ASSERT_EQ(m.receivedCount, 2);
  EXPECT_EQ(m.received[2], "N0PEER   :" + text + "{13");
  st.snapshot("full_length_message");
  decodeSent();
}

TEST_F(StandardTalk, AnUnansweredMessageIsTriedSevenTimesThenMarkedAndTheNextGoes) {
  run(10);
  Messages& m = k.messages;
  peer.answers = false;
  st.type("N0PEER{Enter}are you there{Enter}");
  sendTrafficCommand(k);
  st.type("{Enter}second try{Enter}");
  sendTrafficCommand(k);
  st.type("BLN1{Enter}net tonight{Enter}");
  sendTrafficCommand(k);
  run(1);
  const std::string first = trailingMessageId(m.outgoing[1]), second = trailingMessageId(m.outgoing[2]);
  EXPECT_EQ(peer.count("second try", second), 0);  // waits for the first
  run(400);
  EXPECT_EQ(peer.count("are you there", first), 7);
  EXPECT_EQ(mid(m.outgoing[1], 10, 1), ":");  // the last try still has its time to be answered
  run(300);
  EXPECT_EQ(peer.count("are you there", first), 7);
  EXPECT_EQ(mid(m.outgoing[1], 10, 6), "*???* ");
  EXPECT_EQ(peer.count("net tonight", ""), 7);
  EXPECT_EQ(mid(m.outgoing[3], 10, 6), "*END* ");
  EXPECT_GE(peer.count("second try", second), 1);  // started when the first was given up
  EXPECT_NE(screenHolding("To N0PEER   *???*"), "");
  st.snapshot("unanswered_message");
  run(1000);
  EXPECT_EQ(peer.count("are you there", first), 7);
  EXPECT_EQ(peer.count("second try", second), 7);
  EXPECT_EQ(mid(m.outgoing[2], 10, 6), "*???* ");
  // A late ack still counts.
  peer.ack("K1ABC", first);
  run(1);
  EXPECT_EQ(mid(m.outgoing[1], 10, 6), "*ACK* ");
  decodeSent();
}

TEST_F(StandardTalk, WithTheSwitchOffAMessageIsSentUntilAnswered) {
  k.settings.modernFormats = false;
  initTnc(k);
  run(10);
  st.type("N0PEER{Enter}are you there{Enter}");
  sendTrafficCommand(k);
  run(3000);
  int sends = 0;
  for (const auto& p : channel->packets())
    if (p.find(":N0PEER   :are you there{1") != std::string::npos) ++sends;
  EXPECT_GT(sends, 7);
  EXPECT_EQ(mid(k.messages.outgoing[1], 10, 1), ":");
}

TEST(MessageNumbers, TodaysNeverComeAgainWithinADay) {
  test::TestStation st("2026-12-21 12:00:00");
  Kivo& k = *st.kivo;
  k.settings.modernFormats = true;
  struct Step {
    double after;  // seconds since the step before
    bool restart;
    std::string number;
  } steps[] = {
      {0, false, "43200"},  // the second of the day
      {0, false, "43201"},  // faster than one a second: counting on
      {0.5, false, "43202"},   {3600, false, "46800"},
      {10, true, "46810"},      // after a restart: still above every number before it
      {39589, false, "86399"},  // 23:59:59
      {6, false, "86400"},      // past midnight it counts on above yesterday's
      {3595, true, "3600"},     // a restart at 01:00: yesterday's 01:00 is a day ago
  };
  std::set<std::string> used;
  for (const auto& s : steps) {
    st.clock->advance(s.after);
    if (s.restart) k.messages = Messages{};
    std::string n = nextMessageNumber(k);
    EXPECT_EQ(n, s.number);
    EXPECT_TRUE(isStandardId(n)) << n;
    EXPECT_TRUE(used.insert(n).second) << n;
  }
}

}  // namespace
}  // namespace kivo
