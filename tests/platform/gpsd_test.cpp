// The gpsd device: the watch request on every connection, NMEA sentences
// out with CR LF and gpsd's own reports left behind, damaged input, and the
// chain with the real gpsd fed by gpsfake into the station's GPS reading.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "platform/gpsd.h"
#include "sensors/gps.h"
#include "stations/lists.h"
#include "support/station.h"
#include "support/tcp_test_server.h"

extern char** environ;

namespace kivo {
namespace {

const std::string rmc = "$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394,003.1,W*64";
const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const std::string watch = "?WATCH={\"enable\":true,\"nmea\":true}\n";

TEST(GpsdDevice, DeviceTexts) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  std::string error;
  for (const char* good : {"gpsd", "gpsd:localhost:2947", "GPSD:[::1]:2947"}) {
    auto port = makeSerialPort(good, clock, error);
    ASSERT_NE(port, nullptr) << good << ": " << error;
    EXPECT_NE(dynamic_cast<GpsdPort*>(port.get()), nullptr) << good;
  }
  EXPECT_EQ(makeSerialPort("gpsd", clock, error)->describe(), "gpsd:localhost:2947");
  for (const char* bad : {"gpsd:", "gpsd:host", "gpsd:host:http", "gpsdx"}) {
    error.clear();
    auto port = makeSerialPort(bad, clock, error);
    EXPECT_EQ(dynamic_cast<GpsdPort*>(port.get()), nullptr) << bad;
  }
}

struct Gpsd : ::testing::Test {
  test::TcpTestServer server;
  std::unique_ptr<SerialPort> owned;
  GpsdPort* port = nullptr;

  void open() {
    std::string error;
    owned = makeGpsdPort("gpsd:" + server.address(), error);
    port = dynamic_cast<GpsdPort*>(owned.get());
    ASSERT_NE(port, nullptr) << error;
    port->link().setRetry(0.02, 0.1);
    ASSERT_EQ(port->open(SerialParams{}, 1024), 0) << port->errorText();
    ASSERT_TRUE(server.accept());
  }
  std::string readUntil(const std::string& want) {
    std::string got;
    for (int i = 0; i < 50 && got.find(want) == std::string::npos; ++i) {
      got += port->readAll();
      if (got.find(want) == std::string::npos) port->link().waitForData(0.1);
    }
    return got + port->readAll();
  }
};

TEST_F(Gpsd, WatchesAndPassesOnlySentences) {
  open();
  EXPECT_EQ(server.receiveLine(), watch);
  ASSERT_TRUE(
      server.send("{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3}\r\n"
                  "{\"class\":\"DEVICES\",\"devices\":[]}\r\n" +
                  gga + "\r\n" + "$GPGSV,3,1,1" + std::string(300, '2') + "\r\n" +  // no sentence is this long
                  "garbage \x01\x02\r\n" + rmc.substr(0, 20)));
  ASSERT_TRUE(server.send(rmc.substr(20) + "\n{\"class\":\"TPV\"}\r\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"));
  EXPECT_EQ(readUntil("$GPVTG"), gga + "\r\n" + rmc + "\r\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n");
  EXPECT_EQ(port->droppedLines(), 2u);
  EXPECT_EQ(port->write("$PSRF,DGPS\r\n"), 0);  // the receiver is gpsd's: dropped
}

TEST_F(Gpsd, ReconnectsAndWatchesAgain) {
  open();
  EXPECT_EQ(server.receiveLine(), watch);
  ASSERT_TRUE(server.send(gga.substr(0, 30)));  // cut off by the failure
  port->link().waitForData(5);
  EXPECT_EQ(port->readAll(), "");
  server.dropClient();
  ASSERT_TRUE(server.accept());
  EXPECT_EQ(server.receiveLine(), watch);  // without the station's help
  ASSERT_TRUE(server.send(rmc + "\r\n"));
  EXPECT_EQ(readUntil("$GPRMC"), rmc + "\r\n");

  server.shutDown();
  ASSERT_TRUE(port->link().waitForLink(false, 5));
  EXPECT_EQ(port->linkError(), errDeviceIo);
  EXPECT_EQ(port->write("x"), errDeviceIo);
}

TEST_F(Gpsd, AFloodIsBounded) {
  open();
  server.receiveLine();
  // Far more than the port holds: the overflow is flagged, the buffer
  // stays at its size and holds whole sentences only, and sentences come
  // through afterwards.
  std::string burst;
  for (int i = 0; i < 5000; ++i) burst += rmc + "\r\n";
  ASSERT_TRUE(server.send(burst));
  for (int i = 0; i < 100 && port->link().waitForData(0.3); ++i) port->waiting();
  EXPECT_LE(port->waiting(), 1024u);
  EXPECT_TRUE(port->takeOverflow());
  std::string held = port->readAll();
  EXPECT_EQ(held.size() % (rmc.size() + 2), 0u);
  // The port keeps a few seconds' worth beyond its buffer; take all that.
  for (int i = 0; i < 100 && (port->waiting() > 0 || port->link().waitForData(0.3)); ++i) port->readAll();
  ASSERT_TRUE(server.send(gga + "\r\n"));
  EXPECT_EQ(readUntil("$GPGGA"), gga + "\r\n");
}

// ------------------------------------------------- real gpsd and gpsfake

bool haveProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// gpsfake catches SIGTERM to stop its gpsd; caught early in its start-up it
// can hang there, so after a grace period the whole group is killed.
void stopProcessGroup(pid_t pid) {
  ::kill(-pid, SIGTERM);
  int status = 0;
  auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > grace) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return;
    }
    ::usleep(50000);
  }
  ::kill(-pid, SIGKILL);  // gpsd may outlive gpsfake
}

TEST(GpsdChain, GpsfakeFixReachesTheOwnRecord) {
  if (!haveProgram("gpsfake") || !haveProgram("gpsd"))
    GTEST_SKIP() << "gpsd or gpsfake is not installed (Debian packages gpsd and gpsd-clients)";
  test::TempDir tmp;
  std::string log;
  // gpsd passes on only sentences whose checksum is right.
  const std::string goodRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
  for (int i = 0; i < 5; ++i) log += goodRmc + "\r\n";
  tmp.write("drive.nmea", log);
  int gpsdPort;
  {
    test::TcpTestServer probe;
    gpsdPort = probe.port();
  }
  // gpsfake starts its own gpsd on the port and plays the log once a
  // client is there; it runs in a process group of its own so that both
  // end together.
  std::string logPath = (tmp.path() / "drive.nmea").string();
  std::string portText = std::to_string(gpsdPort);
  std::string outPath = (tmp.path() / "gpsfake.log").string();
  const char* argv[] = {"gpsfake", "-q", "-c", "0.05", "-P", portText.c_str(), logPath.c_str(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "gpsfake", &files, &attr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);

  test::TestStation st;
  Kivo& k = *st.kivo;
  updateClock(k);
  initStationLists(k);
  k.lists.pList[0] = padTo("N0CALL-9  211200 z211200/3858.00N/07630.00W>Home", 80);
  k.settings.gpsAttached = true;
  st.dev.ports.erase("COM2");
  st.dev.comDevice["COM2"] = "gpsd:127.0.0.1:" + portText;
  std::string error;
  // gpsfake may not be listening yet: a refused first connection is reported
  // and the port keeps trying, which is what the rest of the test waits for.
  (void)openSerialChannel(st.dev, 2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, error);
  auto* port = dynamic_cast<GpsdPort*>(st.dev.channel[2]);
  ASSERT_NE(port, nullptr) << error;
  port->link().setRetry(0.1, 0.3);
  bool up = port->link().waitForLink(true, 10);
  // Sentences arrive; the station reads its port as it would a receiver's.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (up && std::chrono::steady_clock::now() < end && ownStationRecord(k).find("RMC Fix") == std::string::npos) {
    if (port->waiting() > 200) ReadGpsPort(k);
    else port->link().waitForData(0.5);
  }
  stopProcessGroup(pid);
  ASSERT_TRUE(up) << "gpsd did not answer: " << error << "\n" << tmp.read("gpsfake.log");
  EXPECT_EQ(rtrim(mid(ownStationRecord(k), 18)), "z211235/4807.03N/01131.00E>084/022/RMC Fix")
      << tmp.read("gpsfake.log");
}

}  // namespace
}  // namespace kivo
