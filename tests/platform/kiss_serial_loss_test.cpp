// A serial KISS TNC whose frames overran the receive buffer: the frame cut
// by the loss is dropped, never joined to the end of a later one.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "platform/kiss.h"

namespace kivo {
namespace {

struct Pty {
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  bool write(const std::string& bytes) const {
    for (size_t at = 0; at < bytes.size();) {
      ssize_t n = ::write(master, bytes.data() + at, bytes.size() - at);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // Waits (bounded) until the port's reader has taken everything written.
  bool drained() const {
    for (int i = 0; i < 500; ++i) {
      int queued = 0;
      if (::ioctl(slave, FIONREAD, &queued) != 0) return false;
      if (queued == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

std::string kissFrame(const std::string& call, const std::string& info) {
  std::string frame;
  EXPECT_TRUE(encodeUiFrame(call, "APRS", {}, info, frame));
  return kissEncode(frame);
}

TEST(SerialKiss, TheFrameCutByAnOverrunIsDroppedNotGlued) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  termios raw{};
  ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  std::string error;
  auto port = makeKissPort("kiss:" + pty.path, clock, error);
  ASSERT_NE(port, nullptr) << error;
  ASSERT_EQ(port->open(SerialParams{}, 65536), 0);

  // More frames than the link's buffer holds, written while the station
  // does not read: the buffer keeps the first ones and the end of one of
  // them is lost with everything after it.
  std::set<std::string> genuine;
  std::string burst;
  for (int i = 1000; burst.size() < 50000; ++i) {
    // (long frames, so that the loss falls inside one's text, past its header)
    std::string info = ">id=" + std::to_string(i) + " " + std::string(190, 'x');
    genuine.insert("N" + std::to_string(i) + ">APRS:" + info);
    burst += kissFrame("N" + std::to_string(i), info);
  }
  ASSERT_TRUE(pty.write(burst));
  ASSERT_TRUE(pty.drained());
  std::string heard = port->readAll();
  EXPECT_TRUE(port->takeOverflow());
  // The TNC goes on in the middle of another frame, then sends one more.
  genuine.insert("N9END>APRS:>after the loss");
  ASSERT_TRUE(pty.write(" of a frame cut by the loss" + kissFrame("N9END", ">after the loss")));
  ASSERT_TRUE(pty.drained());
  const std::string last = "N9END>APRS:>after the loss\r\n";
  for (int i = 0; i < 50 && heard.find(last) == std::string::npos; ++i) {
    heard += port->readAll();
    static_cast<EmulatedTncPort&>(*port).link().waitForData(0.1);
  }

  size_t lines = 0;
  bool end = false;
  for (size_t at = 0; at < heard.size();) {
    size_t eol = heard.find("\r\n", at);
    ASSERT_NE(eol, std::string::npos);
    std::string line = heard.substr(at, eol - at);
    EXPECT_TRUE(genuine.count(line)) << line;
    end = end || line == "N9END>APRS:>after the loss";
    ++lines;
    at = eol + 2;
  }
  EXPECT_GT(lines, 50u);
  EXPECT_TRUE(end);
}

}  // namespace
}  // namespace kivo
