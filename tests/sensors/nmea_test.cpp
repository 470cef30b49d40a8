#include "sensors/nmea.h"

#include <random>

#include "reception/classifier.h"
#include "sensors/gps.h"
#include "sensors_fixture.h"

namespace kivo::test {
namespace {

const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K";
const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
const std::string gll = "$GPGLL,4916.45,N,12311.12,W,225444,A";

struct Nmea : SensorsFixture {
  // A line from the sensor port: the line feed of the previous line end
  // stands in column 1.
  std::string sensor(const std::string& sentence) { return ParseNmeaSentence(k, "\n" + sentence, 1, own); }
  std::string pending() { return mid(k.sensors.pendingFix, 18); }
};

TEST_F(Nmea, GgaIsHeldForAVtgAndCommittedAfterOneSecondOrByTheNextFix) {
  EXPECT_EQ(sensor(gga), "GGA");
  EXPECT_NE(k.sensors.pendingFixTime, 0);
  EXPECT_EQ(k.sensors.pendingFixIndex, 0);
  // Column 44 is the configured own symbol; ">" carries no altitude.
  EXPECT_EQ(rtrim(pending()), "z211235/4807.03N/01131.00E>GGA/NUL/GGA FIX");
  EXPECT_EQ(mid(ownRecord(), 26, 18), "3858.00N/07630.00W");  // not stored yet

  // The main loop completes it after a second.
  advance(1.5);
  mainLoopStep(k);
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
  EXPECT_EQ(rtrim(mid(ownRecord(), 1)), own + "211200 z211235/4807.03N/01131.00E>GGA/NUL/GGA FIX");

  // A second GGA commits the first before building its own.
  std::string moved = gga;
  moved.replace(moved.find("4807.038"), 8, "4808.500");
  moved.replace(moved.size() - 2, 2, "46");
  sensor(gga);
  sensor(moved);
  EXPECT_EQ(mid(ownRecord(), 26, 7), "4807.03");
  EXPECT_EQ(mid(pending(), 9, 7), "4808.50");
}

TEST_F(Nmea, GgaFixQualityAndCommentTable) {
  struct Case {
    std::string sentence;
    std::string comment;
  } cases[] = {
      {gga, "/GGA FIX"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,*44", "/Last gps fix"},
      // A TNC's GPS mode cuts GGA short after the position.
      {"$GPGGA,123519,4807.038,N,01131.000,E", "/PACCOMM 3.1 GGA"},
  };
  for (const auto& c : cases) {
    k.sensors.pendingFixTime = 0;
    sensor(c.sentence);
    EXPECT_EQ(rtrim(mid(pending(), 35)), c.comment) << c.sentence;
  }
}

TEST_F(Nmea, VtgAddsCourseAndSpeedWithinThreeSecondsOfItsOwnStation) {
  sensor(gga);
  advance(0.5);
  EXPECT_EQ(sensor(vtg), "VTG");
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
  EXPECT_EQ(mid(ownRecord(), 45, 7), "055/006");
  EXPECT_TRUE(k.sensors.fixTaken);

  // Too late: ignored, the fix stays pending as it was.
  sensor(gga);
  advance(3.5);
  sensor(vtg);
  EXPECT_NE(k.sensors.pendingFixTime, 0);
  EXPECT_EQ(mid(pending(), 28, 7), "GGA/NUL");

  // Another station's VTG does not touch the own pending fix.
  k.sensors.pendingFixTime = 0;
  sensor(gga);
  HandleVtg(k, vtg, 7, "W1AW      ");
  EXPECT_NE(k.sensors.pendingFixTime, 0);

  // An empty field (the magnetic course) gives VTG/ERR.
  HandleVtg(k, "$GPVTG,054.7,T,,M,005.5,N,010.2,K", 7, own);
  EXPECT_EQ(mid(ownRecord(), 45, 7), "VTG/ERR");

  // No fix pending at all: nothing is stored.
  std::string before = ownRecord();
  HandleVtg(k, vtg, 7, own);
  EXPECT_EQ(ownRecord(), before);
}

TEST_F(Nmea, RmcIsStoredAtOnce) {
  EXPECT_EQ(sensor(rmc), "RMC");
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
  EXPECT_TRUE(k.sensors.fixTaken);
  EXPECT_EQ(rtrim(mid(ownRecord(), 18)), "z211235/4807.03N/01131.00E>084/022/RMC Fix");

  sensor("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,,230394,003.1,W");
  EXPECT_EQ(mid(ownRecord(), 45, 7), "NUL/NUL");

  // An empty status field, or a receiver without lock, is rejected.
  std::string before = ownRecord();
  sensor("$GPRMC,123519,,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  sensor("$GPRMC,123519,V,,,,,,,230394,,");
  EXPECT_EQ(ownRecord(), before);
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 15), " BAD NMEA L/L: ");
}

TEST_F(Nmea, GllTakesThePcTimeAndNamesLoranReceivers) {
  sensor(gll);
  EXPECT_EQ(rtrim(pending()), k.core.entryStamp + "/4916.45N/12311.12W>GLL/NUL/Last NMEA fix");
  k.sensors.pendingFixTime = 0;
  std::string loran = gll;
  loran.replace(1, 2, "LC");
  EXPECT_EQ(sensor(loran), "LOR");
  EXPECT_EQ(rtrim(mid(pending(), 35)), "/Last LORAN fix");
}

TEST_F(Nmea, NoFixSentencesGiveTheBadLatLonNoticeAndNoFix) {
  sensor("$GPGGA,123519,,,,,0,00,,,M,,M,,*6B");
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 15), " BAD NMEA L/L: ");
  sensor("$GPGLL,,,,,225444,V");
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
}

// The own fix owes nothing to the station heard last: neither its "{B}"
// beacon symbol (which would keep the altitude) nor its beacon heard again
// (whose echo is held back) carries over to a sentence from the sensor port.
TEST_F(Nmea, TheOwnFixOwesNothingToTheStationHeardLast) {
  for (int i = 0; i < 2; ++i) classifyLine(k, "W1AW-9>APRS:{B}Tracker");
  ASSERT_EQ(mid(k.lists.latest[static_cast<size_t>(LookupLatest(k, "W1AW-9    "))], 18, 3), "{B}");
  sensor(gga);
  EXPECT_EQ(rtrim(pending()), "z211235/4807.03N/01131.00E>GGA/NUL/GGA FIX");
  CommitPendingFix(k);
  EXPECT_EQ(st.textAt(24, 1, 20), "Pos:" + left(own, 10) + "211200");
}

TEST_F(Nmea, PacketsBelongToTheirSenderWithSsidSymbolsAltitudeAndBeaconSymbols) {
  // ":" at column 20 of the line; the sentence follows it.
  std::string head = "W1AW-7>GPS,WIDE2-1:";
  int colon = static_cast<int>(head.size());
  EXPECT_EQ(ParseNmeaSentence(k, head + gga, colon, "W1AW-7    "), "GGA");
  int p = LookupPosition(k, "W1AW-7    ");
  ASSERT_GT(p, 0);
  EXPECT_EQ(k.sensors.pendingFixIndex, p);
  // SSID 7 is the "'" symbol, which keeps the altitude phrase.
  EXPECT_EQ(rtrim(pending()), "z211235/4807.03N/01131.00E'GGA/NUL'545.4 Altitude/GGA FIX");
  CommitPendingFix(k);
  EXPECT_EQ(mid(k.lists.pList[p], 44, 1), "'");

  struct Case {
    std::string call;
    char symbol;
  } ssids[] = {{"W1AW-4    ", 'b'}, {"W1AW-5    ", 'Y'}, {"W1AW-6    ", 'X'}, {"W1AW-8    ", 's'}, {"W1AW-9    ", '>'},
               {"W1AW-10   ", 'S'}, {"W1AW-11   ", 'O'}, {"W1AW-12   ", '/'}, {"W1AW      ", '/'}, {"W1AW-1    ", '/'}};
  for (const auto& c : ssids) EXPECT_EQ(SymbolForStation(k, c.call, 5), c.symbol) << c.call;

  // A beacon "{B}..." names the symbol; the own station keeps its own.
  std::string tag = "Hrd:";
  int li = AddLatestStation(k, "W1AW-9    ", tag);
  k.lists.latest[static_cast<size_t>(li)] = padTo("W1AW-9    211200 {B}Tracker", 120);
  k.sensors.nmeaOwnerLatest = li;
  EXPECT_EQ(SymbolForStation(k, "W1AW-9    ", 5), 'B');
  EXPECT_EQ(SymbolForStation(k, own, 0), '>');
}

TEST_F(Nmea, CarriageReturnOnlyLineEndsGiveNoFixes) {
  // Without the line feed the "$" is in column 1 and the name is read one
  // column too far to the right.
  EXPECT_EQ(ParseNmeaSentence(k, gga, 1, own), "GA,");
  EXPECT_EQ(k.sensors.pendingFixTime, 0);
  EXPECT_EQ(ParseNmeaSentence(k, rmc, 1, own), "MC,");
  EXPECT_EQ(mid(ownRecord(), 26, 7), "3858.00");
}

TEST_F(Nmea, FindNextCommaStepsFieldsAndFlagsEmptyOnesAndCursorsOutOfRange) {
  struct Case {
    std::string line;
    int cursor;
    int after;
    bool error;
  } cases[] = {
      {"$GPGGA,1,2", 7, 8, false}, {"$GPGGA,1,2", 8, 10, false}, {"$GPGGA,,2", 7, 8, true}, {"$GPGGA,1", 8, 8, true},
      {"$GPGGA,1", 0, 1, true},    {"$GPGGA,1", 100, 1, true},   {"$GPGGA,1", -5, 1, true},
  };
  for (const auto& c : cases) {
    int cursor = c.cursor;
    bool error = false;
    FindNextComma(k, c.line, cursor, error);
    EXPECT_EQ(cursor, c.after) << c.line << " from " << c.cursor;
    EXPECT_EQ(error, c.error) << c.line << " from " << c.cursor;
  }
}

TEST_F(Nmea, TheUtcDayFollowsTheTimeZoneAcrossMonthEnds) {
  struct Case {
    std::string pcTime;
    double utcOffset;
    std::string gpsTime;
    std::string timeText;
  } cases[] = {
      {"2026-12-31 21:30:00", -5, "023000", "z010230"},  // 32 becomes 01
      {"2026-12-31 21:30:00", 0, "023000", "z310230"},   // no zone, no change
      {"2026-12-20 14:00:00", -5, "190000", "z201900"},  // same day both sides
      {"2026-04-30 21:30:00", -5, "023000", "z010230"},  // April has 30 days
      {"2026-02-28 20:00:00", -5, "010000", "z010100"},
      {"2026-12-21 00:30:00", 2, "223000", "z202230"},  // east of Greenwich
  };
  for (const auto& c : cases) {
    TestStation s(c.pcTime);
    Kivo& kv = *s.kivo;
    kv.settings.utcOffset = c.utcOffset;
    updateClock(kv);
    std::string line = "$GPGGA," + c.gpsTime + ",4807.038,N";
    int cursor = 7;
    std::string text;
    ParseNmeaTime(kv, line, cursor, text);
    EXPECT_EQ(text, c.timeText) << c.pcTime << " " << c.utcOffset;
    EXPECT_EQ(cursor, 8);
  }
  // No comma before the time field.
  int cursor = 7;
  std::string text;
  ParseNmeaTime(k, "$GPGGA", cursor, text);
  EXPECT_EQ(text, "*******");
}

TEST_F(Nmea, TimeSyncTakesMinutesAndSecondsOnTheLocalHour) {
  struct Case {
    std::string pcTime;
    std::string gpsTime;
    std::string after;
  } cases[] = {
      {"2026-12-21 07:04:10", "120519", "07:05:19"},
      {"2026-12-21 10:59:59", "160001", "11:00:01"},  // across the turn of the hour
      {"2026-12-21 11:00:02", "155958", "10:59:58"},
      {"2026-12-21 00:00:03", "045958", "00:59:58"},  // never before midnight
  };
  for (const auto& c : cases) {
    TestStation s(c.pcTime);
    Kivo& kv = *s.kivo;
    updateClock(kv);
    initStationLists(kv);
    kv.lists.pList[0] = padTo("N0CALL    ", 80);
    requestGpsTimeSync(kv);
    ParseNmeaSentence(kv, "\n$GPRMC," + c.gpsTime + ",A,4807.038,N,01131.000,E,022.4,084.4,230394", 1, "N0CALL    ");
    EXPECT_EQ(s.dev.clock->timeText(), c.after) << c.pcTime;
    EXPECT_FALSE(kv.sensors.timeSyncRequested);
    EXPECT_EQ(s.dev.screen.textAt(1, 17, 30), " * PC now locked to GPS time *");
    EXPECT_EQ(s.speaker->beeps, 1);
  }
  // A time field that is not digits leaves the clock and the request alone.
  requestGpsTimeSync(k);
  sensor("$GPRMC,12AB19,A,4807.038,N,01131.000,E,022.4,084.4,230394");
  EXPECT_EQ(st.dev.clock->timeText(), "12:00:00");
  EXPECT_TRUE(k.sensors.timeSyncRequested);
}

TEST_F(Nmea, InfoGgaEchoesTheSentenceOnRow24) {
  toggleInfoGga(k);
  sensor(gga);
  EXPECT_EQ(k.dev.screen.textAt(24, 1, 30), " GGA DATA:  123519,4807.038,N,");
  toggleInfoGga(k);
  EXPECT_FALSE(k.sensors.infoGgaEnabled);
}

TEST_F(Nmea, SentencesCutShortAtEveryCommaOrCharacterNeverMakeAHalfFix) {
  for (const std::string& full : {gga, rmc, gll, vtg}) {
    for (size_t n = 0; n <= full.size(); ++n) {
      std::string cut = full.substr(0, n);
      k.sensors.pendingFixTime = 0;
      k.lists.pList[0] = padTo(own + "211200 z211200/3858.00N/07630.00W>Home", 80);
      sensor(cut);
      sensor(vtg);
      CommitPendingFix(k);
      std::string pos = mid(ownRecord(), 26, 18);
      // Either the whole position arrived or the record kept the old one.
      bool whole = pos == "4807.03N/01131.00E" || pos == "4916.45N/12311.12W";
      EXPECT_TRUE(whole || pos == "3858.00N/07630.00W") << cut << " -> " << ownRecord();
      ASSERT_NO_FATAL_FAILURE(expectCleanLists()) << cut;
    }
  }
}

TEST_F(Nmea, OverlongSentencesAndNoiseNeitherCrashNorReachTheRecords) {
  std::mt19937 rng(7);
  std::string junk;
  for (int i = 0; i < 400; ++i) junk += static_cast<char>(rng() % 256);
  std::string withControls =
      "$GPGGA,12\x03"
      "519,4807.038,N,01131.\r00,E,1,08,0.9,5\x1b"
      "45.4,M";
  std::vector<std::string> lines = {
      junk,
      "$GPGGA," + std::string(300, ','),
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9," + std::string(500, '9') + ",M",
      gga + std::string(1000, 'x'),
      withControls,
      "$GPRMC,\x01\x02\x03,A,48\x03"
      "7.038,N,0113\x7f.000,E,02\x00"
      "2.4,084.4",
      "$",
      "",
  };
  for (int i = 0; i < 200; ++i) {
    std::string s = "$GP";
    const char* names[] = {"GGA", "RMC", "GLL", "VTG"};
    s += names[rng() % 4];
    int n = static_cast<int>(rng() % 120);
    for (int j = 0; j < n; ++j) {
      unsigned r = rng() % 10;
      s += r < 3 ? ',' : r < 8 ? static_cast<char>('0' + rng() % 10) : static_cast<char>(rng() % 256);
    }
    lines.push_back(s);
  }
  for (const std::string& line : lines) {
    sensor(line);
    ParseNmeaSentence(k, "W1AW-7>GPS:" + line, 11, "W1AW-7    ");
    HandleVtg(k, line, 7, own);
    CommitPendingFix(k);
    ASSERT_NO_FATAL_FAILURE(expectCleanLists());
  }
}

}  // namespace
}  // namespace kivo::test
