// Network devices hold a fast sender back instead of losing what it sends:
// a feed far larger than the receive buffer arrives whole and in order at
// a station that reads slowly, with no overflow.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/aprsis.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "support/tcp_test_server.h"

namespace kivo {
namespace {

// Many distinct lines, far more than any buffer on the way holds.
std::string feed(int lines) {
  std::string out;
  for (int i = 0; i < lines; ++i)
    out += "W" + std::to_string(i % 10) + "X" + std::to_string(i) + ">APRS,TCPIP*,qAC,T2:>line " + std::to_string(i) +
           " of a long feed\r\n";
  return out;
}

// Reads `port` a little at a time until `want` bytes came or nothing more
// comes for a while; every read is checked against the buffer size.
std::string readSlowly(SerialPort& port, size_t want, size_t bufferSize, const std::function<bool(double)>& waitForData,
                       bool& wholeLines) {
  std::string got;
  wholeLines = true;
  for (int idle = 0; got.size() < want && idle < 20;) {
    std::string chunk = port.readAll();
    if (chunk.empty()) {
      idle += waitForData(0.25) ? 0 : 1;
      continue;
    }
    idle = 0;
    EXPECT_LE(chunk.size(), bufferSize);
    if (chunk.size() < 2 || chunk.compare(chunk.size() - 2, 2, "\r\n") != 0) wholeLines = false;
    got += chunk;
  }
  return got;
}

TEST(BackPressure, AprsIsFeedLargerThanEveryBufferArrivesWhole) {
  test::TcpTestServer server;
  VirtualClock clock{2026, 12, 21, 12, 0, 0};
  std::string error;
  auto owned = makeSerialPort("aprsis:" + server.address(), clock, error);
  auto* port = dynamic_cast<AprsIsPort*>(owned.get());
  ASSERT_NE(port, nullptr) << error;
  SerialParams params;
  constexpr size_t bufferSize = 512;
  ASSERT_EQ(port->open(params, bufferSize), 0) << port->errorText();
  ASSERT_TRUE(server.accept());
  const std::string lines = feed(20000);  // over a megabyte
  bool sent = false;
  std::thread sender([&] { sent = server.send(lines); });
  bool wholeLines = false;
  const std::string got = readSlowly(
      *port, lines.size(), bufferSize, [&](double s) { return port->link().waitForData(s); }, wholeLines);
  EXPECT_FALSE(port->takeOverflow());
  port->close();  // ends a send the port no longer takes
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(got == lines) << got.size() << " of " << lines.size() << " bytes";
  EXPECT_TRUE(wholeLines) << "a read ended inside a line";
}

TEST(BackPressure, TcpTncPortStopsReadingWhileItsBufferIsFull) {
  test::TcpTestServer server;
  std::string error;
  auto port = makeLinkSerialPort("tcp:" + server.address(), error);
  ASSERT_NE(port, nullptr) << error;
  SerialParams params;
  params.portName = "COM1";
  constexpr size_t bufferSize = 64;
  ASSERT_EQ(port->open(params, bufferSize), 0) << port->errorText();
  ASSERT_TRUE(server.accept());
  const std::string lines = feed(5000);
  bool sent = false;
  std::thread sender([&] { sent = server.send(lines); });
  std::string got;
  for (int idle = 0; got.size() < lines.size() && idle < 20;) {
    std::string chunk = port->readAll();
    EXPECT_LE(chunk.size(), bufferSize);
    if (chunk.empty()) idle += port->waitForData(0.25) ? 0 : 1;
    else idle = 0;
    got += chunk;
  }
  EXPECT_FALSE(port->takeOverflow());
  port->close();
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(got == lines) << got.size() << " of " << lines.size() << " bytes";
}

}  // namespace
}  // namespace kivo
