// The TNC link going away under a running station and coming back: a serial
// adapter (a pty standing in for it) unplugged and plugged in again, the
// program on the far side of a "pty" port closing and reopening it, and a
// TCP TNC server that stops and starts again. The station shows its notice,
// keeps running and hears the traffic once the link is back. The reader
// threads run on real time, so the test waits on the port (with time-outs),
// never by sleeping.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "faults_fixture.h"
#include "platform/serial.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

struct LinkFaults : ::testing::Test {
  FaultStation st;
  LinkSerialPort* link = nullptr;

  void useLink(const std::string& device) {
    std::string error;
    auto port = makeLinkSerialPort(device, error);
    ASSERT_TRUE(port) << error;
    port->setRetry(0.05, 0.2);
    link = port.get();
    st.dev.ports["COM1"] = std::move(port);
    st.com1 = nullptr;
  }

  // Runs the station until it has heard `call`, waiting for the reader
  // thread between steps; false when that did not happen within ~5 s.
  bool runUntilHeard(const std::string& call) {
    for (int i = 0; i < 500 && !st.heard(call); ++i) {
      link->waitForData(0.01);
      if (!mainLoopStep(*st.kivo)) return false;
    }
    return st.heard(call);
  }

  // With the link down, a forced transmission fails: the notice is shown
  // and the station goes on for a minute of station time.
  void expectNoticeAndKeepsRunning() {
    st.type("X");
    ASSERT_TRUE(mainLoopStep(*st.kivo));
    EXPECT_NE(st.notice().find("I/O-glitch-"), std::string::npos) << "row 1: " << st.row(1);
    EXPECT_EQ(st.kivo->core.lastErrorCode, errDeviceIo);
    double end = st.clock->localMicros() / 1e6 + 60;
    while (st.clock->localMicros() / 1e6 < end) ASSERT_TRUE(mainLoopStep(*st.kivo));
    EXPECT_FALSE(st.kivo->core.fatalError);
  }
};

// Reads whatever waits on a descriptor, so the station's writes never stall.
void drain(int fd) {
  char buf[4096];
  while (true) {
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, 0) <= 0 || ::read(fd, buf, sizeof buf) <= 0) return;
  }
}

void writeAll(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A pty pair: the master is the "adapter" end the test plays the TNC on,
// the slave is what the station opens through a stable name (as udev gives
// a USB adapter one).
struct Adapter {
  int master = -1;
  std::string slavePath;
  explicit Adapter() {
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::close(slave);  // the station holds the only slave descriptor
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    slavePath = name;
  }
  ~Adapter() { unplug(); }
  void unplug() {
    if (master >= 0) ::close(master);
    master = -1;
  }
};

void pointLinkAt(const fs::path& link, const std::string& target) {
  fs::path next = link;
  next += ".new";
  fs::remove(next);
  fs::create_symlink(target, next);
  fs::rename(next, link);  // swapped in one step, as udev does
}

TEST_F(LinkFaults, SerialAdapterUnpluggedAndPluggedInAgain) {
  fs::path device = st.dir.path() / "ttyTNC";
  auto adapter = std::make_unique<Adapter>();
  ASSERT_GE(adapter->master, 0) << "no pty pair";
  pointLinkAt(device, adapter->slavePath);
  useLink(device.string());
  ASSERT_TRUE(startUp(*st.kivo));
  ASSERT_TRUE(link->waitForLink(true, 5));
  drain(adapter->master);
  writeAll(adapter->master, monitorLine("N3BEFORE"));
  ASSERT_TRUE(runUntilHeard("N3BEFORE"));

  adapter->unplug();
  ASSERT_TRUE(link->waitForLink(false, 5)) << "the station did not notice the adapter going";
  EXPECT_NE(link->errorText(), "");
  expectNoticeAndKeepsRunning();

  // Plugged in again: a new pty behind the same name.
  auto again = std::make_unique<Adapter>();
  ASSERT_GE(again->master, 0);
  pointLinkAt(device, again->slavePath);
  ASSERT_TRUE(link->waitForLink(true, 5)) << "the port did not come back: " << link->errorText();
  writeAll(again->master, monitorLine("N3AFTER"));
  EXPECT_TRUE(runUntilHeard("N3AFTER"));
  // Writes go through again.
  st.type("X");
  ASSERT_TRUE(mainLoopStep(*st.kivo));
  EXPECT_EQ(st.kivo->core.lastErrorCode, 0);
  for (auto& [name, port] : st.dev.ports) port->close();
}

TEST_F(LinkFaults, ProgramOnAPtyPortComesAndGoes) {
  useLink("pty");
  ASSERT_TRUE(startUp(*st.kivo));
  const std::string slave = link->ptySlavePath();
  ASSERT_FALSE(slave.empty());
  int far = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far, 0);
  writeAll(far, monitorLine("N3FIRST"));
  ASSERT_TRUE(runUntilHeard("N3FIRST"));
  ::close(far);

  // Nobody on the far side: the station goes on, transmissions included.
  double end = st.clock->localMicros() / 1e6 + 60;
  st.type("X");
  while (st.clock->localMicros() / 1e6 < end) ASSERT_TRUE(mainLoopStep(*st.kivo));
  EXPECT_FALSE(st.kivo->core.fatalError);

  far = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far, 0);
  drain(far);
  writeAll(far, monitorLine("N3SECOND"));
  EXPECT_TRUE(runUntilHeard("N3SECOND"));
  ::close(far);
  for (auto& [name, port] : st.dev.ports) port->close();
}

// A TCP server on the loopback address, on a port that stays the same
// across restarts.
struct Server {
  int listener = -1, conn = -1;
  int port = 0;
  bool listen(int wanted) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(wanted));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0) return false;
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return true;
  }
  bool accept(int millis) {
    pollfd pf{listener, POLLIN, 0};
    if (::poll(&pf, 1, millis) <= 0) return false;
    conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return conn >= 0;
  }
  void stop() {
    if (conn >= 0) ::close(conn);
    if (listener >= 0) ::close(listener);
    conn = listener = -1;
  }
  ~Server() { stop(); }
};

TEST_F(LinkFaults, TcpTncServerGoesAwayAndComesBack) {
  Server server;
  ASSERT_TRUE(server.listen(0));
  useLink("tcp:127.0.0.1:" + std::to_string(server.port));
  ASSERT_TRUE(startUp(*st.kivo));
  ASSERT_TRUE(server.accept(5000)) << "the station did not connect";
  ASSERT_TRUE(link->waitForLink(true, 5));
  writeAll(server.conn, monitorLine("N3TCP"));
  ASSERT_TRUE(runUntilHeard("N3TCP"));

  int port = server.port;
  server.stop();
  ASSERT_TRUE(link->waitForLink(false, 5)) << "the station did not notice the server going";
  expectNoticeAndKeepsRunning();

  Server back;
  ASSERT_TRUE(back.listen(port)) << "port " << port << " could not be taken again";
  ASSERT_TRUE(back.accept(5000)) << "the station did not reconnect: " << link->errorText();
  ASSERT_TRUE(link->waitForLink(true, 5));
  drain(back.conn);
  writeAll(back.conn, monitorLine("N3TCPBACK"));
  EXPECT_TRUE(runUntilHeard("N3TCPBACK"));
  for (auto& [name, p] : st.dev.ports) p->close();
}

}  // namespace
}  // namespace kivo::test
