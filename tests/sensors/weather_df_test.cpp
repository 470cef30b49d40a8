/*
 * Feeds sensor bytes, typed answers and data files to the weather and direction-finding code and
 * checks the text that comes out. ParseSensorData and DfResult turn raw input into text; the Read
 * routines take that input from the sensor port and put the result in the own record, P-list slot
 * 0, from column 44 on. Both suite names stand for the same fixture, and its virtual clock lets
 * rain totals and heading timeouts be tested by advancing time. Received bytes and typed keys must
 * be queued before the call that reads them.
 */
#include <random>

#include "sensors/direction_finding.h"
#include "sensors/raw_weather.h"
#include "sensors/weather.h"
#include "sensors_fixture.h"

namespace kivo::test {
namespace {

using Weather = SensorsFixture;
using Df = SensorsFixture;

// After the marker come one hex digit of direction in steps of 22.5 degrees, two of speed and two
// of temperature. C0C80 is therefore 12 * 22.5 = 270, speed 0C = 12 and 80 = 128; direction 1 is
// 22.5, cut to 022.
TEST_F(Weather, SensorLinesToWeatherText) {
  struct Case {
    std::string line;
    std::string text;
  } cases[] = {
      {"\n*C0C80000004D2", "_270/012/T072"},  // direction 12, speed 12, 128 - 56
      {"\n*00C80000004D2", "_360/012/T072"},  // north is 360, never 000
      {"\n#12080000004D2", "_022/020/T072"},  // "#": 32 / 1.6
      {"\n*2003000000000", "_045/000/T-08"},  // 48 - 56 below zero
      {"\n*fgZ~~~~~~~~~~", "_360/000/T-56"},  // lower case and junk count as 0
      {":*C0C80000004D2", "_270/012/T072"},   // a received payload, colon first
  };
  for (const auto& c : cases) {
    // A gauge argument of 99 yields no rain fields, unlike the 100 used in the next test.
    EXPECT_EQ(ParseSensorData(k, c.line, 99), c.text + "/U-II(auto)" + std::string(8, ' ')) << c.line;
  }
  for (auto [ch, v] : std::initializer_list<std::pair<const char*, int>>{
           {"0", 0}, {"9", 9}, {"A", 10}, {"F", 15}, {"a", 0}, {"G", 0}, {"", 0}, {"-", 0}})
    EXPECT_EQ(HexDigitValue(ch), v) << ch;
}

TEST_F(Weather, RainOverTheLastHourAndDay) {
  TestStation s("2026-12-21 10:05:00");
  Kivo& kv = *s.kivo;
  // First reading: the history starts here, so no rain yet and no "/P".
  EXPECT_EQ(ParseSensorData(kv, "\n*C0C80000004D2", 100), "_270/012/T072/R00/U-II(auto)        ");
  s.clock->advance(3600);
  // The counter rose from 4D2 to 4E6, 1234 to 1254: 20 hundredths, written as 02 tenths. The
  // reading exactly an hour old still counts, so hour and day agree.
  EXPECT_EQ(ParseSensorData(kv, "\n*C0C80000004E6", 100), "_270/012/T072/R02/P02/U-II(auto)        ");
  // A gauge of tenths: no scaling; none at all: no rain fields.
  EXPECT_EQ(ParseSensorData(kv, "\n*C0C80000004E6", 0), "_270/012/T072/U-II(auto)        ");
}

TEST_F(Weather, ReadWeatherStationWritesTheOwnRecordAndShowsOddLines) {
  openSensorPort();
  k.settings.rainGaugeUnits = 100;
  // The stream begins and ends with a cut line, as when the port is opened in mid-transmission;
  // the record must come from a whole line between them.
  st.com2->receive("*C0C8000\r\n*C0C80000004D2\r\n*C0C80000004D2\r\n*C0");
  ReadWeatherStation(k);
  EXPECT_EQ(mid(ownRecord(), 44, 17), "_270/012/T072/R00");
  EXPECT_EQ(mid(ownRecord(), 19, 6), k.core.dtg);
  EXPECT_EQ(ownRecord().size(), 80u);
  // The line of the previous reading was shown first (the record then).
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 10), " N0CALL-9 ");

  // A line of the wrong length is shown on the top line and ignored.
  std::string before = ownRecord();
  st.com2->receive("C0C80000004D2\r\n\x01\x02garbage of the wrong length\r\n*C");
  ReadWeatherStation(k);
  EXPECT_EQ(ownRecord(), before);
  // The two control bytes show as blanks behind the leading blank, so 1 + 2 + 27 characters fill
  // the 30 columns.
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 30), "   garbage of the wrong length");
}

TEST_F(Weather, ShowWeatherLineAndNextStation) {
  k.lists.pCount = 3;
  k.lists.pList[1] = padTo("KB1XYZ    211200 z211200/3900.00N/07700.00W-", 80);
  k.lists.pList[2] = padTo("WX1AAA    211200 z211200/3900.00N/07700.00W_270/012/T072/R05/U-II", 80);
  k.lists.pList[3] = padTo("WX2BBB    211200 z211200/3910.00N/07710.00W_090/005/T -5/D-10/WX rept", 80);
  // Slot 1 is passed over because column 44 holds "-" and not "_". Further calls go to slot 3,
  // then to -1, which blanks the line.
  NextWeatherStation(k);
  EXPECT_EQ(k.sensors.weatherDisplayIndex, 2);
  std::string deg(1, static_cast<char>(248));
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 33), " WX1AAA   270:12 MPH 072" + deg + "F 0.5 in");
  EXPECT_DOUBLE_EQ(k.map.cursorLat, 39.0);
  NextWeatherStation(k);
  EXPECT_EQ(k.dev.screen.textAt(1, 27, 24), "090:05 MPH  -5" + deg + "F Dp -10" + deg);
  NextWeatherStation(k);
  EXPECT_EQ(k.sensors.weatherDisplayIndex, -1);
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 34), std::string(34, ' '));
}

TEST_F(Weather, TypedReport) {
  st.type("90{Enter}5{Enter}-5{Enter}{Enter}3{Enter}132{Enter}Light fog{Enter}");
  EnterWeatherReport(k);
  // A typed temperature is padded with a blank, "T -5", where the sensor text pads with a zero,
  // "T-08".
  EXPECT_EQ(mid(ownRecord(), 44, 13), "_090/005/T -5");
  // The blank fourth answer leaves no field, and rain, typed before the barometer, is written
  // after it.
  EXPECT_EQ(rtrim(mid(ownRecord(), 57)), "/B132/R03/WX rept");
  EXPECT_EQ(mid(ownRecord(), 18, 7), k.core.entryStamp);
  EXPECT_EQ(rtrim(mid(k.lists.latest[0], 18)), "@" + k.core.dtg + "/Light fog");
  EXPECT_EQ(k.schedule.positionPeriod, 15);
  EXPECT_EQ(k.schedule.nextBeaconTime, k.core.now);
}

TEST_F(Weather, NwsStationsInRangeAndTheirHourlyData) {
  // Stations around 39N 77W; one far away in Denver.
  st.dir.write("NWSposns.dat",
               "KBWI   3911  7640  Baltimore\r\n"
               "KDCA   3851  7702  Washington National\r\n"
               "KDEN   3952 10440  Denver\r\n"
               "short\r\n");
  k.map.cursorLat = 39;
  k.map.cursorLon = 77;
  k.map.cosLat = 0.777;
  k.map.range = 1000;
  LoadNwsStations(k);
  EXPECT_EQ(k.map.range, 256);
  ASSERT_EQ(k.lists.pCount, 2);
  // The file has whole minutes only, so blanks stand in for the decimals and keep the later
  // columns in place.
  EXPECT_EQ(rtrim(k.lists.pList[1]),
            "KBWI      " + k.core.dtgPadded + "*" + k.core.dtg + "/3911.  N/ 7640.  W_NWS in Baltimore");
  EXPECT_EQ(rtrim(mid(k.lists.latest[1], 26)), "Baltimore");

  st.dir.write("NWSDATA.TXT",
               "KBWI SA1350 132/45/38/3610/012\r\n"
               "KDCA SA1350 140/50/40/3710/999\r\n"
               "KXYZ SA1350 100/10/10/0000/000\r\n");
  st.type("{Enter}");
  LoadNwsData(k);
  // Wind 3610 splits into 360 and 010, 45 and 38 become T045 and D038, and the last field becomes
  // B012. The leading 132 survives only in the LATEST text.
  EXPECT_EQ(rtrim(mid(k.lists.pList[1], 45)), "360/010/T045/D038/B012/NWS data");
  // The 1350 of SA1350 replaces the last four digits of the day-time in both lists.
  EXPECT_EQ(mid(k.lists.pList[1], 21, 4), "1350");
  EXPECT_EQ(rtrim(mid(k.lists.pList[2], 45)), "NWS Wx garbled...");
  EXPECT_EQ(rtrim(mid(k.lists.latest[1], 26)), " SA132/45/38/3610/012");
  EXPECT_EQ(mid(k.lists.latest[1], 21, 4), "1350");
}

TEST_F(Weather, NoNwsFileChangesNothing) {
  std::string before = ownRecord();
  LoadNwsStations(k);
  EXPECT_EQ(k.lists.pCount, 0);
  // A missing file leaves its code here and the list empty; nothing is thrown.
  EXPECT_EQ(k.core.lastErrorCode, 53);
  st.type("{Enter}");
  LoadNwsData(k);
  EXPECT_EQ(ownRecord(), before);
}

TEST_F(Df, X9dfuSamples) {
  // Codes from 64 step clockwise by 22.5 degrees: @ is 0, D is 90, L is 270. Codes from 96 run the
  // other way, so a is 337.5.
  k.settings.sensorPeriod = 10;
  EXPECT_EQ(DfResult(k, std::string(10, '@')), "000/108");
  EXPECT_EQ(DfResult(k, "xyz!#\x01\x7f"), "none");
  EXPECT_EQ(DfResult(k, ""), "none");
  // The bearing of one reading: 3 digits, then hits, 0 and quality.
  auto bearing = [&](const std::string& data) { return static_cast<int>(val(left(DfResult(k, data), 3))); };
  auto quality = [&](const std::string& data) { return static_cast<int>(val(right(DfResult(k, data), 1))); };
  // The grave accent is north too, seen from the other side of the circle:
  // the truncated bearing lands just below 360 or on 0.
  int grave = bearing(std::string(10, '`'));
  EXPECT_TRUE(grave == 0 || grave == 359) << grave;
  EXPECT_EQ(quality(std::string(10, '`')), 8);
  // 22.5 and 337.5 degrees average to north, with a lower quality.
  int mixed = bearing("AaAaAaAaAa");
  // A plain mean of 22.5 and 337.5 would point south at 180, so the average has to be taken around
  // the circle.
  EXPECT_TRUE(mixed == 0 || mixed == 359 || mixed == 360) << mixed;
  EXPECT_LT(quality("AaAaAaAaAa"), 8);
  // East: 4 steps of 22.5 degrees, truncated to 89 or 90.
  EXPECT_NEAR(bearing("DDDDDDDDDD"), 89.5, 0.6);
  EXPECT_NEAR(bearing("LLLLLLLLLL"), 269.5, 0.6);
  // Hits: one per sensor period's worth of samples, at most 8.
  EXPECT_EQ(mid(DfResult(k, std::string(25, '@')), 5, 1), "2");
  // 200 samples / 10 would be 20 hits, but the field has one digit and stops at 8.
  EXPECT_EQ(mid(DfResult(k, std::string(200, '@')), 5, 1), "8");
  // A period of 0 must not be divided by; the hits take their maximum instead.
  k.settings.sensorPeriod = 0;
  EXPECT_EQ(mid(DfResult(k, std::string(3, '@')), 5, 1), "8");
}

TEST_F(Df, DopplerNumbersSkipWildBearingsAndFollowTheGpsCourse) {
  k.settings.dfAttached = 99;
  k.settings.sensorPeriod = 10;
  // 361 lies outside the circle and is dropped, so it does not pull the average off 90.
  EXPECT_EQ(DfResult(k, "90,90,90,361,"), "090/108");
  EXPECT_EQ(DfResult(k, "\r\nabc,,90\r\n90\r\n"), "090/008");
  k.settings.gpsAttached = true;
  setMid(k.lists.pList[0], 45, "300/020");
  // With a GPS the bearing is relative to the course in column 45: 300 + 90 = 390, less 360 is
  // 030.
  EXPECT_EQ(DfResult(k, "90,90,90,90,90,"), "030/108");
}

TEST_F(Df, ReadDfUnitWritesTheOwnRecordAndIgnoresGarbage) {
  openSensorPort();
  k.settings.dfAttached = -1;
  k.settings.sensorPeriod = 10;
  st.com2->receive(std::string(10, '@'));
  ReadDfUnit(k);
  EXPECT_EQ(mid(ownRecord(), 44, 1), "\\");
  EXPECT_EQ(rtrim(mid(ownRecord(), 52)), "/000/108/X9DFU DF Brg/Qual");
  EXPECT_EQ(k.dev.screen.textAt(1, 17, 34), " DF Bearing/Hits-Quality = 000/108");

  std::string before = ownRecord();
  // The fixed seed repeats the same bytes in each run.
  std::mt19937 rng(3);
  std::string junk;
  for (int i = 0; i < 900; ++i) {
    char c = static_cast<char>(rng() % 256);
    // Bytes in the two sample ranges are replaced, so nothing in the junk can count as a bearing.
    if ((c >= 64 && c <= 79) || (c >= 96 && c <= 111)) c = '!';
    junk += c;
  }
  st.com2->receive(junk);
  ReadDfUnit(k);
  EXPECT_EQ(ownRecord(), before);
  ASSERT_NO_FATAL_FAILURE(expectCleanLists());
}

TEST_F(Df, TypedBeamHeadingsTemporaryAndPermanent) {
  // Relative to the record's course.
  std::string record = padTo("N0CALL-9  211200 +211200/3858.00N/07630.00W>330/000/x", 80);
  // R makes the heading relative: 330 + 45 = 375, less 360 is 015. The 5 becomes 905, and T marks
  // it temporary.
  st.type("45R{Enter}5T{Enter}");
  BeamHeadingEntry(k, record);
  EXPECT_EQ(mid(record, 52, 8), "/015/905");

  st.type("270{Enter}5T146.52{Enter}");
  BeamHeadingOwn(k);
  EXPECT_EQ(rtrim(mid(ownRecord(), 52)), "/270/905/DF-BRG/QAL on 146.52");
  EXPECT_EQ(mid(ownRecord(), 44, 1), "\\");
  EXPECT_EQ(k.schedule.positionPeriod, 5);
  // A nonzero time marks the heading as temporary and starts its three hours.
  EXPECT_NE(k.sensors.beamHeadingTime, 0);
  advance(2 * 3600);
  CancelOldBeamHeading(k);
  EXPECT_EQ(mid(ownRecord(), 53, 3), "270");
  // Together with the two hours before, this makes 3 h 1 min, just past the limit.
  advance(3600 + 60);
  CancelOldBeamHeading(k);
  EXPECT_EQ(rtrim(mid(ownRecord(), 44)), "\\Beam heading canceled after 3 hours");
  EXPECT_EQ(k.sensors.beamHeadingTime, 0);

  // The bare Enter gives no T or P, so that choice is asked separately; P keeps the heading beyond
  // three hours.
  st.type("90{Enter}{Enter}P{Enter}");
  BeamHeadingOwn(k);
  advance(5 * 3600);
  CancelOldBeamHeading(k);
  EXPECT_EQ(mid(ownRecord(), 52, 8), "/090/908");  // Enter as quality means 8
  EXPECT_EQ(mid(ownRecord(), 60, 11), "/DF-BRG/QAL");
}

TEST_F(Df, AHeadingOfZeroChangesNothingAndADfSwitchesWeatherOff) {
  k.settings.wxAttached = true;
  std::string record = padTo("N0CALL-9  211200 +211200/3858.00N/07630.00W_090/005/T050", 80);
  std::string before = record;
  // Text without a number reads as 0, which ends the entry with the record untouched, yet weather
  // reporting is still switched off.
  st.type("junk{Enter}");
  BeamHeadingEntry(k, record);
  EXPECT_EQ(record, before);
  EXPECT_FALSE(k.settings.wxAttached);
  EXPECT_EQ(st.speaker->beeps, 2);
  EXPECT_EQ(k.dev.screen.textAt(23, 2, 29), "Your WX reporting is NOW OFF.");
}

TEST_F(Df, ATemporaryHeadingLastsThreeHoursAcrossMidnightToo) {
  TestStation s("2026-12-21 23:00:00");
  Kivo& kv = *s.kivo;
  initStationLists(kv);
  kv.lists.pList[0] = padTo("N0CALL    211200 +211200/3858.00N/07630.00W\\000/000/270/905/DF-BRG/QAL", 80);
  kv.sensors.beamHeadingTime = now(kv);
  // The raw difference is 0 - 82800, so a day of 86400 s has to be added: 3600 s, still within the
  // limit.
  s.clock->advance(3600);  // midnight: the clock drops to 0
  CancelOldBeamHeading(kv);
  EXPECT_EQ(mid(kv.lists.pList[0], 53, 3), "270");
  // Now 10800 + 3600 = 14400 s have passed, four hours, and the heading goes.
  s.clock->advance(3 * 3600);
  CancelOldBeamHeading(kv);
  EXPECT_EQ(mid(kv.lists.pList[0], 45, 12), "Beam heading");
}

}  // namespace
}  // namespace kivo::test
