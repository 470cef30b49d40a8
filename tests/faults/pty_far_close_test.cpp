// The program playing the TNC on a "pty" port closing its end: the station
// says so at once, while it only listens, and hears the next program that
// opens the same pty, with raw line settings whatever the last one left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "faults_fixture.h"
#include "platform/serial.h"

namespace kivo::test {
namespace {

void writeLine(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Everything the station sent that arrives within `millis`.
std::string readFor(int fd, int millis) {
  std::string got;
  char buf[4096];
  pollfd pf{fd, POLLIN, 0};
  while (::poll(&pf, 1, millis) > 0) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    millis = 50;
  }
  return got;
}

TEST(PtyFarEnd, ClosingItShowsTheNoticeAndTheNextProgramIsHeard) {
  FaultStation st;
  std::string error;
  auto port = makeLinkSerialPort("pty", error);
  ASSERT_TRUE(port) << error;
  port->setRetry(0.05, 0.05);
  LinkSerialPort* link = port.get();
  st.dev.ports["COM1"] = std::move(port);
  st.com1 = nullptr;
  ASSERT_TRUE(startUp(*st.kivo));
  const std::string slave = link->ptySlavePath();
  ASSERT_FALSE(slave.empty());
  auto runUntilHeard = [&](const std::string& call) {
    for (int i = 0; i < 500 && !st.heard(call); ++i) {
      link->waitForData(0.01);
      if (!mainLoopStep(*st.kivo)) return false;
    }
    return st.heard(call);
  };

  // Nobody has come yet: that is no fault.
  ASSERT_TRUE(mainLoopStep(*st.kivo));
  EXPECT_EQ(link->linkError(), 0);
  EXPECT_EQ(st.notice().find("I/O-glitch-"), std::string::npos) << "row 1: " << st.row(1);

  // The first program speaks, leaves the line cooked and with echo, and goes.
  int far = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far, 0);
  writeLine(far, monitorLine("N3FIRST"));
  termios t{};
  ASSERT_EQ(::tcgetattr(far, &t), 0);
  t.c_lflag |= ECHO | ICANON;
  t.c_iflag |= ICRNL;
  ASSERT_EQ(::tcsetattr(far, TCSANOW, &t), 0);
  ::close(far);
  ASSERT_TRUE(link->waitForLink(false, 5)) << "the far end's close went unnoticed";
  // What it wrote before it went is not lost, and the next housekeeping
  // pass shows the notice while the station only listens.
  EXPECT_TRUE(runUntilHeard("N3FIRST"));
  const double end = st.clock->localMicros() / 1e6 + 10;
  while (st.clock->localMicros() / 1e6 < end && st.kivo->core.lastErrorCode != errDeviceIo)
    ASSERT_TRUE(mainLoopStep(*st.kivo));
  EXPECT_EQ(st.kivo->core.lastErrorCode, errDeviceIo);
  EXPECT_NE(st.notice().find("I/O-glitch-"), std::string::npos) << "row 1: " << st.row(1);
  EXPECT_EQ(link->ptySlavePath(), slave);
  EXPECT_FALSE(st.kivo->core.fatalError);

  // The next program on the same pty gets raw bytes and is heard, and the
  // station's transmissions reach it.
  far = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far, 0);
  ASSERT_TRUE(link->waitForLink(true, 5)) << link->errorText();
  ASSERT_EQ(::tcgetattr(far, &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(t.c_iflag & ICRNL, 0u);
  readFor(far, 0);
  writeLine(far, monitorLine("N3SECOND"));
  EXPECT_TRUE(runUntilHeard("N3SECOND"));
  st.type("X");
  ASSERT_TRUE(mainLoopStep(*st.kivo));
  EXPECT_EQ(st.kivo->core.lastErrorCode, 0);
  EXPECT_FALSE(readFor(far, 2000).empty()) << "nothing sent reached the second program";
  ::close(far);
  for (auto& [name, p] : st.dev.ports) p->close();
}

}  // namespace
}  // namespace kivo::test
