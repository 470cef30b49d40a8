// The APRS-IS device against a small local server: the login line and its
// filter, received lines, sent packets, receive-only refusal, reconnection,
// and the passcode never showing anywhere but on the wire.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/aprsis.h"
#include "support/tcp_test_server.h"

namespace kivo {
namespace {

// One options object and one error string serve all the parses below, so an expected empty
// passcode also proves that a parse replaces what the one before it left: "333" is still in the
// object when "-1" is parsed.
TEST(AprsIsOptions, DeviceTexts) {
  AprsIsOptions o;
  std::string error;
  ASSERT_TRUE(parseAprsIsOptions("rotate.example:14580,pass=12345,filter=b/K1ABC*", nullptr, o, error));
  EXPECT_EQ(o.host, "rotate.example");
  EXPECT_EQ(o.port, "14580");
  EXPECT_EQ(o.passcode, "12345");
  EXPECT_EQ(o.filter, "b/K1ABC*");
  // The environment gives the passcode unless the option does; -1 is none.
  ASSERT_TRUE(parseAprsIsOptions("h:14580", "2222", o, error));
  EXPECT_EQ(o.passcode, "2222");
  ASSERT_TRUE(parseAprsIsOptions("h:14580,pass=333", "2222", o, error));
  EXPECT_EQ(o.passcode, "333");
  // The option wins over the environment even when it says "none": the environment's "2222" must
  // not come back here.
  ASSERT_TRUE(parseAprsIsOptions("h:14580,pass=-1", "2222", o, error));
  EXPECT_EQ(o.passcode, "");
  // The brackets keep the colons of an IPv6 address apart from the one before the port; the host
  // is stored without them.
  ASSERT_TRUE(parseAprsIsOptions("[::1]:14580", nullptr, o, error));
  EXPECT_EQ(o.host, "::1");
  EXPECT_EQ(o.passcode, "");

  // The rows cover a missing and a zero port, a passcode that is not digits, is empty or has six
  // digits, the same mistake coming from the environment, an empty filter, and an unknown option
  // name. The filter with CR LF is refused because the filter becomes part of the login line,
  // where a line end would start a second line to the server.
  struct Bad {
    const char* text;
    const char* env;
  } bad[] = {{"h", nullptr},
             {"h:0", nullptr},
             {"h:14580,pass=98x76", nullptr},
             {"h:14580,pass=", nullptr},
             {"h:14580,pass=123456", nullptr},
             {"h:14580", "98x76"},
             {"h:14580,filter=", nullptr},
             {"h:14580,filter=r/1/2/3\r\nuser X", nullptr},
             {"h:14580,passcode=98765", nullptr}};
  for (const Bad& b : bad) {
    // Cleared for each row, or the message of the row before would satisfy the check that a
    // refusal gives a reason.
    error.clear();
    EXPECT_FALSE(parseAprsIsOptions(b.text, b.env, o, error)) << b.text;
    EXPECT_FALSE(error.empty()) << b.text;
    // A mistyped passcode is still a secret.
    for (const char* secret : {"98x76", "123456", "98765"}) EXPECT_EQ(error.find(secret), std::string::npos) << error;
  }
}

// Reports hold degrees and minutes run together, so 3859.00N is 38 + 59/60 = 38.98333 and
// 07629.00W is -(76 + 29/60) = -76.48333; south and west are negative. The two forms with a
// timestamp carry seven more characters before the latitude. A wrong hemisphere letter, a latitude
// of 99 degrees and a text that is cut off are refused.
TEST(AprsIsOptions, OwnPositionFromReportsAndTheRangeFilter) {
  struct Case {
    const char* text;
    bool ok;
    double lat, lon;
  } cases[] = {
      {"!3859.00N/07629.00W-Home", true, 38.98333, -76.48333},
      {"=3300.30S\\15112.60E>", true, -33.005, 151.21},
      {"@211200z3859.00N/07629.00W_", true, 38.98333, -76.48333},
      {"/211200z3859.00N/07629.00W>", true, 38.98333, -76.48333},
      {";OBJECT   *211200z3859.00N/07629.00W-", false, 0, 0},  // an object is not the own position
      {">status", false, 0, 0},
      {"!3859.00X/07629.00W-", false, 0, 0},
      {"!9959.00N/07629.00W-", false, 0, 0},
      {"!3859.00N/0762", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    double lat = 0, lon = 0;
    EXPECT_EQ(positionFromReport(c.text, lat, lon), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(lat, c.lat, 1e-4) << c.text;
      EXPECT_NEAR(lon, c.lon, 1e-4) << c.text;
    }
  }
  // The range goes in as miles and comes out as whole kilometres: 64 * 1.609 is 103. An eighth of
  // a mile would round to 0, but the filter asks for at least 1.
  EXPECT_EQ(rangeFilter({38.98333, -76.48333, 64}), "r/38.98/-76.48/103");
  EXPECT_EQ(rangeFilter({-33.005, 151.21, 0.125}), "r/-33.01/151.21/1");
}

// Each test calls open(), then setUp(), and from there plays both the station, through port, and
// the server. The device belongs to owned; port is the same object seen as its real type and is
// valid only as long as owned holds it. It is declared after the clock it is made with, so it is
// destroyed first.
struct AprsIs : ::testing::Test {
  test::TcpTestServer server;
  VirtualClock clock{2026, 12, 21, 12, 0, 0};
  std::unique_ptr<SerialPort> owned;
  AprsIsPort* port = nullptr;
  std::vector<std::string> notices;

  // Takes the options that follow the address, from the first comma on. The environment variable
  // is removed first, so that a passcode set on the machine running the tests cannot change the
  // login. On return the connection is up and the server's greeting is sent, but the device has no
  // call yet and so has not logged in.
  void open(const std::string& options) {
    ::unsetenv("KIVO_APRSIS_PASSCODE");
    std::string error;
    owned = makeSerialPort("aprsis:" + server.address() + options, clock, error);
    port = dynamic_cast<AprsIsPort*>(owned.get());
    ASSERT_NE(port, nullptr) << error;
    port->notice = [this](const std::string& text) { notices.push_back(text); };
    // Set before opening, so that the reconnection tests wait fractions of a second.
    port->link().setRetry(0.02, 0.1);
    SerialParams params;
    ASSERT_EQ(port->open(params, 2048), 0) << port->errorText();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send("# aprsc 2.1.14-g5e22b37\r\n"));
  }
  // The station's set-up, as far as the device cares.
  void setUp(const std::string& call) {
    // The device is spoken to as a TNC: Ctrl-C leads to command mode, MYCALL gives the call the
    // login needs, and after "conv" the lines written are packets.
    port->write("\x03");
    port->write("Echo off\r");
    port->write("MYCALL " + call + "\r");
    port->write("conv\r");
    // Throws away the answers to the commands, so that later reads can be compared exactly with
    // the server's lines.
    port->readAll();
  }
  // What the station is offered, once `want` is among it (bounded wait).
  std::string readUntil(const std::string& want) {
    std::string got;
    // At most 50 waits of 0.1 s, so a line that never comes fails the caller's check after about
    // five seconds.
    for (int i = 0; i < 50 && got.find(want) == std::string::npos; ++i) {
      got += port->readAll();
      if (got.find(want) == std::string::npos) port->link().waitForData(0.1);
    }
    // One more read, so that anything surplus behind the wanted line shows up in an exact
    // comparison.
    return got + port->readAll();
  }
};

TEST_F(AprsIs, LogsInWithTheStationViewAndSendsPackets) {
  open(",pass=12345");
  port->viewSource = [](StationView& v) {
    v = {38.98333, -76.48333, 64};
    return true;
  };
  // Nothing before the station has told its call.
  EXPECT_EQ(server.receive(1, 0.1), "");
  // The call is given in lower case and must reach the server in upper case.
  setUp("k1abc-9");
  EXPECT_EQ(server.receiveLine(), "user K1ABC-9 pass 12345 vers KIVO 5.06a filter r/38.98/-76.48/103\r\n");
  // Logged in means that the login line has gone out; loginAnswered(), checked further down, needs
  // the server's reply.
  EXPECT_TRUE(port->loggedIn());
  // Held until the server has answered the login.
  EXPECT_EQ(port->write("!3859.00N/07629.00W-Home\r"), 0);
  EXPECT_EQ(server.receive(1, 0.2), "");

  // Lines from the server become monitor lines; comments, overlong lines
  // and a line without its end are not passed on.
  ASSERT_TRUE(server.send(
      "# logresp K1ABC-9 verified, server T2TEST\r\n"
      "W3AAA>APRS,TCPIP*,qAC,T2TEST:>hello\r\n" +
      std::string(600, 'x') + "\r\n" + "N0XYZ>APRS,qAR,W3AAA:!3900.00N/07600.00W-\n" + "K3PART>APRS:>no end"));
  // The LF that ends the N0XYZ line alone comes out as CR LF, like the others.
  std::string got = readUntil("N0XYZ");
  EXPECT_EQ(got, "W3AAA>APRS,TCPIP*,qAC,T2TEST:>hello\r\nN0XYZ>APRS,qAR,W3AAA:!3900.00N/07600.00W-\r\n");
  // The count covers the 600-character line, but neither the comments nor the unfinished line.
  EXPECT_EQ(port->droppedLines(), 1u);
  EXPECT_TRUE(notices.empty());
  // The report written before the answer goes out now, ahead of the later ">now", under a header
  // built from the station's call.
  EXPECT_EQ(server.receiveLine(), "K1ABC-9>APRS,TCPIP*:!3859.00N/07629.00W-Home\r\n");
  EXPECT_TRUE(port->loginAnswered());
  EXPECT_EQ(port->write(">now\r"), 0);
  EXPECT_EQ(server.receiveLine(), "K1ABC-9>APRS,TCPIP*:>now\r\n");
}

TEST_F(AprsIs, NothingGoesOutBeforeTheLoginAnswerAndNothingAfterARefusal) {
  struct Case {
    const char* answer;
    bool sent;
  } cases[] = {{"verified", true}, {"unverified", false}};
  for (const Case& c : cases) {
    open(",pass=12345,filter=b/W3*");
    setUp("K1ABC");
    EXPECT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
    // Each write reports success, even for the packets that are dropped later.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(port->write(">early " + std::to_string(i) + "\r"), 0);
    EXPECT_EQ(server.receive(1, 0.3), "") << c.answer;
    ASSERT_TRUE(server.send(std::string("# logresp K1ABC ") + c.answer + ", server T2TEST\r\nW>APRS:>x\r\n"));
    // The packet line follows the answer on the same connection, so once it has been read the
    // answer has been handled too.
    readUntil(">x");
    if (c.sent) {
      // The last few wait; the oldest beyond them are dropped, not sent late and out of order.
      const std::string wire = server.receive(4096, 5, ">early 19\r\n");
      EXPECT_EQ(wire.find(">early 3\r"), std::string::npos) << wire;
      // Sixteen packets are held: of 0 to 19 the oldest four go, and the wire starts with number
      // 4. The rfind from position 0 is a test for "starts with".
      EXPECT_EQ(wire.rfind("K1ABC>APRS,TCPIP*:>early 4\r\n", 0), 0u) << wire;
    } else {
      EXPECT_EQ(server.receive(1, 0.3), "");
    }
    // Both ends are closed, so that the next round's open() begins with a connection and a device
    // of its own.
    server.dropClient();
    owned.reset();
  }
}

TEST_F(AprsIs, AFullServerIsSaidInWords) {
  open(",pass=12345,filter=b/W3*");
  setUp("K1ABC");
  server.receiveLine();
  ASSERT_TRUE(server.send("# Server full\r\nW>APRS:>x\r\n"));
  readUntil(">x");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("server full: ", 0), 0u) << notices[0];
}

TEST_F(AprsIs, ReceiveOnlyLearnsItsPositionAndTransmitsNothing) {
  open("");
  setUp("K1ABC");
  // No view source: the login waits for the station's own position report.
  EXPECT_EQ(server.receive(1, 0.1), "");
  // The report is accepted but not transmitted; its position is what the login was waiting for.
  EXPECT_EQ(port->write("!3859.00N/07629.00W-Home\r"), 0);
  // Without a passcode the login says -1. A report tells a position but no range, so the filter
  // takes 100 km.
  EXPECT_EQ(server.receiveLine(), "user K1ABC pass -1 vers KIVO 5.06a filter r/38.98/-76.48/100\r\n");
  EXPECT_EQ(port->write(">status\r"), 0);
  EXPECT_EQ(port->write("W3AAA    :hi{1\r"), 0);
  EXPECT_EQ(server.receive(1, 0.2), "");  // nothing goes out
  ASSERT_EQ(notices.size(), 1u);          // said once
  EXPECT_NE(notices[0].find("receive-only"), std::string::npos);
  EXPECT_TRUE(port->receiveOnly());
}

// With a filter given there is no position to wait for: the login goes out without a view source,
// a report or any step of the clock.
TEST_F(AprsIs, AFilterOptionLogsInAtOnce) {
  open(",pass=12345,filter=b/W3*");
  setUp("K1ABC");
  EXPECT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
}

TEST_F(AprsIs, WithoutAPositionItLogsInAfterAWhile) {
  open(",pass=12345");
  setUp("K1ABC");
  EXPECT_EQ(server.receive(1, 0.1), "");
  // The waiting time passes on the virtual clock; the call to waiting() then lets the device
  // notice it. The login goes out with no filter part.
  clock.advance(port->positionWaitSeconds);
  port->waiting();
  EXPECT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a\r\n");
}

TEST_F(AprsIs, ReconnectsAndLogsInAgain) {
  open(",pass=12345,filter=b/W3*");
  setUp("K1ABC");
  EXPECT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
  // "W3BB" is left without its end, to check that it is not joined to the first line of the next
  // connection.
  ASSERT_TRUE(server.send("W3AAA>APRS:>one\r\nW3BB"));
  readUntil("W3AAA");
  server.dropClient();
  ASSERT_TRUE(port->link().waitForLink(false, 5));
  EXPECT_EQ(port->linkError(), errDeviceIo);
  // A packet written while the link is down is refused, not kept: after the new login the next
  // line on the wire is ">back".
  EXPECT_EQ(port->write(">while down\r"), errDeviceIo);
  // The device is back by itself and logs in without the station's help;
  // the broken line of the old connection is gone.
  ASSERT_TRUE(server.accept());
  EXPECT_EQ(server.receiveLine(), "user K1ABC pass 12345 vers KIVO 5.06a filter b/W3*\r\n");
  ASSERT_TRUE(server.send("# logresp K1ABC verified, server T2TEST\r\nB>APRS:>two\r\n"));
  EXPECT_EQ(readUntil("two"), "B>APRS:>two\r\n");
  EXPECT_EQ(port->write(">back\r"), 0);
  EXPECT_EQ(server.receiveLine(), "K1ABC>APRS,TCPIP*:>back\r\n");
}

TEST_F(AprsIs, PasscodeIsNeverShown) {
  ::testing::internal::CaptureStderr();
  open(",pass=24680");
  // Replaces the recording handler of open(), so that notices land in the captured error output
  // and are searched as well.
  port->notice = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  setUp("K1ABC");
  port->write("!3859.00N/07629.00W-Home\r");
  std::string wire = server.receive(4096, 5, "Home\r\n");
  EXPECT_NE(wire.find("pass 24680"), std::string::npos);  // only the server sees it
  // Gathers the texts the device can show, and further down adds the error after a lost
  // connection, the error for a bad option next to a passcode, and the notices. One search at the
  // end covers them all.
  std::string shown = port->describe() + port->errorText() + port->loginLineForDisplay() + port->readAll();
  server.shutDown();
  EXPECT_TRUE(port->link().waitForLink(false, 5));
  shown += port->errorText();
  std::string error;
  makeSerialPort("aprsis:" + server.address() + ",pass=24680,bogus=1", clock, error);
  shown += error;
  shown += ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.find("24680"), std::string::npos) << shown;
  EXPECT_NE(port->loginLineForDisplay().find("pass *****"), std::string::npos);
}

}  // namespace
}  // namespace kivo
