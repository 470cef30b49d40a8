// What the APRS-IS server answers to the login, and the range filter kept
// up to date on the live connection.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/aprsis.h"
#include "support/tcp_test_server.h"

namespace kivo {
namespace {

struct AprsIsLogin : ::testing::Test {
  test::TcpTestServer server;
  VirtualClock clock{2026, 12, 21, 12, 0, 0};
  std::unique_ptr<SerialPort> owned;
  AprsIsPort* port = nullptr;
  StationView view{38.98333, -76.48333, 64};
  bool viewKnown = true;

  void logIn(const std::string& options) {
    ::unsetenv("KIVO_APRSIS_PASSCODE");
    std::string error;
    owned = makeSerialPort("aprsis:" + server.address() + options, clock, error);
    port = dynamic_cast<AprsIsPort*>(owned.get());
    ASSERT_NE(port, nullptr) << error;
    port->viewSource = [this](StationView& v) {
      v = view;
      return viewKnown;
    };
    port->link().setRetry(0.02, 0.1);
    SerialParams params;
    ASSERT_EQ(port->open(params, 2048), 0) << port->errorText();
    ASSERT_TRUE(server.accept());
    for (const char* line : {"\x03", "MYCALL K1ABC-9\r", "conv\r"}) port->write(line);
    port->readAll();
  }
  // The device brings its login and filter up to date once a second.
  void aSecondLater() {
    clock.advance(1);
    port->waiting();
  }
  // Lets the device see what the server sent (bounded wait).
  void settle(const std::string& want) {
    std::string got;
    for (int i = 0; i < 50 && got.find(want) == std::string::npos; ++i) {
      port->link().waitForData(0.1);
      got += port->readAll();
    }
  }
};

TEST_F(AprsIsLogin, AnUnverifiedLoginTurnsTheLinkReceiveOnlyWithANotice) {
  logIn(",pass=12345");
  EXPECT_EQ(server.receiveLine(), "user K1ABC-9 pass 12345 vers KIVO 5.06a filter r/38.98/-76.48/103\r\n");
  EXPECT_FALSE(port->receiveOnly());
  ASSERT_TRUE(server.send("# logresp K1ABC-9 unverified, server T2TEST\r\nW3AAA>APRS:>after\r\n"));
  settle("after");
  EXPECT_TRUE(port->receiveOnly());
  std::string notice = port->takeNotice();
  EXPECT_EQ(notice.substr(0, 13), "receive-only:");
  EXPECT_NE(notice.find("K1ABC-9"), std::string::npos);
  EXPECT_NE(notice.find("passcode"), std::string::npos);
  EXPECT_EQ(port->takeNotice(), "");  // told once
  EXPECT_EQ(port->write("!3859.00N/07629.00W-Home\r"), 0);
  EXPECT_EQ(server.receive(1, 0.2), "");  // the server would drop it: nothing goes out

  // The receive-only login of a station without a passcode is answered
  // "unverified" as a matter of course: no notice for that.
  test::TcpTestServer other;
  std::string error;
  auto plain = makeSerialPort("aprsis:" + other.address(), clock, error);
  auto* is = dynamic_cast<AprsIsPort*>(plain.get());
  ASSERT_NE(is, nullptr) << error;
  is->notice = nullptr;
  SerialParams params;
  ASSERT_EQ(is->open(params, 2048), 0);
  ASSERT_TRUE(other.accept());
  ASSERT_TRUE(other.send("# logresp N0CALL unverified, server T2TEST\r\nB>APRS:>x\r\n"));
  for (int i = 0; i < 50 && is->readAll().find(">x") == std::string::npos; ++i) is->link().waitForData(0.1);
  EXPECT_EQ(is->takeNotice(), "");
}

TEST_F(AprsIsLogin, AHostileLoginAnswerCannotPutControlCharactersInTheNotice) {
  logIn(",pass=12345");
  server.receiveLine();
  ASSERT_TRUE(server.send("# logresp K1\x1b[2JABC unverified\r\nW3AAA>APRS:>after\r\n"));
  settle("after");
  std::string notice = port->takeNotice();
  for (char c : notice) EXPECT_GE(static_cast<unsigned char>(c), ' ') << notice;
}

TEST_F(AprsIsLogin, WithoutAPositionTheFilterFollowsLaterOnTheLiveConnection) {
  viewKnown = false;
  logIn(",pass=12345");
  clock.advance(port->positionWaitSeconds);
  aSecondLater();
  EXPECT_EQ(server.receiveLine(), "user K1ABC-9 pass 12345 vers KIVO 5.06a\r\n");
  EXPECT_EQ(port->filterInUse(), "");
  viewKnown = true;
  aSecondLater();
  EXPECT_EQ(server.receiveLine(), "#filter r/38.98/-76.48/103\r\n");
  EXPECT_EQ(port->filterInUse(), "r/38.98/-76.48/103");
}

TEST_F(AprsIsLogin, OnlyAChangeThatMattersSendsANewFilter) {
  logIn(",pass=12345");
  EXPECT_EQ(server.receiveLine(), "user K1ABC-9 pass 12345 vers KIVO 5.06a filter r/38.98/-76.48/103\r\n");
  view.lat += 0.05;  // 5.6 km on a 103 km range
  aSecondLater();
  EXPECT_EQ(server.receive(1, 0.2), "");
  view.rangeMiles = 128;  // zoomed out
  aSecondLater();
  EXPECT_EQ(server.receiveLine(), "#filter r/39.03/-76.48/206\r\n");
  aSecondLater();
  EXPECT_EQ(server.receive(1, 0.2), "");  // once
  // A reconnection logs in with the filter in use.
  server.dropClient();
  ASSERT_TRUE(port->link().waitForLink(false, 5));
  ASSERT_TRUE(server.accept());
  aSecondLater();
  EXPECT_EQ(server.receiveLine(), "user K1ABC-9 pass 12345 vers KIVO 5.06a filter r/39.03/-76.48/206\r\n");
}

TEST_F(AprsIsLogin, AFilterOfTheOperatorsOwnIsNeverReplaced) {
  logIn(",pass=12345,filter=b/W3*");
  EXPECT_EQ(server.receiveLine(), "user K1ABC-9 pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
  view = {10, 10, 500};
  aSecondLater();
  EXPECT_EQ(server.receive(1, 0.2), "");
  EXPECT_EQ(port->filterInUse(), "b/W3*");
}

TEST(AprsIsView, ChangedEnough) {
  const StationView sent{40, -75, 62.137};  // 100 km
  struct Case {
    StationView now;
    bool changed;
  } cases[] = {
      {{40, -75, 62.137}, false},   {{40.08, -75, 62.137}, false},  // 8.9 km north
      {{40.1, -75, 62.137}, true},                                  // 11 km north
      {{40, -75.12, 62.137}, true},                                 // 10.2 km west at 40 degrees
      {{40, -75, 66}, false},                                       // 6 % further
      {{40, -75, 70}, true},                                        // 13 % further
      {{40, -75, 50}, true},                                        // zoomed in
  };
  for (const Case& c : cases)
    EXPECT_EQ(viewChangedEnough(sent, c.now), c.changed)
        << c.now.lat << " " << c.now.lonEast << " " << c.now.rangeMiles;
}

}  // namespace
}  // namespace kivo
