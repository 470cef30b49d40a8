// What the operator is told about ports that do not open and network
// links that drop and come back: a row-1 notice and a line on the report.
#include <gtest/gtest.h>

#include <deque>

#include "app/link_notices.h"
#include "app/station.h"
#include "support/station.h"

namespace kivo {
namespace {

// A network device whose link the test raises and drops.
class NetworkPort final : public SerialPort {
public:
  // The port counts as open even when the link is down and an error is returned. linkError depends
  // on this, since it reports a fault only for an open port.
  int open(const SerialParams&, size_t) override {
    open_ = true;
    return up ? 0 : errDeviceIo;
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  size_t waiting() override { return 0; }
  std::string readAll() override { return {}; }
  int write(std::string_view) override { return up ? 0 : errDeviceIo; }
  bool takeOverflow() override { return false; }
  int readModemControl() override { return 0; }
  void writeModemControl(int) override {}
  std::string describe() const override { return "kiss-tcp:192.0.2.7:8001"; }
  int linkError() override { return open_ && !up ? errDeviceIo : 0; }
  std::string errorText() const override { return up ? "" : "192.0.2.7:8001: Connection refused"; }
  // Hands out the oldest notice and removes it, so each is delivered once; an empty string means
  // there is none.
  std::string takeNotice() override {
    if (notices.empty()) return {};
    std::string n = notices.front();
    notices.pop_front();
    return n;
  }
  uint64_t connections() const override { return count; }
  bool up = true;
  // Raised by a test to stand for a reconnection that happened while nobody was looking at the
  // link.
  uint64_t count = 1;
  std::deque<std::string> notices;

private:
  bool open_ = false;
};

TEST(PortProblems, TheSystemsReasonInWordsToActOn) {
  struct Case {
    const char* why;
    const char* notice;
    const char* hint;
  } cases[] = {
      {"COM1: /dev/ttyUSB7 (/dev/ttyUSB7: No such file or directory), retrying", " COM1 no such device", "plugged in"},
      {"COM1: /dev/ttyS0 (/dev/ttyS0: Permission denied), retrying", " COM1 no permission", "dialout"},
      {"COM1: /dev/ttyUSB0 (unsupported baud rate 7200) failed to open", " COM1 bad baud rate", "baud rate"},
      {"COM1: /dev/null (/dev/null: Inappropriate ioctl for device), retrying", " COM1 not a port", "not a serial"},
      {"COM1: tcp:host:1 (host:1: Connection refused), retrying", " COM1 link down", "keeps trying"},
      {"COM1: something else", " COM1 did not open", ""},
  };
  for (const Case& c : cases) {
    std::string hint;
    EXPECT_EQ(portProblemNotice("COM1", c.why, hint), c.notice) << c.why;
    // An empty expected hint is found in any string, so the last case leaves the hint unchecked.
    EXPECT_NE(hint.find(c.hint), std::string::npos) << hint;
    // The notice field on row 1 runs from column 60 to column 80, which is 21 characters.
    EXPECT_LE(std::string(c.notice).size(), 21u);
  }
}

TEST(PortProblems, APortThatDidNotOpenIsReportedAndShownOnceTheStartUpScreensAreDrawn) {
  test::TestStation st;
  std::vector<std::string> told;
  st.dev.report = [&](const std::string& text) { told.push_back(text); };
  st.kivo->settings.tncPort = "COM1:";
  st.kivo->core.portError[1] = "COM1: /dev/ttyS0 (/dev/ttyS0: Permission denied), retrying";
  // Produces three lines: the stored error as it is, then one with the advice, then the sentence
  // that joins the reason in words with that advice.
  reportPortError(*st.kivo, 1);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], st.kivo->core.portError[1]);
  EXPECT_NE(told[1].find("sudo adduser $USER dialout"), std::string::npos);
  EXPECT_EQ(told[2],
            "COM1 down: no permission to open /dev/ttyS0; add yourself to the dialout group: "
            "sudo adduser $USER dialout, log in again");
  // Drawing the notice is a step of its own, so it can come after the start-up screens, which
  // would otherwise paint over it.
  showPortProblems(*st.kivo);
  EXPECT_EQ(st.textAt(1, 60, 21), " COM1 no permission  ");
}

TEST(LinkNotices, DownAndBackWithThePeersAddressAndTheDevicesOwnNotices) {
  test::TestStation st;
  std::vector<std::string> told;
  st.dev.report = [&](const std::string& text) { told.push_back(text); };
  st.kivo->settings.tncPort = "COM1:";
  auto owned = std::make_unique<NetworkPort>();
  // Ownership moves into the station's port table below. This pointer stays good while the table
  // holds the port, and it is how the test raises and drops the link.
  NetworkPort* port = owned.get();
  st.dev.ports["COM1"] = std::move(owned);
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0);
  st.kivo->settings.txEnabled = false;

  // The first look finds the link up and takes that as the starting state, so only later changes
  // are reported.
  housekeeping(*st.kivo);
  EXPECT_TRUE(told.empty());  // up from the start: nothing to say

  port->up = false;
  housekeeping(*st.kivo);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], "COM1: link down: kiss-tcp:192.0.2.7:8001 (192.0.2.7:8001: Connection refused)");
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(told[1].rfind("COM1 down: nothing listening on 192.0.2.7:8001; start the program", 0), 0u) << told[1];
  EXPECT_EQ(st.textAt(1, 60, 21), " COM1 link down      ");
  st.clock->advance(5);
  // The link is still down at this look, but only a change of state is reported, so the count
  // stays at two.
  housekeeping(*st.kivo);
  EXPECT_EQ(told.size(), 2u);                                // said once
  EXPECT_EQ(st.textAt(1, 60, 21), " COM1 link down      ");  // kept up to be read
  // While the link notice holds the field, the I/O notice does not replace it. Once the holding
  // time has passed, the next look lets the I/O notice through.
  st.clock->advance(portNoticeSeconds);
  housekeeping(*st.kivo);
  EXPECT_EQ(st.textAt(1, 60, 13), "  I/O-glitch-");  // then the trap's notice as always

  port->up = true;
  // Queued together with the link's return to fix the order: the device's own notice is told
  // first, then the link's return, and the return is what stays on row 1.
  port->notices.push_back("receive-only: the server did not verify the login");
  housekeeping(*st.kivo);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[2], "COM1: receive-only: the server did not verify the login");
  EXPECT_EQ(told[3], "COM1: link back: kiss-tcp:192.0.2.7:8001");
  EXPECT_EQ(st.textAt(1, 60, 21), " COM1 link back      ");
}

// An outage shorter than the time between two looks is told as well.
TEST(LinkNotices, AnOutageBetweenTwoLooksIsToldToo) {
  test::TestStation st;
  std::vector<std::string> told;
  st.dev.report = [&](const std::string& text) { told.push_back(text); };
  st.kivo->settings.tncPort = "COM1:";
  auto owned = std::make_unique<NetworkPort>();
  NetworkPort* port = owned.get();
  st.dev.ports["COM1"] = std::move(owned);
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0);
  st.kivo->settings.txEnabled = false;
  housekeeping(*st.kivo);
  st.clock->advance(5);
  housekeeping(*st.kivo);
  EXPECT_TRUE(told.empty());
  // The link is up at both looks, so linkError shows nothing. Only the count going from 1 to 2
  // gives the outage away, and it is told as a single line.
  port->count = 2;  // dropped and connected again since the last look
  st.clock->advance(5);
  housekeeping(*st.kivo);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "COM1: link down and back: kiss-tcp:192.0.2.7:8001");
  EXPECT_EQ(st.textAt(1, 60, 21), " COM1 link back      ");
  st.clock->advance(5);
  housekeeping(*st.kivo);
  // The new count has been taken over by now, so the same outage is not told again.
  EXPECT_EQ(told.size(), 1u);
}

TEST(LinkNotices, OnlyNetworkDevicesAreWatched) {
  // The kind of device is matched without regard to capitals, as the APRSIS entry shows.
  for (const char* d : {"kiss-tcp:h:1", "APRSIS:h:1", "gpsd:localhost:2947", "tcp:h:1"})
    EXPECT_TRUE(isNetworkLink(d)) << d;
  // The last entry shows that "kiss" alone does not make a network link: KISS framing on a serial
  // device has no connection to watch.
  for (const char* d : {"/dev/ttyUSB0", "pty /dev/pts/3", "fake", "sim:", "kiss:/dev/ttyUSB0"})
    EXPECT_FALSE(isNetworkLink(d)) << d;
}

}  // namespace
}  // namespace kivo
