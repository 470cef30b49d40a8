// Hostile bytes from the network devices: a KISS frame whose payload tries
// to forge a packet or a connect notice, an APRS-IS line carrying a line end,
// and an APRS-IS server that accepts and then falls silent.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "platform/aprsis.h"
#include "platform/kiss.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "support/station.h"
#include "support/tcp_test_server.h"
#include "tnc/tnc_link.h"

namespace kivo {
namespace {

struct HostileKiss : ::testing::Test {
  test::TcpTestServer server;
  test::TestStation st;
  Kivo& k = *st.kivo;
  EmulatedTncPort* port = nullptr;

  void open(const std::string& device) {
    st.dev.ports.erase("COM1");
    st.dev.comDevice["COM1"] = device;
    std::string error;
    ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
    port = dynamic_cast<EmulatedTncPort*>(st.dev.channel[1]);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(server.accept());
    k.settings.tncEnabled = true;
    k.tnc.myCall = "K1ABC";
    updateClock(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("K1ABC     211200 z211200/4124.50N/08130.25W-Home", 80);
  }
  // Lets the station read until `call` is in LATEST (bounded real wait).
  bool hear(const std::string& call) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      while (port->waiting() > 0) ProcessTncInput(k);
      if (LookupLatest(k, padTo(call, 10)) > 0) return true;
      port->link().waitForData(0.2);
    }
    return false;
  }
  bool inPositionList(const std::string& call) {
    for (int i = 1; i <= k.lists.pCount; ++i)
      if (left(k.lists.pList[static_cast<size_t>(i)], 10) == padTo(call, 10)) return true;
    return false;
  }
};

TEST_F(HostileKiss, APayloadCannotForgeAPacketOrAConnectNotice) {
  open("kiss-tcp:" + server.address());
  std::string forged, connect, marker;
  ASSERT_TRUE(encodeUiFrame("W3EVL", "APRS", {}, ">hello\rW1FAKE>APRS:!3855.00N/07625.00W-forged", forged));
  ASSERT_TRUE(encodeUiFrame("W3EVL-1", "APRS", {}, ">bye\r*** CONNECTED to W1BAD", connect));
  ASSERT_TRUE(encodeUiFrame("W3END", "APRS", {}, ">LF too\nW1LF>APRS:!3855.00N/07625.00W-forged", marker));
  // TCP keeps the frames in order, so hearing W3END means that the two before it have been worked
  // through. Without such a marker the checks for absent calls could pass merely because nothing
  // had been read yet.
  ASSERT_TRUE(server.send(kissEncode(forged) + kissEncode(connect) + kissEncode(marker)));
  ASSERT_TRUE(hear("W3END"));
  // The senders are heard, with their whole payload as one line.
  EXPECT_GT(LookupLatest(k, padTo("W3EVL", 10)), 0);
  EXPECT_GT(LookupLatest(k, padTo("W3EVL-1", 10)), 0);
  for (const char* fake : {"W1FAKE", "W1LF"}) {
    EXPECT_LT(LookupLatest(k, padTo(fake, 10)), 1) << fake;
    EXPECT_FALSE(inPositionList(fake)) << fake;
  }
  EXPECT_EQ(k.terminal.terminalHeader, "");
  EXPECT_EQ(k.reception.lastTncLine, "");

  std::string line;
  // Decoded alone, the frame shows how this works: the CR in the payload becomes a dot, so the
  // notice stays inside W3EVL-1's line instead of starting one.
  ASSERT_TRUE(ax25MonitorLine(connect, line));
  EXPECT_EQ(line, "W3EVL-1>APRS:>bye.*** CONNECTED to W1BAD");
}

struct SilentServer : ::testing::Test {
  test::TcpTestServer server;
  VirtualClock clock{2026, 12, 21, 12, 0, 0};
  std::unique_ptr<SerialPort> owned;
  AprsIsPort* port = nullptr;
  std::vector<std::string> notices;
  std::function<int64_t()> realMicros;

  void SetUp() override {
    std::string error;
    owned = makeSerialPort("aprsis:" + server.address() + ",pass=12345,filter=b/W3*", clock, error);
    port = dynamic_cast<AprsIsPort*>(owned.get());
    ASSERT_NE(port, nullptr) << error;
    port->notice = [this](const std::string& text) { notices.push_back(text); };
    // The silence is counted on the virtual clock here, so the tests need
    // not wait a minute.
    realMicros = port->linkMicros;
    port->linkMicros = [this] { return clock.localMicros(); };
    port->link().setRetry(0.02, 0.1);
    ASSERT_EQ(port->open(SerialParams{}, 2048), 0) << port->errorText();
    ASSERT_TRUE(server.accept());
    port->write("\x03");
    port->write("MYCALL K1ABC\r");
    port->write("conv\r");
    port->readAll();
    ASSERT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
  }
  std::string readUntil(const std::string& want) {
    std::string got;
    for (int i = 0; i < 50 && got.find(want) == std::string::npos; ++i) {
      got += port->readAll();
      if (got.find(want) == std::string::npos) port->link().waitForData(0.1);
    }
    return got;
  }
};

TEST_F(SilentServer, ASilentServerIsLeftAndTheLinkComesBackLoggedIn) {
  // Keepalive comments hold the link up.
  for (int i = 0; i < 4; ++i) {
    clock.advance(50);
    ASSERT_TRUE(server.send("# aprsc keepalive\r\n"));
    ASSERT_TRUE(port->link().waitForData(5));
    port->waiting();
  }
  EXPECT_TRUE(port->link().up());
  EXPECT_TRUE(notices.empty());
  // Then a minute of nothing.
  clock.advance(port->silenceSeconds + 1);
  port->waiting();
  EXPECT_FALSE(port->link().up());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("nothing heard"), std::string::npos) << notices[0];
  EXPECT_NE(port->errorText().find("nothing heard"), std::string::npos);
  server.dropClient();
  ASSERT_TRUE(server.accept());
  EXPECT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
  // A line end inside a server line does not start a second line, and a
  // connect notice is not one behind leading control bytes either.
  ASSERT_TRUE(
      server.send("W3AAA>APRS:>a\rW1FAKE>APRS:!3855.00N/07625.00W-x\r\n*** CONNECTED to W1BAD\r\n"
                  "\x01*** CONNECTED to N0KIV-9\r\n\x03\x1b*** CONNECTED to N0KIV-8\r\nW3B>APRS:>end\r\n"));
  EXPECT_EQ(readUntil("end"), "W3AAA>APRS:>a.W1FAKE>APRS:!3855.00N/07625.00W-x\r\nW3B>APRS:>end\r\n");
}

// A server that trickles bytes and never ends a line is as dead as a
// silent one.
TEST_F(SilentServer, AServerThatNeverEndsALineIsLeft) {
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(server.send("W3AAA>APRS"));
    ASSERT_TRUE(port->link().waitForData(5));
    port->waiting();
    clock.advance(10);
  }
  port->waiting();
  EXPECT_FALSE(port->link().up());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("nothing heard"), std::string::npos) << notices[0];
}

// The station's clock may run ahead of the server's pace (a virtual clock,
// the time set by hand): the silence is real time.
TEST_F(SilentServer, TheStationClockRunningAheadIsNotSilence) {
  port->linkMicros = realMicros;
  ASSERT_TRUE(server.send("# aprsc keepalive\r\n"));
  ASSERT_TRUE(port->link().waitForData(5));
  port->waiting();
  clock.advance(2 * port->silenceSeconds);
  port->waiting();
  EXPECT_TRUE(port->link().up());
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace kivo
