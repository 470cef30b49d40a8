// A day in the life of a busy station, on the virtual clock: five lines a
// second from several hundred stations (far more than the lists hold), with
// messages to and from this station, bulletins, objects, weather, NMEA from
// trackers, overlong junk and TNC prompts; a GPS on the second port; the
// operator walking the list screens, redrawing and zooming the map, sending
// messages and saving named backups; midnight crossed on the way. Afterwards
// every list is within its capacity, the files on disk are whole, and the
// memory the station uses has not grown.
//
// KIVO_SOAK_HOURS shortens (or lengthens) the run; the default is 24 hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "app/keys.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "support/station.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

std::string sourceDir() {
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  return source ? source : ".";
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Kilobytes from a line of /proc/self/status ("VmRSS:", "VmHWM:").
long statusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Lines of a text file the station wrote, checking the line ends on the way:
// every line ends in CR LF and record lines carry no trailing blanks (the
// number lines of a backup end in a number's trailing blank by design).
std::vector<std::string> stationLines(const fs::path& p, std::string& fault, bool records = true) {
  std::string text = readFile(p);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      fault = p.filename().string() + ": last line has no CR LF";
      break;
    }
    std::string line = text.substr(at, end - at);
    if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
      fault = p.filename().string() + ": a bare CR or LF inside a line";
    if (records && !line.empty() && line.back() == ' ') fault = p.filename().string() + ": trailing blanks";
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

std::string positionText(double lat, double lonWest) {
  char buf[40];
  int latDeg = static_cast<int>(lat), lonDeg = static_cast<int>(lonWest);
  std::snprintf(buf, sizeof buf, "%02d%05.2fN/%03d%05.2fW", latDeg, (lat - latDeg) * 60, lonDeg,
                (lonWest - lonDeg) * 60);
  return buf;
}

std::string nmeaSum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
  return "$" + body + tail;
}

std::string nmeaAngle(double degrees, int degreeDigits) {
  int d = static_cast<int>(degrees);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d%07.4f", degreeDigits, d, (degrees - d) * 60);
  return buf;
}

// The operator's keys, typed only while the keyboard is idle so that a
// prompt always gets the answer meant for it.
class OperatorKeys final : public Keyboard {
public:
  std::string inkey() override {
    if (keys.empty()) return {};
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  void type(const std::string& script) {
    std::vector<KeyStep> steps;
    std::string error;
    if (!parseKeyScript(script, steps, error)) throw std::runtime_error(error);
    for (auto& s : steps)
      if (s.kind == KeyStep::Key) keys.push_back(s.key);
  }
  std::deque<std::string> keys;
};

constexpr int stationCount = 300;           // stations on the air: many more than the lists hold
constexpr const char* responder = "W1RSP";  // answers this station's messages

std::string callOf(int i) {
  std::string c = "W" + std::to_string(1 + i % 9);
  int n = i;
  for (int k = 0; k < 3; ++k) {
    c += static_cast<char>('A' + n % 26);
    n /= 26;
  }
  if (i % 3 == 0) c += "-9";  // every third one is on the move
  return c;
}

struct Soak : ::testing::Test {
  // Starts in the evening, so even a short run crosses midnight.
  test::TestStation st{"2026-12-21 20:00:00"};
  OperatorKeys keys;
  SimTnc* tnc = nullptr;

  double startMicros = 0;
  double nextLine = 0, nextGps = 0, nextTour = 0, nextMessage = 0, nextSave = 0;
  long line = 0;
  uint32_t noise = 12345;
  size_t txSeen = 0;
  std::multimap<double, std::string> pendingAcks;  // when, monitor line
  int messagesTyped = 0, acksSent = 0, savesTyped = 0, toursTaken = 0;
  std::vector<double> ownTxTimes;  // station seconds at which this station transmitted
  std::set<std::string> myMessageNumbers;

  void SetUp() override {
    fs::copy(sourceDir() + "/data", st.dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The demo station with a GPS on COM2 at 4800 baud (configuration line 17).
    std::string config = readFile(sourceDir() + "/data/demo/CFIG506.KVO");
    std::vector<std::string> lines;
    for (size_t at = 0; at < config.size();) {
      size_t end = config.find("\r\n", at);
      lines.push_back(config.substr(at, end - at));
      at = end == std::string::npos ? config.size() : end + 2;
    }
    ASSERT_GE(lines.size(), 21u);
    lines[16] = "-1";
    ASSERT_EQ(lines[17], "COM2:");
    std::string out;
    for (auto& l : lines) out += l + "\r\n";
    st.dir.write("CFIG506.KVO", out);

    std::string error;
    auto port = makeSimulatorPort("", *st.clock, error);
    ASSERT_TRUE(port) << error;
    tnc = dynamic_cast<SimTnc*>(port.get());
    st.dev.ports["COM1"] = std::move(port);
    st.com1 = nullptr;
    st.dev.keyboard = &keys;
    // The recording speaker keeps every tone of the day; the silent one keeps
    // their timing and nothing else, as the headless station does.
    st.dev.speaker = std::make_unique<SilentSpeaker>(*st.clock);
    st.speaker = nullptr;
    ASSERT_TRUE(startUp(*st.kivo));
    ASSERT_EQ(left(st.kivo->lists.pList[0], 7), "KV0DMO ") << screenText();
    ASSERT_TRUE(st.kivo->settings.gpsAttached);
    startMicros = static_cast<double>(st.clock->localMicros());
  }

  std::string screenText() const {
    std::string page;
    for (int r = 1; r <= 25; ++r) page += st.row(r) + "\n";
    return page;
  }
  double elapsed() const { return (static_cast<double>(st.clock->localMicros()) - startMicros) / 1e6; }
  uint32_t rnd() {
    noise = noise * 1664525u + 1013904223u;
    return noise >> 8;
  }
  std::string dtg() const { return st.kivo->core.dtg; }

  // One monitored line, chosen so that every kind of traffic recurs.
  std::string nextTrafficLine() {
    long k = line++;
    int s = static_cast<int>((k * 7919) % stationCount);
    std::string call = callOf(s);
    std::string head = call + ">APRS,WIDE2-1*:";
    double t = elapsed();
    double lat = 38.5 + (s % 20) * 0.05, lon = 76.0 + (s / 20) * 0.06;
    if (k % 500 == 0)
      return head + padTo("KV0DMO", 9) + ":soak note " + std::to_string(k) + "{" + std::to_string(1 + k % 9);
    if (k % 50 == 10) return head + padTo(callOf(s + 1), 9) + ":between others " + std::to_string(k);
    if (k % 200 == 20) return head + padTo("BLN" + std::to_string(k % 7), 9) + ":bulletin " + std::to_string(k);
    if (k % 25 == 5) {
      char name[16];
      std::snprintf(name, sizeof name, "OBJ%03ld", (k / 25) % 120);
      return head + padTo(name, 9) + "*" + dtg() + "/" + positionText(lat + 0.01, lon + 0.01) + "Eevent " +
             std::to_string(k % 13);
    }
    if (k % 40 == 7) return head + "status text " + std::to_string(rnd() % 1000);
    if (k % 100 == 33)
      return head + "!" + positionText(lat, lon) + "_" + std::to_string(100 + rnd() % 260) + "/005/T0" +
             std::to_string(30 + rnd() % 40) + "/R00/P00/B120 wx site";
    if (k % 150 == 77) {
      char body[120];
      std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,N,%s,W,030.0,090.0,221226,,", "120000", nmeaAngle(lat, 2).c_str(),
                    nmeaAngle(lon + t * 1e-5, 3).c_str());
      return call + ">GPSMV,WIDE*:$" + std::string(body);
    }
    if (k % 500 == 250) {
      std::string junk = head;
      for (int i = 0; i < 300; ++i) junk += static_cast<char>(1 + rnd() % 254);
      for (char& c : junk)
        if (c == '\r' || c == '\n') c = '#';
      return junk;
    }
    if (k % 1000 == 999) return "cmd:";
    if (s % 3 == 0) {
      // Movers crawl across the area, so their positions change every report.
      double drift = std::fmod(t / 36000.0 + s * 0.01, 0.5);
      char cs[16];
      std::snprintf(cs, sizeof cs, "%03d/%03d", static_cast<int>(rnd() % 360), static_cast<int>(rnd() % 70));
      return head + "!" + positionText(lat + drift, lon + drift) + ">" + cs + " mobile";
    }
    if (s % 3 == 1) return head + "/" + dtg() + "/" + positionText(lat, lon) + "-home station";
    return head + "!" + positionText(lat, lon) + "#digi";
  }

  // The GPS on the second port: a car circling slowly.
  void feedGps() {
    double t = elapsed();
    double lat = 38.975 + 0.05 * std::sin(t / 3000), lon = 76.49 + 0.05 * std::cos(t / 3000);
    std::string time =
        mid(st.clock->timeText(), 1, 2) + mid(st.clock->timeText(), 4, 2) + mid(st.clock->timeText(), 7, 2);
    st.com2->receive(nmeaSum("GPGGA," + time + "," + nmeaAngle(lat, 2) + ",N," + nmeaAngle(lon, 3) +
                             ",W,1,08,0.9,12.0,M,-33.0,M,,"));
    st.com2->receive(
        nmeaSum("GPRMC," + time + ",A," + nmeaAngle(lat, 2) + ",N," + nmeaAngle(lon, 3) + ",W,025.0,180.0,221226,,"));
  }

  // The responder acknowledges this station's messages a few seconds later.
  void watchTransmissions() {
    const auto& tx = tnc->transmitted();
    const size_t before = tnc->transmittedBefore();
    for (txSeen = std::max(txSeen, before); txSeen < before + tx.size(); ++txSeen) {
      ownTxTimes.push_back(elapsed());
      const std::string& p = tx[txSeen - before];
      size_t colon = p.find(':');
      if (colon == std::string::npos) continue;
      std::string payload = p.substr(colon + 1);
      if (payload.rfind(padTo(responder, 9) + ":", 0) != 0) continue;
      size_t brace = payload.rfind('{');
      if (brace == std::string::npos || brace + 1 >= payload.size()) continue;
      std::string number = payload.substr(brace + 1);
      pendingAcks.emplace(elapsed() + 3,
                          std::string(responder) + ">APRS,WIDE*:" + padTo("KV0DMO", 9) + ":ack" + number);
    }
    while (!pendingAcks.empty() && pendingAcks.begin()->first <= elapsed()) {
      tnc->hear(pendingAcks.begin()->second);
      pendingAcks.erase(pendingAcks.begin());
      ++acksSent;
    }
  }

  // The operator at the keyboard.
  void operatorKeys() {
    double t = elapsed();
    Kivo& k = *st.kivo;
    if (!keys.keys.empty()) return;
    if (t >= nextTour) {
      nextTour = t + 600;
      ++toursTaken;
      keys.type("L{Down}{Down}{PgDn}{PgUp}PA{PgDn}HRBV {PgUp}{PgDn}8624{End}{F9} ");
      return;
    }
    if (t >= nextMessage) {
      nextMessage = t + 1800;
      // Read messages go (with the message window up), so the window has
      // room for the next one.
      keys.type("T");
      for (int i = 0; i < k.messages.receivedCount + 2; ++i) keys.type("K");
      keys.type(" S" + std::string(responder) + "{Enter}soak check " + std::to_string(messagesTyped) + "{Enter} ");
      ++messagesTyped;
      return;
    }
    if (t >= nextSave) {
      nextSave = t + 6 * 3600 + 61;
      keys.type("FS{Enter} ");
      ++savesTyped;
    }
  }

  void checkListsWithinCapacity(const std::string& when) {
    const StationLists& l = st.kivo->lists;
    SCOPED_TRACE(when);
    EXPECT_GE(l.pCount, 0);
    EXPECT_LE(l.pCount, pListCapacity - 1);
    EXPECT_LE(l.latestCount, latestCapacity - 1);
    EXPECT_LE(l.allCount, allCapacity - 1);
    EXPECT_LE(l.historyCount, historyWriteCount);
    EXPECT_GE(l.hourColumn, 0);
    EXPECT_LE(l.hourColumn, heardLastHour - 1);
    const Messages& m = st.kivo->messages;
    EXPECT_LE(m.outgoingCount, 10);
    EXPECT_LE(m.receivedCount + m.outgoingCount, 22);
    EXPECT_LE(m.bulletinCount, 23);
    for (auto& r : l.pList) EXPECT_EQ(r.size(), size_t(positionRecordWidth));
    for (auto& r : l.latest) EXPECT_EQ(r.size(), size_t(latestRecordWidth));
    for (auto& r : l.all) EXPECT_EQ(r.size(), size_t(latestRecordWidth));
    for (auto& r : l.history) EXPECT_EQ(r.size(), size_t(positionRecordWidth));
    // A station is in each list once.
    std::set<std::string> names;
    for (int i = 1; i <= l.pCount; ++i)
      EXPECT_TRUE(names.insert(left(l.pList[size_t(i)], 9)).second)
          << "twice in the P-list: " << left(l.pList[size_t(i)], 9);
    names.clear();
    for (int i = 1; i <= l.latestCount; ++i)
      EXPECT_TRUE(names.insert(left(l.latest[size_t(i)], 9)).second)
          << "twice in the LATEST list: " << left(l.latest[size_t(i)], 9);
  }
};

TEST_F(Soak, ADayOfBusyTrafficKeepsTheStationWholeAndItsMemoryFlat) {
  double hours = 24;
  if (const char* h = std::getenv("KIVO_SOAK_HOURS")) hours = std::max(0.5, std::atof(h));
  const double seconds = hours * 3600;
  auto wallStart = std::chrono::steady_clock::now();

  long rssAtHour = -1, hwmAtHour = -1;
  bool midnightSeen = false;
  double midnightAt = 0;
  long steps = 0;
  std::vector<long> rssByHour;
  std::string lastLogged;
  int beaconLogWrites = 0;
  while (elapsed() < seconds) {
    double t = elapsed();
    while (nextLine <= t) {
      tnc->hear(nextTrafficLine());
      nextLine += 0.2;  // five lines a second
    }
    if (t >= nextGps) {
      feedGps();
      nextGps = t + 10;
    }
    watchTransmissions();
    operatorKeys();
    ASSERT_TRUE(mainLoopStep(*st.kivo)) << "the station stopped after " << t << " s";
    ++steps;
    if (!midnightSeen && st.kivo->core.dtg.rfind("22", 0) == 0) {
      midnightSeen = true;
      midnightAt = elapsed();
    }
    if (rssAtHour < 0 && elapsed() >= 3600) {
      rssAtHour = statusKb("VmRSS:");
      hwmAtHour = statusKb("VmHWM:");
      checkListsWithinCapacity("after one hour");
    }
    if (elapsed() >= 3600.0 * double(rssByHour.size() + 1)) rssByHour.push_back(statusKb("VmRSS:"));
    if (st.kivo->datafiles.lastLoggedEntry != lastLogged) {
      lastLogged = st.kivo->datafiles.lastLoggedEntry;
      ++beaconLogWrites;
    }
    if (steps % 200000 == 0) checkListsWithinCapacity("at " + std::to_string(static_cast<int>(t)) + " s");
    if (::testing::Test::HasFatalFailure()) return;
  }
  long rssAtEnd = statusKb("VmRSS:"), hwmAtEnd = statusKb("VmHWM:");
  checkListsWithinCapacity("at the end");

  Kivo& k = *st.kivo;
  // The station kept up: the last minutes' traffic is in the lists.
  EXPECT_EQ(k.lists.pCount, pListCapacity - 1);
  EXPECT_EQ(k.lists.latestCount, latestCapacity - 1);
  EXPECT_EQ(k.core.dtg, mid(k.lists.latest[size_t(k.lists.latestCount)], 11, 6))
      << "the newest LATEST entry is not from the last minute";

  // Midnight passed and the station went on transmitting afterwards.
  ASSERT_TRUE(midnightSeen);
  int afterMidnight = 0;
  for (double tx : ownTxTimes)
    if (tx > midnightAt && tx < midnightAt + 3600) ++afterMidnight;
  EXPECT_GT(afterMidnight, 2) << "nothing went out in the hour after midnight";
  EXPECT_GT(ownTxTimes.back(), seconds - 900) << "nothing went out in the last 15 minutes";

  // The own position followed the GPS.
  EXPECT_NE(mid(k.lists.pList[0], 26, 18), "3858.50N/07629.50W");
  EXPECT_EQ(mid(k.lists.pList[0], 34, 1), "/");

  // Messages went out and were acknowledged; the operator's keys were taken.
  EXPECT_GT(acksSent, 0);
  int acked = 0;
  for (int i = 1; i <= k.messages.outgoingCount; ++i)
    if (mid(k.messages.outgoing[size_t(i)], 14, 2) == "* ") ++acked;
  EXPECT_GT(acked, 0);
  EXPECT_TRUE(keys.keys.empty());

  // The day's files.
  stopStation(k);
  std::string fault;
  fs::path root = st.dir.path();
  {
    auto lines = stationLines(root / "BAKS" / "BACKUP.BK", fault, false);
    ASSERT_FALSE(lines.empty()) << "no BACKUP.BK";
    std::istringstream first(lines[0]);
    int nL = -1, nP = -1, nA = -1, nH = -1;
    first >> nL >> nP >> nA >> nH;
    EXPECT_EQ(nL, k.lists.latestCount);
    EXPECT_EQ(nP, k.lists.pCount);
    EXPECT_EQ(nA, k.lists.allCount);
    EXPECT_EQ(nH, k.lists.hourColumn);
    size_t expected =
        2 + size_t(nL + nP + nA) + 1 + 23 + size_t(k.messages.outgoingCount) + size_t(k.messages.receivedCount);
    EXPECT_EQ(lines.size(), expected);
    EXPECT_EQ(lines[2], rtrim(k.lists.latest[1]));
    EXPECT_EQ(lines[2 + size_t(nL)], rtrim(k.lists.pList[1]));
  }
  EXPECT_EQ(fault, "");

  // Named saves: a BK with its LOG and HST of the same minute.
  std::vector<std::string> named;
  for (auto& e : fs::directory_iterator(root / "BAKS")) {
    std::string n = e.path().filename().string();
    if (n.rfind("BK", 0) == 0 && n.size() == 11) named.push_back(n.substr(2, 6));
  }
  EXPECT_EQ(named.size(), size_t(savesTyped));
  // The day stays within its month: every log is in the month's folder.
  const std::string month = k.core.monthNow;
  for (auto& d : named) {
    EXPECT_TRUE(fs::exists(root / "LOGS" / month / ("BL" + d + ".LOG"))) << d;
    EXPECT_TRUE(fs::exists(root / "HSTS" / month / ("TK" + d + ".HST"))) << d;
  }
  for (const char* folder : {"LOGS", "HSTS"})
    for (auto& e : fs::directory_iterator(root / folder))
      EXPECT_TRUE(e.is_directory() && e.path().filename() == month) << "unexpected in " << folder << ": " << e.path();

  // Beacon logs: whole files, from both days. A file is named to the
  // minute and a later write in that minute adds to it. At five lines a
  // second the 47-entry ALL list turns over in about 9 s (sooner when a
  // repeated entry ends its window early): a write more often than every
  // 5 s would be a runaway writer.
  int logs = 0, histories = 0;
  std::set<std::string> logDays, historyDays;
  for (auto& e : fs::directory_iterator(root / "LOGS" / month)) {
    std::string n = e.path().filename().string();
    ASSERT_TRUE(n.size() == 12 && n.rfind("BL", 0) == 0) << "unexpected file in LOGS: " << n;
    auto lines = stationLines(e.path(), fault);
    EXPECT_FALSE(lines.empty()) << n;
    EXPECT_LE(lines.size(), size_t(allCapacity * 60 / 5)) << n;
    for (auto& l : lines) EXPECT_LE(l.size(), size_t(latestRecordWidth)) << n;
    logDays.insert(n.substr(2, 2));
    ++logs;
  }
  // Track histories: station records with a position. A write holds at
  // most 198; after it the memory restarts from the P-list, so a second
  // write in the same minute needs 198 - 80 more moves first.
  for (auto& e : fs::directory_iterator(root / "HSTS" / month)) {
    std::string n = e.path().filename().string();
    ASSERT_TRUE(n.size() == 12 && n.rfind("TK", 0) == 0) << "unexpected file in HSTS: " << n;
    auto lines = stationLines(e.path(), fault);
    EXPECT_FALSE(lines.empty()) << n;
    EXPECT_LE(lines.size(), size_t(historyWriteCount * (1 + 60 * 5 / (historyWriteCount - pListCapacity)))) << n;
    for (auto& l : lines) {
      EXPECT_LE(l.size(), size_t(positionRecordWidth)) << n;
      EXPECT_EQ(mid(l, 34, 1), "/") << n << ": " << l;
    }
    historyDays.insert(n.substr(2, 2));
    ++histories;
  }
  EXPECT_EQ(fault, "");
  EXPECT_GT(logs, 10);
  EXPECT_GT(histories, 10);
  EXPECT_TRUE(logDays.count("21") && logDays.count("22"));
  EXPECT_TRUE(historyDays.count("21") && historyDays.count("22"));
  // No temporary files left behind by the writers.
  for (auto& e : fs::recursive_directory_iterator(root))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf(
      "[ soak     ] %.1f h of station time in %.1f s: %ld lines, %ld loop steps, %d key tours, "
      "%d messages typed, %d acks, %d named saves, %d beacon logs, %d track histories\n",
      hours, wall, line, steps, toursTaken, messagesTyped, acksSent, savesTyped, logs, histories);
  std::printf("[ soak     ] %d beacon-log writes went into %d files (one name a minute)\n", beaconLogWrites, logs);
  std::printf("[ soak     ] RSS each hour (kB):");
  for (long r : rssByHour) std::printf(" %ld", r);
  std::printf("\n[ soak     ] RSS after 1 h %ld kB (peak %ld kB); at the end %ld kB (peak %ld kB)\n", rssAtHour,
              hwmAtHour, rssAtEnd, hwmAtEnd);
  RecordProperty("rss_1h_kb", std::to_string(rssAtHour));
  RecordProperty("rss_end_kb", std::to_string(rssAtEnd));
  RecordProperty("wall_seconds", std::to_string(wall));
#if !defined(__SANITIZE_ADDRESS__)
  // Memory is flat: what the first hour needed is what the day needs. The
  // simulator keeps what was sent (a few hundred kilobytes a day); a leak of
  // a few bytes a line would pass 2 MB by the end of the day.
  if (rssAtHour > 0) {
    EXPECT_LT(hwmAtEnd - hwmAtHour, 2 * 1024) << "peak RSS grew";
  }
  // After the first hour's warm-up the resident size stays within 384 kB of
  // it every hour: less than a byte for each of the day's 432 000 lines, so
  // anything kept per line or per log file (two new files a minute) shows.
  // The ~150 kB it does grow is mostly the simulator keeping what was sent.
  const long rssBound = 384;
  for (size_t h = 1; h < rssByHour.size(); ++h)
    EXPECT_LE(rssByHour[h] - rssByHour[0], rssBound) << "RSS at hour " << h + 1 << " of " << rssByHour.size();
#endif
}

}  // namespace
}  // namespace kivo
