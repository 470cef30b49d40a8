// Two whole stations on one simulated radio channel and one virtual clock:
// a message, its acknowledgement and the next message released by it, then
// the retry schedule while the acknowledgements do not come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "messaging/messages.h"
#include "platform/clock.h"
#include "support/station.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

// Station B reads station A's clock, so both live in one time.
class SharedClock final : public Clock {
public:
  explicit SharedClock(VirtualClock& base) : base_(base) {}
  void sleep(double seconds) override { base_.advance(seconds); }
  bool isVirtual() const override { return true; }

protected:
  int64_t baseLocalMicros() override { return base_.localMicros(); }

private:
  VirtualClock& base_;
};

std::string sourceDir() {
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  return source ? source : ".";
}

std::string dataFile(const std::string& name) {
  std::ifstream in(sourceDir() + "/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The demo station's configuration under another callsign.
std::string demoConfig(const std::string& call) {
  std::string text = dataFile("demo/CFIG506.KVO");
  std::string padded = padTo(call, 10);
  for (size_t at = text.find("KV0DMO    "); at != std::string::npos; at = text.find("KV0DMO    "))
    text.replace(at, 10, padded);
  return text;
}

struct TwoStations : ::testing::Test {
  std::shared_ptr<SimChannel> channel = std::make_shared<SimChannel>();
  test::TestStation a, b;
  std::unique_ptr<Clock> bOwnClock;  // kept for b's script keyboard
  SimTnc* tncA = nullptr;
  SimTnc* tncB = nullptr;

  SimTnc* attach(test::TestStation& st, const std::string& options) {
    std::string error;
    std::unique_ptr<SerialPort> port = makeSimulatorPort(options, *a.clock, error, channel);
    EXPECT_TRUE(port) << error;
    auto* sim = dynamic_cast<SimTnc*>(port.get());
    st.dev.ports["COM1"] = std::move(port);
    st.com1 = nullptr;
    return sim;
  }

  void SetUp() override {
    bOwnClock = std::move(b.dev.clock);
    b.dev.clock = std::make_unique<SharedClock>(*a.clock);
    a.dir.write("CFIG506.KVO", demoConfig("N3AAA"));
    b.dir.write("CFIG506.KVO", demoConfig("W3BBB-9"));
    for (test::TestStation* st : {&a, &b}) {
      st->dir.write("MAPLIST.kvo", dataFile("MAPLIST.kvo"));
      std::filesystem::copy(
          sourceDir() + "/data/MAPS", st->dir.path() / "MAPS",
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    tncA = attach(a, "log=" + (a.dir.path() / "tx.log").string());
    tncB = attach(b, "");
    ASSERT_TRUE(tncA && tncB);
    ASSERT_TRUE(startUp(*a.kivo));
    ASSERT_TRUE(startUp(*b.kivo));
    ASSERT_EQ(tncA->myCall(), "N3AAA");
    ASSERT_EQ(tncB->myCall(), "W3BBB-9");
  }

  // Runs both main loops for `seconds` of station time (B only when
  // `bListens`), noting when A's TNC transmitted each message line.
  void run(double seconds, bool bListens = true) {
    double end = a.clock->localMicros() / 1e6 + seconds;
    while (a.clock->localMicros() / 1e6 < end) {
      noteSentByA();
      bool goingOn = mainLoopStep(*a.kivo);
      if (bListens) goingOn = mainLoopStep(*b.kivo) && goingOn;
      if (!goingOn) {
        ADD_FAILURE() << "a station stopped";
        return;
      }
      noteSentByA();
    }
  }

  // Runs both stations while `going` holds, for at most `seconds`.
  template <class Pred>
  void runWhile(Pred going, double seconds) {
    double end = a.clock->localMicros() / 1e6 + seconds;
    while (going() && a.clock->localMicros() / 1e6 < end) run(0.04);
    EXPECT_FALSE(going()) << "still waiting after " << seconds << " s";
  }

  // Notes the payloads A's TNC put on the air since the last look.
  void noteSentByA() {
    const auto& tx = tncA->transmitted();
    const size_t before = tncA->transmittedBefore();
    for (noted = std::max(noted, before); noted < before + tx.size(); ++noted)
      sentByA.push_back({a.clock->localMicros() / 1e6, tx[noted - before].substr(tx[noted - before].find(':') + 1)});
  }
  size_t noted = 0;

  struct Sent {
    double time;
    std::string text;
  };
  std::vector<Sent> sentByA;

  std::vector<double> timesOf(const std::string& text) const {
    std::vector<double> t;
    for (const auto& s : sentByA)
      if (s.text == text) t.push_back(s.time);
    return t;
  }

  // Packets from `from` carrying exactly `payload`, whatever the path.
  int count(const std::string& from, const std::string& payload) const {
    int n = 0;
    for (const auto& p : channel->packets())
      if (p.rfind(from + ">", 0) == 0 && p.size() > payload.size() &&
          p.compare(p.size() - payload.size() - 1, std::string::npos, ":" + payload) == 0 &&
          p.find(':') == p.size() - payload.size() - 1)
        ++n;
    return n;
  }

  std::string screenHolding(test::TestStation& st, const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (st.row(r).find(text) != std::string::npos) return st.row(r);
    return {};
  }
};

TEST_F(TwoStations, AMessageIsAcknowledgedAndReleasesTheNextOne) {
  run(10);
  a.type("W3BBB-9{Enter}first message{Enter}");
  sendTrafficCommand(*a.kivo);
  a.type("{Enter}second message{Enter}");
  sendTrafficCommand(*a.kivo);
  Messages& ma = a.kivo->messages;
  ASSERT_EQ(ma.outgoingCount, 2);
  // Only the first is on the air; the second waits for its acknowledgement.
  EXPECT_EQ(count("N3AAA", "W3BBB-9  :first message{1"), 1);
  EXPECT_EQ(count("N3AAA", "W3BBB-9  :second message{2"), 0);

  run(6);
  // B showed both, acknowledged each once; A marked both and sent each once.
  Messages& mb = b.kivo->messages;
  ASSERT_EQ(mb.receivedCount, 2);
  EXPECT_EQ(mb.received[1], "N3AAA    :first message{1");
  EXPECT_EQ(mb.received[2], "N3AAA    :second message{2");
  EXPECT_EQ(count("W3BBB-9", "N3AAA    :ack1"), 1);
  EXPECT_EQ(count("W3BBB-9", "N3AAA    :ack2"), 1);
  EXPECT_EQ(ma.outgoing[1], "W3BBB-9  *ACK*  message{1");
  EXPECT_EQ(ma.outgoing[2], "W3BBB-9  *ACK* d message{2");
  EXPECT_EQ(count("N3AAA", "W3BBB-9  :second message{2"), 1);

  // The order on the air: message, ack, released message, ack.
  std::vector<std::string> traffic;
  for (const auto& p : channel->packets())
    if (p.find(":first") != std::string::npos || p.find(":second") != std::string::npos ||
        p.find(":ack") != std::string::npos)
      traffic.push_back(p.substr(0, p.find('>')) + p.substr(p.find(':')));
  std::vector<std::string> expected = {"N3AAA:W3BBB-9  :first message{1", "W3BBB-9:N3AAA    :ack1",
                                       "N3AAA:W3BBB-9  :second message{2", "W3BBB-9:N3AAA    :ack2"};
  EXPECT_EQ(traffic, expected);

  // What each operator sees; and ALL list entries on both sides.
  EXPECT_EQ(rtrim(screenHolding(b, "Fm N3AAA")), "Fm N3AAA    :first message");
  EXPECT_NE(screenHolding(b, "Fm N3AAA    :second message"), "");
  EXPECT_EQ(rtrim(screenHolding(a, "To W3BBB-9  *ACK* d")), "To W3BBB-9  *ACK* d message");
  bool filed = false;
  for (int i = 1; i <= a.kivo->lists.allCount; ++i)
    if (rtrim(a.kivo->lists.all[static_cast<size_t>(i)]) == ">W3BBB-9  :first message{1") filed = true;
  EXPECT_TRUE(filed);
  b.snapshot("two_stations_b");
  a.snapshot("two_stations_a");

  // Acknowledged messages are not sent again.
  size_t sentSoFar = channel->packets().size();
  run(200);
  EXPECT_EQ(count("N3AAA", "W3BBB-9  :first message{1"), 1);
  EXPECT_EQ(count("N3AAA", "W3BBB-9  :second message{2"), 1);
  EXPECT_GE(channel->packets().size(), sentSoFar);
}

TEST_F(TwoStations, LostAcknowledgementsBringRetriesThatSlowDown) {
  run(10);
  // A's TNC stops monitoring: B hears every try and answers it, but none
  // of B's acknowledgements reach A.
  tncA->write("\x03MON OFF\rconv\r");
  tncA->readAll();
  a.type("W3BBB-9{Enter}anyone there?{Enter}");
  sendTrafficCommand(*a.kivo);
  noteSentByA();
  const std::string line = "W3BBB-9  :anyone there?{1";
  Messages& mb = b.kivo->messages;
  for (int copies = 2; copies <= 5; ++copies) {
    runWhile([&] { return timesOf(line).size() < static_cast<size_t>(copies); }, 120);
    run(1);
    EXPECT_EQ(mb.receivedCount, 1);
    EXPECT_EQ(mb.duplicateCount[1], copies - 1);
    EXPECT_EQ(count("W3BBB-9", "N3AAA    :ack1"), copies + (copies >= 4 ? copies - 3 : 0)) << copies;
  }
  // The fifth copy: B's operator is told the acknowledgements get lost.
  EXPECT_EQ(b.row(24), "Your ACKS to N3AAA    may not be routed correctly.  Check your outgoing VIA path");
  b.snapshot("two_stations_b_warning");

  std::vector<double> t = timesOf(line);
  ASSERT_EQ(t.size(), 5u);
  const double periods[] = {14, 23, 36.5, 56.75};
  for (size_t i = 0; i < 4; ++i) {
    double gap = t[i + 1] - t[i];
    // Due after its period, sent by the next 5-second housekeeping pass.
    EXPECT_GT(gap, periods[i]) << i;
    EXPECT_LT(gap, periods[i] + 5.5) << i;
  }
  EXPECT_DOUBLE_EQ(a.kivo->messages.outgoingPeriod[1], 87.125);
  EXPECT_EQ(a.kivo->messages.outgoing[1], line);  // not acknowledged

  // A listens again; B's held-back acknowledgement, 30 seconds after the
  // last copy, gets through and ends the retries.
  tncA->write("\x03MON ON\rconv\r");
  tncA->readAll();
  int acksBefore = count("W3BBB-9", "N3AAA    :ack1");
  runWhile([&] { return count("W3BBB-9", "N3AAA    :ack1") == acksBefore; }, 40);
  double ackGap = a.clock->localMicros() / 1e6 - t[4];
  EXPECT_GT(ackGap, 30);
  EXPECT_LT(ackGap, 36);
  run(1);
  EXPECT_EQ(mid(a.kivo->messages.outgoing[1], 10, 6), "*ACK* ");
  EXPECT_TRUE(b.kivo->messages.pendingAckText.empty());
  run(600);
  EXPECT_EQ(timesOf(line).size(), 5u);

  // The transmit log has every try with its time.
  std::string log = a.dir.read("tx.log");
  size_t tries = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++tries;
  EXPECT_EQ(tries, 5u);
}

}  // namespace
}  // namespace kivo
