#include <cstdio>
#include <random>
#include <set>

#include "sensors/gps.h"
#include "sensors/nmea.h"
#include "sensors_fixture.h"

namespace kivo::test {
namespace {

// NMEA checksum, so the captures look like what a receiver sends (the
// station does not check it).
std::string withChecksum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum & 0xFF);
  return "$" + body + tail;
}

std::string minutesText(double minutes, int degreeDigits) {
  int deg = static_cast<int>(minutes / 60);
  double m = minutes - deg * 60.0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d%07.4f", degreeDigits, deg, m);
  return buf;
}

struct Drive {
  // Seconds after 12:00:00 UTC, latitude and longitude in minutes (north, east).
  static std::string time(int t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "12%02d%02d", (t / 60) % 60, t % 60);
    return buf;
  }
  static std::string gga(int t, double lat, double lon) {
    return withChecksum("GPGGA," + time(t) + "," + minutesText(lat, 2) + ",N," + minutesText(lon, 3) +
                        ",E,1,08,0.9,545.4,M,46.9,M,,");
  }
  static std::string vtg(int course, int knots) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "GPVTG,%05.1f,T,%05.1f,M,%05.1f,N,%05.1f,K", course * 1.0, course * 1.0, knots * 1.0,
                  knots * 1.852);
    return withChecksum(buf);
  }
  static std::string rmc(int t, double lat, double lon, int course, int knots) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05.1f,%05.1f", knots * 1.0, course * 1.0);
    return withChecksum("GPRMC," + time(t) + ",A," + minutesText(lat, 2) + ",N," + minutesText(lon, 3) + ",E," + buf +
                        ",211226,,");
  }
};

struct GpsPort : SensorsFixture {
  GpsPort() {
    openSensorPort();
    k.settings.gpsAttached = true;
    // Nothing is due to go out during the reads (the drive sets its own).
    k.schedule.nextBeaconTime = k.schedule.nextPositionTime = 80000;
  }
};

TEST_F(GpsPort, ACaptureWithAPartialFirstLineAndNoFixSentences) {
  st.com2->receive(
      "807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
      "$GPGGA,123518,,,,,0,00,,,M,,M,,*6A\r\n"
      "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*7F\r\n"
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
      "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"
      "$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394,003.1,W*64\r\n");
  double start = now(k);
  ReadGpsPort(k);
  // The first complete fix (GGA and its VTG) ends the read.
  EXPECT_EQ(rtrim(mid(ownRecord(), 18)), "z211235/4807.03N/01131.00E>055/006/GGA FIX");
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
  EXPECT_LE(now(k) - start, 3.5);
  EXPECT_GT(k.core.lastHousekeeping, start);  // a housekeeping pass follows the read
  // The RMC is still there for the next read.
  ReadGpsPort(k);
  EXPECT_EQ(rtrim(mid(ownRecord(), 18)), "z211235/4808.00N/01131.00E>084/022/RMC Fix");
}

TEST_F(GpsPort, OnlyTheLast500CharactersArePassed) {
  std::string all;
  std::vector<size_t> starts;
  for (int i = 0; i < 15; ++i) {  // what the 1024-character buffer holds
    starts.push_back(all.size());
    all += Drive::rmc(i, 48 * 60 + i, 11 * 60, 90, 20) + "\r\n";
  }
  st.com2->receive(all);
  ReadGpsPort(k);
  double lat = val(mid(ownRecord(), 26, 2)) * 60 + val(mid(ownRecord(), 28, 5));
  int i = static_cast<int>(lat - 48 * 60 + 0.5);
  ASSERT_GE(i, 0);
  ASSERT_LT(i, 15);
  // The fix came from a sentence that began within the last 500 characters.
  EXPECT_GE(starts[static_cast<size_t>(i)] + 500, all.size());
}

TEST_F(GpsPort, NoiseWithoutLineEndsEndsTheReadInAboutThreeSeconds) {
  std::mt19937 rng(11);
  std::string junk;
  for (int i = 0; i < 1000; ++i) {
    char c = static_cast<char>(rng() % 256);
    junk += c == '\r' ? 'x' : c;
  }
  std::string before = ownRecord();
  st.com2->receive(junk);
  double start = now(k);
  ReadGpsPort(k);
  EXPECT_LE(now(k) - start, 3.6);
  EXPECT_EQ(ownRecord(), before);
  ASSERT_NO_FATAL_FAILURE(expectCleanLists());
  // Noise with line ends too: every line is skipped.
  for (int i = 0; i < 20; ++i) {
    std::string line;
    for (int j = 0; j < 60; ++j) line += static_cast<char>(rng() % 256);
    st.com2->receive(line + "\r\n");
    k.core.lastSensorPoll = -100;
    ReadGpsPort(k);
    ASSERT_NO_FATAL_FAILURE(expectCleanLists());
  }
}

TEST_F(GpsPort, ARecordedDriveMovesTheOwnStationTheTrackAndTheTransmittedPositions) {
  openTncPort();
  Settings& s = k.settings;
  s.sensorPeriod = 3;
  s.sensorTxPeriod = 10;
  k.schedule.nextBeaconTime = k.schedule.nextPositionTime = now(k) + 2;
  k.core.lastSensorPoll = now(k);
  k.core.lastHousekeeping = now(k);
  int historyBefore = k.lists.historyCount;
  // North along a road at 0.03 minutes a second, three sentences a second.
  double lat = 48 * 60 + 7.0, lon = 11 * 60 + 31.0;
  for (int t = 0; t < 120; ++t) {
    lat += 0.03;
    st.com2->receive(Drive::gga(t, lat, lon) + "\r\n" + Drive::vtg(0, 20) + "\r\n" + Drive::rmc(t, lat, lon, 0, 20) +
                     "\r\n");
    double until = now(k) + 1;
    while (now(k) < until) mainLoopStep(k);
  }
  double ownLat = val(mid(ownRecord(), 26, 2)) * 60 + val(mid(ownRecord(), 28, 5));
  EXPECT_NEAR(ownLat, lat, 0.03 * 12);  // within the last few reads
  EXPECT_EQ(mid(ownRecord(), 33, 10), "N/01131.00");
  EXPECT_GT(k.lists.historyCount, historyBefore + 10);
  EXPECT_EQ(mid(k.lists.history[static_cast<size_t>(k.lists.historyCount)], 1, 10), own);
  // The own position went out again and again, each time further north.
  const std::string& sent = st.com1->written;
  std::vector<double> lats;
  for (size_t p = sent.find("N/01131.00E"); p != std::string::npos; p = sent.find("N/01131.00E", p + 1))
    if (p >= 7) lats.push_back(val(sent.substr(p - 7, 2)) * 60 + val(sent.substr(p - 5, 5)));
  ASSERT_GE(lats.size(), 5u) << sent;
  for (size_t i = 1; i < lats.size(); ++i) EXPECT_GE(lats[i], lats[i - 1]);
  EXPECT_GT(lats.back() - lats.front(), 1.0);
  ASSERT_NO_FATAL_FAILURE(expectCleanLists());
}

TEST_F(GpsPort, SinglePortModeGivesTheLineBackToTheTncAfterAFix) {
  openTncPort();
  k.settings.spmMode = true;
  st.com1->writeModemControl(0);  // DTR dropped for NMEA
  k.core.dtrDropTime = now(k);
  ParseNmeaSentence(k, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 0, left(ownRecord(), 10));
  // 0.2 s after the drop and no fix yet: the line stays with the GPS.
  EXPECT_EQ(st.com1->readModemControl() & 3, 0);
  // A VTG on the TNC port adds course and speed; each line there starts a
  // read of its own, so only an RMC (or the two seconds) ends the window.
  ParseNmeaSentence(k, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", 0, left(ownRecord(), 10));
  EXPECT_EQ(mid(ownRecord(), 45, 7), "055/006");
  EXPECT_EQ(st.com1->readModemControl() & 3, 0);
  ParseNmeaSentence(k, "$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394", 0, left(ownRecord(), 10));
  EXPECT_EQ(st.com1->readModemControl() & 3, 3);
  st.com1->writeModemControl(0);
  k.core.dtrDropTime = now(k) - 2.5;
  ParseNmeaSentence(k, "$GPGSV,3,1,12,01,40,083,46", 0, left(ownRecord(), 10));
  EXPECT_EQ(st.com1->readModemControl() & 3, 3);
}

TEST_F(GpsPort, StreetsFileListsTheFirst50PlacedStations) {
  k.lists.pList[0] = padTo(own + "211200 z211200/3900.00N/07700.00W>", 80);
  std::string tag;
  for (int i = 1; i <= 60; ++i) {
    char call[16];
    std::snprintf(call, sizeof call, "K%dAB", i);
    int p = AddPositionStation(k, padTo(call, 10), tag);
    if (i == 1) continue;  // still at 0/0: skipped
    k.lists.pList[static_cast<size_t>(p)] =
        padTo(padTo(call, 10) + "211200 z211200/" + (i == 2 ? "3930.00S/01000.00E-" : "3800.00N/07600.00W-"), 80);
  }
  st.dir.write("STREETS.GPS", "old\r\n");
  WriteStreetsFile(k);
  std::string text = st.dir.read("STREETS.GPS");
  std::vector<std::string> lines;
  for (size_t p = 0, e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2)
    lines.push_back(text.substr(p, e - p));
  ASSERT_EQ(lines.size(), 49u);  // entries 0..49 without the one at 0/0
  // 14-column zones: the longitude from column 15, " Type" from column 29.
  EXPECT_EQ(lines[0], " 39            77            Type> N0CALL-9");
  EXPECT_EQ(lines[1], "-39.5         -10            Type- K2AB");
  EXPECT_EQ(lines[48], " 38            76            Type- K49AB");
  EXPECT_FALSE(st.dev.files->exists("temp.pos"));
  EXPECT_EQ(k.dev.screen.textAt(1, 18, 31), " *** outputing STREETS.GPS *** ");
}

}  // namespace
}  // namespace kivo::test
