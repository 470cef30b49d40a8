// Serial ports: the receive buffer, the parameter text, the in-memory port,
// channel opening, and the real pty / termios / TCP ports against far ends
// made here. Real ports are waited on with bounded waits, never fixed sleeps.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/devices.h"
#include "platform/serial.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

// Enough for makeSerialPort and openSerialChannel; the real ports keep
// their own time.
class UnusedClock final : public Clock {
public:
  void sleep(double) override {}
  bool isVirtual() const override { return true; }

protected:
  int64_t baseLocalMicros() override { return 0; }
};

constexpr double kWait = 2.0;  // cap on every wait for a reader thread

// Polls a condition of a real port, at most kWait seconds.
bool eventually(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWait);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Reads from a descriptor until `count` bytes came or the wait ran out.
std::string readBytes(int fd, size_t count) {
  std::string got;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWait);
  while (got.size() < count && std::chrono::steady_clock::now() < until) {
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, 50) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Takes from a port until `count` bytes came or the wait ran out.
std::string takeBytes(LinkSerialPort& port, size_t count) {
  std::string got;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWait);
  while (got.size() < count && std::chrono::steady_clock::now() < until) {
    port.waitForData(0.05);
    got += port.readAll();
  }
  return got;
}

// Writes everything within the wait cap (a far end that stops taking bytes
// fails the test instead of hanging it).
void writeAll(int fd, const std::string& bytes) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t done = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWait);
  while (done < bytes.size() && std::chrono::steady_clock::now() < until) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    pollfd pf{fd, POLLOUT, 0};
    ::poll(&pf, 1, 50);
  }
  ASSERT_EQ(done, bytes.size()) << "the far end stopped taking bytes";
}

SerialParams com1Params() {
  SerialParams p;
  EXPECT_TRUE(parseSerialParams("COM1:9600,N,8,1,CS0,DS0,CD0", p));
  return p;
}

// Bytes a raw link must carry untouched: CR alone, LF alone, CR LF,
// Ctrl-C, XON/XOFF, NUL and high-bit characters.
using namespace std::string_literals;
const std::string kAwkward = "cmd\rline\nboth\r\n\x03\x11\x13\0\xb0\xff end\r"s;

// ------------------------------------------------------------------ buffer

TEST(RingBuffer, StoresWhatFitsDropsTheRestAndFlagsOverflow) {
  RingBuffer rb(8);
  EXPECT_EQ(rb.capacity(), 8u);
  EXPECT_EQ(rb.push("abcde"), 5u);
  EXPECT_FALSE(rb.takeOverflow());
  EXPECT_EQ(rb.push("fghij"), 3u);  // "ij" dropped
  EXPECT_EQ(rb.size(), 8u);
  EXPECT_EQ(rb.push("k"), 0u);
  EXPECT_EQ(rb.takeAll(), "abcdefgh");
  EXPECT_TRUE(rb.takeOverflow());
  EXPECT_FALSE(rb.takeOverflow()) << "taking the flag clears it";
  EXPECT_EQ(rb.size(), 0u);

  // Room again after draining; an exact fit is no overflow.
  EXPECT_EQ(rb.push("12345678"), 8u);
  EXPECT_FALSE(rb.takeOverflow());
  EXPECT_EQ(rb.takeAll(), "12345678");

  rb.push("xyz");
  rb.clear();
  EXPECT_EQ(rb.takeAll(), "");

  rb.push("too long for four");
  rb.setCapacity(4);  // empties, flag too
  EXPECT_EQ(rb.size(), 0u);
  EXPECT_FALSE(rb.takeOverflow());
  EXPECT_EQ(rb.push(std::string("a\0b\xff", 4)), 4u);
  EXPECT_EQ(rb.takeAll(), std::string("a\0b\xff", 4));

  RingBuffer none(0);
  EXPECT_EQ(none.push("x"), 0u);
  EXPECT_TRUE(none.takeOverflow());
  EXPECT_EQ(none.push(""), 0u);
  EXPECT_FALSE(none.takeOverflow());
}

TEST(RingBuffer, ProducerAndConsumerThreadsLoseNothingStored) {
  // What the consumer takes must be exactly what push() said it stored, in
  // order, however the two threads interleave.
  RingBuffer rb(64);
  std::string stored, taken;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < 20000; ++i) {
      std::string chunk;
      for (int k = 0; k < 1 + i % 13; ++k) chunk.push_back(static_cast<char>('!' + (i + k) % 90));
      size_t n = rb.push(chunk);
      stored.append(chunk, 0, n);
    }
    done = true;
  });
  while (!done) {
    taken += rb.takeAll();
    std::this_thread::yield();
  }
  producer.join();
  taken += rb.takeAll();
  EXPECT_EQ(taken, stored);
}

// -------------------------------------------------------------- parameters

TEST(SerialParams, ParsesTheOpenTextAndRejectsNonsense) {
  struct Case {
    const char* text;
    const char* port;
    int baud;
    char parity;
    int data, stop;
  };
  const Case good[] = {
      {"COM1:9600,N,8,1,CS0,DS0,CD0", "COM1", 9600, 'N', 8, 1},
      {"COM2:4800,N,8,1,CS0,DS0,CD0", "COM2", 4800, 'N', 8, 1},
      {"com2:1200,e,7,2", "COM2", 1200, 'E', 7, 2},
      {"COM1:300", "COM1", 300, 'N', 8, 1},
      {"COM1:", "COM1", 9600, 'N', 8, 1},
      {"COM1:,,7", "COM1", 9600, 'N', 7, 1},
      {" COM1: 2400 , O , 8 , 1 , RS , CS1000 ", "COM1", 2400, 'O', 8, 1},
      {"COM1:19200,N,8,1,BIN,LF,OP0,TB2048,RB2048", "COM1", 19200, 'N', 8, 1},
  };
  for (const Case& c : good) {
    SerialParams p;
    ASSERT_TRUE(parseSerialParams(c.text, p)) << c.text;
    EXPECT_EQ(p.portName, c.port) << c.text;
    EXPECT_EQ(p.baud, c.baud) << c.text;
    EXPECT_EQ(p.parity, c.parity) << c.text;
    EXPECT_EQ(p.dataBits, c.data) << c.text;
    EXPECT_EQ(p.stopBits, c.stop) << c.text;
  }
  const char* const bad[] = {
      "",
      "COM1",
      "COM5:9600",
      "COMX:9600",
      "LPT1:9600",
      "COM10:9600",
      "COM1:fast",
      "COM1:-9600",
      "COM1:0",
      "COM1:99999999999999",
      "COM1:9600,X,8,1",
      "COM1:9600,NN,8,1",
      "COM1:9600,N,9,1",
      "COM1:9600,N,8,3",
      "COM1:9600,N,8,1,CSX",
      "COM1:9600,N,8,1,FOO",
  };
  for (const char* text : bad) {
    SerialParams p;
    p.portName = "unchanged";
    EXPECT_FALSE(parseSerialParams(text, p)) << text;
    EXPECT_EQ(p.portName, "unchanged") << "a failed parse leaves the output alone: " << text;
  }
}

// -------------------------------------------------------------- fake port

TEST(FakeSerialPort, CollectsWritesAnswersAndRecordsModemControl) {
  FakeSerialPort port;
  EXPECT_EQ(port.write("x"), errBadFileNumber) << "not open yet";
  port.receive("early");  // queued before the open, kept
  ASSERT_EQ(port.open(com1Params(), 16), 0);
  EXPECT_EQ(port.bufferSize, 16u);
  EXPECT_EQ(port.params.baud, 9600);
  port.farEnd = [](FakeSerialPort& p, std::string_view bytes) {
    if (bytes == "\x03") p.receive("cmd:");
  };
  EXPECT_EQ(port.write("\x03"), 0);
  EXPECT_EQ(port.write("conv\r"), 0);
  EXPECT_EQ(port.written,
            "\x03"
            "conv\r");
  EXPECT_EQ(port.waiting(), 9u);
  EXPECT_EQ(port.readAll(), "earlycmd:");

  // The buffer is the size the open asked for.
  port.receive("0123456789abcdefXYZ");
  EXPECT_TRUE(port.takeOverflow());
  EXPECT_EQ(port.readAll(), "0123456789abcdef");

  // The single-port GPS toggle: read, drop DTR keeping the rest, raise both.
  EXPECT_EQ(port.readModemControl(), mcrDtr | mcrRts);
  int v = port.readModemControl();
  port.writeModemControl(v & 0xFE);
  EXPECT_EQ(port.readModemControl() & mcrDtr, 0);
  EXPECT_EQ(port.readModemControl() & mcrRts, mcrRts);
  port.writeModemControl(port.readModemControl() | 3);
  EXPECT_EQ(port.modemControlWrites, (std::vector<int>{mcrRts, mcrDtr | mcrRts}));

  port.failWrite = true;
  EXPECT_EQ(port.write("lost"), errDeviceIo);
  EXPECT_EQ(port.linkError(), errDeviceIo);
  EXPECT_EQ(port.written,
            "\x03"
            "conv\r");

  FakeSerialPort broken;
  broken.failOpen = true;
  EXPECT_EQ(broken.open(com1Params(), 2048), errDeviceIo);
  EXPECT_FALSE(broken.isOpen());
}

// ------------------------------------------------------------- channels

TEST(OpenSerialChannel, UsesInstalledPortsAndReportsBadText) {
  Devices dev;
  dev.clock = std::make_unique<UnusedClock>();
  auto com1 = std::make_unique<FakeSerialPort>();
  FakeSerialPort* fake = com1.get();
  dev.ports["COM1"] = std::move(com1);
  std::string error;

  EXPECT_EQ(openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  EXPECT_EQ(dev.channel[1], fake);
  EXPECT_TRUE(fake->isOpen());
  EXPECT_EQ(fake->bufferSize, 2048u);

  // Both channels on the TNC's port share it without reopening it.
  fake->receive("pending");
  EXPECT_EQ(openSerialChannel(dev, 2, "COM1:4800,N,8,1,CS0,DS0,CD0", 1024, error), 0);
  EXPECT_EQ(dev.channel[2], fake);
  EXPECT_EQ(fake->readAll(), "pending");
  EXPECT_EQ(fake->bufferSize, 2048u);
  dev.channel[2] = nullptr;

  struct Bad {
    int channel;
    const char* text;
    const char* mentions;
  };
  const Bad bads[] = {
      {2, "COM2:96OO,N,8,1", "COM2:96OO"},  // letter O for zero
      {2, "garbage", "garbage"},           {3, "COM1:9600,N,8,1", "channel 3"},
      {0, "COM1:9600,N,8,1", "channel 0"}, {2, "COM3:9600,N,8,1", "COM3"},  // nothing says what COM3: is
  };
  for (const Bad& b : bads) {
    error.clear();
    EXPECT_EQ(openSerialChannel(dev, b.channel, b.text, 1024, error), errBadFileNumber) << b.text;
    EXPECT_NE(error.find(b.mentions), std::string::npos) << error;
    EXPECT_EQ(dev.channel[2], nullptr);
  }

  // A device text that names nothing.
  dev.comDevice["COM2"] = "ttyUSB0";
  EXPECT_EQ(openSerialChannel(dev, 2, "COM2:4800,N,8,1", 1024, error), errBadFileNumber);
  EXPECT_NE(error.find("ttyUSB0"), std::string::npos) << error;

  // A port that cannot open gives the I/O error and no channel.
  auto broken = std::make_unique<FakeSerialPort>();
  broken->failOpen = true;
  dev.ports["COM2"] = std::move(broken);
  EXPECT_EQ(openSerialChannel(dev, 2, "COM2:4800,N,8,1", 1024, error), errDeviceIo);
  EXPECT_EQ(dev.channel[2], nullptr);
}

TEST(OpenSerialChannel, MissingDeviceGivesIoErrorAndKeepsTrying) {
  Devices dev;
  dev.clock = std::make_unique<UnusedClock>();
  dev.comDevice["COM1"] = "/dev/kivo-no-such-serial-port";
  std::string error;
  EXPECT_EQ(openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), errDeviceIo);
  EXPECT_NE(error.find("/dev/kivo-no-such-serial-port"), std::string::npos) << error;
  ASSERT_NE(dev.channel[1], nullptr) << "the channel waits for the device to appear";
  SerialPort& port = *dev.channel[1];
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.linkError(), errDeviceIo);
  EXPECT_EQ(port.write("anything\r"), errDeviceIo);
  EXPECT_EQ(port.waiting(), 0u);
  EXPECT_EQ(port.readAll(), "");
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.write("x"), errBadFileNumber);
}

TEST(MakeSerialPort, ChoosesByDeviceTextAndRejectsTheRest) {
  UnusedClock clock;
  struct Case {
    const char* device;
    const char* describe;  // null: refused
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"pty", "pty"},
      {"tcp:localhost:8001", "tcp:localhost:8001"},
      {"tcp:[::1]:8001", "tcp:[::1]:8001"},
      {"", nullptr},
      {"ttyUSB0", nullptr},
      {"tcp:localhost", nullptr},
      {"tcp::8001", nullptr},
      {"tcp:host:0", nullptr},
      {"tcp:host:65536", nullptr},
      {"tcp:host:80x", nullptr},
      {"tcp:[::1]8001", nullptr},
      {"udp:host:1", nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    auto port = makeSerialPort(c.device, clock, error);
    if (c.describe) {
      ASSERT_NE(port, nullptr) << c.device << ": " << error;
      EXPECT_EQ(port->describe(), c.describe);
      EXPECT_FALSE(port->isOpen());
    } else {
      EXPECT_EQ(port, nullptr) << c.device;
      EXPECT_FALSE(error.empty()) << c.device;
    }
  }
  std::string error;
  auto sim = makeSerialPort("sim:", clock, error, makeSimulatorPort);
  ASSERT_NE(sim, nullptr) << error;
  EXPECT_EQ(dynamic_cast<LinkSerialPort*>(sim.get()), nullptr) << "the simulator, not a real port";
  EXPECT_EQ(sim->open(com1Params(), 2048), 0);
  // Without a simulator handed over, "sim:" is refused with a reason.
  EXPECT_EQ(makeSerialPort("sim:", clock, error), nullptr);
  EXPECT_EQ(error, "simulator not built");
}

// --------------------------------------------------------------- real ports

TEST(PtySerialPort, CarriesBytesExactlyBothWays) {
  std::string error;
  auto port = makeLinkSerialPort("pty", error);
  ASSERT_NE(port, nullptr) << error;
  ASSERT_EQ(port->open(com1Params(), 2048), 0) << port->errorText();
  const std::string slavePath = port->ptySlavePath();
  ASSERT_EQ(slavePath.rfind("/dev/", 0), 0u) << slavePath;
  EXPECT_EQ(port->describe(), "pty " + slavePath);

  int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  EXPECT_EQ(port->write(kAwkward), 0);
  EXPECT_EQ(readBytes(slave, kAwkward.size()), kAwkward);

  // The answer arrives exactly: no echo of what the station wrote before
  // it, no CR turned into LF or LF into CR LF.
  const std::string answer = "N0CALL>APRS,WIDE:!4903.50N/07201.75W-Test\r\ncmd:" + kAwkward;
  writeAll(slave, answer);
  EXPECT_EQ(takeBytes(*port, answer.size()), answer);
  EXPECT_FALSE(port->takeOverflow());
  EXPECT_EQ(port->linkError(), 0);

  // Modem control is only remembered on a pty.
  port->writeModemControl(mcrRts);
  EXPECT_EQ(port->readModemControl(), mcrRts);

  // Opening it again keeps the same pty for the program on the far side.
  ASSERT_EQ(port->open(com1Params(), 1024), 0);
  EXPECT_EQ(port->ptySlavePath(), slavePath);

  // The far-end program may come and go; the pty stays.
  ::close(slave);
  slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  writeAll(slave, "again\r");
  EXPECT_EQ(takeBytes(*port, 6), "again\r");
  ::close(slave);
  port->close();
  EXPECT_FALSE(port->isOpen());
}

TEST(PtySerialPort, FullBufferDropsTheRestAndFlagsOverflow) {
  std::string error;
  auto port = makeLinkSerialPort("pty", error);
  ASSERT_NE(port, nullptr) << error;
  ASSERT_EQ(port->open(com1Params(), 16), 0) << port->errorText();
  int slave = ::open(port->ptySlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  std::string burst;
  for (int i = 0; i < 64; ++i) burst.push_back(static_cast<char>('A' + i % 26));
  writeAll(slave, burst);
  EXPECT_TRUE(eventually([&] { return port->takeOverflow(); }));
  EXPECT_EQ(port->readAll(), burst.substr(0, 16));
  ::close(slave);
}

// A pty pair made here stands in for a USB serial adapter: the port opens
// the slave as a termios device, and closing the master is the cable pulled.
TEST(TtySerialPort, RawEightNOneNoFlowControlAndSurvivesTheDeviceVanishing) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string path = ::ptsname(master);

  std::string error;
  auto port = makeLinkSerialPort(path, error);
  ASSERT_NE(port, nullptr) << error;
  port->setRetry(0.02, 0.1);
  SerialParams p = com1Params();
  p.baud = 4800;
  ASSERT_EQ(port->open(p, 1024), 0) << port->errorText();
  EXPECT_EQ(port->describe(), path);

  int probe = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(probe, &t), 0);
  ::close(probe);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));

  EXPECT_EQ(port->write(kAwkward), 0);
  EXPECT_EQ(readBytes(master, kAwkward.size()), kAwkward);
  const std::string nmea = "$GPRMC,1\r\n" + kAwkward;
  writeAll(master, nmea);
  EXPECT_EQ(takeBytes(*port, nmea.size()), nmea);

  // Unplugged: what came before stays readable, writes give the I/O error,
  // and the port keeps trying to reopen a device that is gone.
  writeAll(master, "last\r");
  EXPECT_TRUE(port->waitForData(kWait));
  ::close(master);
  ASSERT_TRUE(port->waitForLink(false, kWait));
  EXPECT_EQ(port->write("CONV\r"), errDeviceIo);
  EXPECT_EQ(port->linkError(), errDeviceIo);
  EXPECT_TRUE(port->isOpen());
  EXPECT_TRUE(eventually([&] { return port->waiting() >= 5; }));
  EXPECT_EQ(port->readAll(), "last\r");
  EXPECT_FALSE(port->errorText().empty());
  port->close();
  EXPECT_FALSE(port->isOpen());
}

TEST(TtySerialPort, APortInUseByAnotherStationIsRefusedWithTheReason) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string path = ::ptsname(master);
  std::string error;
  auto first = makeLinkSerialPort(path, error);
  auto second = makeLinkSerialPort(path, error);
  ASSERT_TRUE(first && second) << error;
  ASSERT_EQ(first->open(com1Params(), 1024), 0) << first->errorText();
  EXPECT_EQ(second->open(com1Params(), 1024), errDeviceIo);
  EXPECT_NE(second->errorText().find("in use by another program"), std::string::npos) << second->errorText();
  second->close();
  // Given back at close: the next one opens it.
  first->close();
  EXPECT_EQ(second->open(com1Params(), 1024), 0) << second->errorText();
  second->close();
  ::close(master);
}

TEST(TtySerialPort, RefusesABaudRateTheDeviceCannotRun) {
  std::string error;
  auto port = makeLinkSerialPort("/dev/null", error);
  ASSERT_NE(port, nullptr);
  SerialParams p = com1Params();
  p.baud = 9601;
  EXPECT_EQ(port->open(p, 2048), errBadFileNumber);
  EXPECT_FALSE(port->isOpen());
  EXPECT_NE(port->errorText().find("9601"), std::string::npos);
}

// A listening socket on 127.0.0.1 playing ser2net.
class Listener {
public:
  explicit Listener(int port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { stop(); }
  bool ok() const { return ok_; }
  int port() const { return port_; }
  // Accepts one connection within the wait cap; -1 if none came.
  int accept() {
    pollfd pf{fd_, POLLIN, 0};
    if (::poll(&pf, 1, static_cast<int>(kWait * 1000)) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  void stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

TEST(TcpSerialPort, RoundTripThenPeerGoesAwayThenComesBack) {
  auto server = std::make_unique<Listener>();
  ASSERT_TRUE(server->ok());
  const int portNumber = server->port();
  std::string error;
  auto port = makeLinkSerialPort("tcp:127.0.0.1:" + std::to_string(portNumber), error);
  ASSERT_NE(port, nullptr) << error;
  port->setRetry(0.02, 0.1);
  ASSERT_EQ(port->open(com1Params(), 2048), 0) << port->errorText();
  int peer = server->accept();
  ASSERT_GE(peer, 0);

  EXPECT_EQ(port->write(kAwkward), 0);
  EXPECT_EQ(readBytes(peer, kAwkward.size()), kAwkward);
  writeAll(peer, "cmd:" + kAwkward);
  EXPECT_EQ(takeBytes(*port, 4 + kAwkward.size()), "cmd:" + kAwkward);
  port->writeModemControl(mcrDtr);
  EXPECT_EQ(port->readModemControl(), mcrDtr);

  // The far end hangs up and nobody listens any more: the port goes down,
  // writes give the I/O error (and no SIGPIPE ends the test program).
  server->stop();
  ::close(peer);
  ASSERT_TRUE(port->waitForLink(false, kWait));
  EXPECT_EQ(port->write("lost\r"), errDeviceIo);
  EXPECT_EQ(port->write("lost again\r"), errDeviceIo);
  EXPECT_EQ(port->linkError(), errDeviceIo);

  // The server is back on the same port: the reader connects again by
  // itself and the link carries data as before.
  server = std::make_unique<Listener>(portNumber);
  ASSERT_TRUE(server->ok());
  peer = server->accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(port->waitForLink(true, kWait));
  EXPECT_EQ(port->linkError(), 0);
  EXPECT_EQ(port->write("back\r"), 0);
  EXPECT_EQ(readBytes(peer, 5), "back\r");
  writeAll(peer, "hello\r");
  EXPECT_EQ(takeBytes(*port, 6), "hello\r");
  EXPECT_EQ(port->readModemControl(), mcrDtr) << "remembered across the reconnect";
  ::close(peer);
  port->close();
}

TEST(TcpSerialPort, OpenBeforeTheServerIsUpConnectsWhenItIs) {
  int portNumber;
  {
    Listener probe;  // find a free port, then leave it closed
    ASSERT_TRUE(probe.ok());
    portNumber = probe.port();
  }
  std::string error;
  auto port = makeLinkSerialPort("tcp:127.0.0.1:" + std::to_string(portNumber), error);
  ASSERT_NE(port, nullptr) << error;
  port->setRetry(0.02, 0.1);
  EXPECT_EQ(port->open(com1Params(), 2048), errDeviceIo);
  EXPECT_TRUE(port->isOpen());
  EXPECT_NE(port->errorText().find(std::to_string(portNumber)), std::string::npos);
  EXPECT_EQ(port->write("early\r"), errDeviceIo);

  Listener server(portNumber);
  ASSERT_TRUE(server.ok());
  int peer = server.accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(port->waitForLink(true, kWait));
  EXPECT_EQ(port->write("now\r"), 0);
  EXPECT_EQ(readBytes(peer, 4), "now\r");
  ::close(peer);
}

}  // namespace
}  // namespace kivo
