/*
 * Feeds monitor lines through the fake serial port and checks what the receiving code then holds
 * in the station lists. A heard line can update the station's 80-column record, its LATEST entry,
 * the track memory, the alarm and the map centre. Records are read by columns that count from 1,
 * with the type at 18, the position at 26 and the comment at 52. Index 0 belongs to the own
 * station, so heard stations start at 1 and a failed lookup gives -1. Two tests skip the serial
 * port and call PositionMoved and PositionFromRecord on records built by hand.
 */
#include "reception/position_decoding.h"
#include "stations/position_store.h"

#include <cmath>

#include "reception_fixture.h"
#include "base/position_text.h"

namespace kivo {
namespace {

using Decoding = test::ReceptionFixture;

TEST_F(Decoding, TimeStampedReportWithCourseAndSpeed) {
  hear("W3JQZ-7>APRS,RELAY*:@211400/3904.89N/07633.46Wj162/043/Handheld in the jeep");
  std::string r = record("W3JQZ-7");
  ASSERT_EQ(r.size(), 80u);
  EXPECT_EQ(mid(r, 1, 10), "W3JQZ-7   ");
  // The received time comes from the station clock and the entered time in column 19 from the
  // sender, so 211200 and 211400 may differ.
  EXPECT_EQ(mid(r, 11, 7), "211200 ");
  EXPECT_EQ(mid(r, 18, 1), "@");
  EXPECT_EQ(mid(r, 19, 6), "211400");
  EXPECT_EQ(mid(r, 25, 1), "/");
  EXPECT_EQ(mid(r, 26, 18), "3904.89N/07633.46W");
  EXPECT_EQ(mid(r, 44, 1), "j");
  EXPECT_EQ(mid(r, 45, 7), "162/043");
  EXPECT_EQ(mid(r, 52, 29), padTo("/Handheld in the jeep", 29));
  // The first report files its comment in the LATEST and ALL lists.
  EXPECT_EQ(latestText("W3JQZ-7"), "@211400/Handheld in the jeep");
  EXPECT_EQ(k.lists.all[1], k.lists.latest[latest("W3JQZ-7")]);
  EXPECT_EQ(tag(), "New:");
}

// A payload that is not decoded is filed whole as the LATEST text. A decoded one with a time keeps
// its type, time and comment but loses position and course, and a plain "!" report keeps its
// comment alone. With text ahead of the "!", the whole payload stays.
TEST_F(Decoding, ReportFormsAndTheirComments) {
  struct Case {
    std::string payload;
    bool decoded;
    std::string latestText;
  } cases[] = {
      {"/211400/3846.20N/07604.40W-Easton MD", true, "/211400/Easton MD"},
      {"z211400/3857.83N/07626.48WY029/001/S/V Osprey", true, "z211400/S/V Osprey"},
      {"@211400/3904.89N\\07633.46Wj162/043/Alternate table", false,
       "@211400/3904.89N\\07633.46Wj162/043/Alternate table"},
      {"!3910.05N/07637.42W-Glen Burnie", true, "Glen Burnie"},
      {"KIVO 5.06 !3908.20N/07626.10W- Gibson Island", true, "KIVO 5.06 !3908.20N/07626.10W- Gibson Island"},
      {"@211400/3904.89", false, "@211400/3904.89"},
      {"/211400/3846.20N/", true, "/211400/"},  // cut short after the separators
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    // A new call for each case makes its payload the first one filed, since a later comment would
    // not replace the LATEST text.
    std::string call = "K3TST-" + std::to_string(++n);
    hear(call + ">APRS:" + c.payload);
    EXPECT_EQ(position(call) > 0, c.decoded);
    EXPECT_EQ(latestText(call), c.latestText);
  }
}

TEST_F(Decoding, BangReportsHaveNoTimeAndKeepTheirCourseAndComment) {
  hear("KB3ZQJ-9>APRS,N3XDG-1*,WIDE:!3915.55N/07640.25Wv227/061 Van to DC");
  std::string r = record("KB3ZQJ-9");
  // Six asterisks stand in for the missing time, so the position still starts in column 26 as in a
  // time-stamped record.
  EXPECT_EQ(mid(r, 18, 8), "!******/");
  EXPECT_EQ(mid(r, 26, 18), "3915.55N/07640.25W");
  EXPECT_EQ(mid(r, 44, 8), "v227/061");
  EXPECT_EQ(rtrim(mid(r, 52)), " Van to DC");

  hear("W3JXQ>APRS,WIDE*:KIVO 5.06 !3908.20N/07626.10W- Gibson Island");
  r = record("W3JXQ");
  EXPECT_EQ(mid(r, 26, 19), "3908.20N/07626.10W-");
  // Without a course and speed the comment follows the symbol directly, in column 45 rather than
  // 52.
  EXPECT_EQ(rtrim(mid(r, 45)), " Gibson Island");
}

TEST_F(Decoding, LaterReportsRefreshTheLatestTimeOnlyForTheSameComment) {
  hear("W3JQZ-7>APRS:@211400/3904.89N/07633.46Wj162/043/Handheld in the jeep");
  advanceMinutes(2);
  hear("W3JQZ-7>APRS:@211402/3904.62N/07633.35Wj162/040/Handheld in the jeep");
  int li = latest("W3JQZ-7");
  EXPECT_EQ(mid(k.lists.latest[li], 11, 6), "211202");
  EXPECT_EQ(mid(record("W3JQZ-7"), 26, 18), "3904.62N/07633.35W");
  EXPECT_EQ(tag(), "Pos:");

  // A new comment reaches the station's record but not its LATEST entry, whose time therefore
  // stays at 211202 instead of moving to 211203.
  advanceMinutes(1);
  hear("W3JQZ-7>APRS:@211403/3904.50N/07633.30Wj162/040/Parked now");
  EXPECT_EQ(rtrim(mid(record("W3JQZ-7"), 52)), "/Parked now");
  EXPECT_EQ(latestText("W3JQZ-7"), "@211400/Handheld in the jeep");
  EXPECT_EQ(mid(k.lists.latest[li], 11, 6), "211202");
  EXPECT_EQ(k.lists.allCount, 1);
}

// The object name fills the first nine payload columns and the type character comes tenth. The
// record is filed under that name, while the sender gets no record and shows only as the last
// three characters of its call in columns 76 to 80.
TEST_F(Decoding, ObjectsAreFiledUnderTheirOwnNameWithTheSendersSuffix) {
  hear("W1AW>APRS:EVENT    *211400/4140.00N/07240.00W-Field day");
  std::string r = record("EVENT");
  ASSERT_EQ(position("EVENT"), 1);
  EXPECT_EQ(mid(r, 1, 25), "EVENT     211200 *211400/");
  EXPECT_EQ(mid(r, 26, 19), "4140.00N/07240.00W-");
  EXPECT_EQ(mid(r, 45, 9), "Field day");
  EXPECT_EQ(mid(r, 76, 5), "<1AW>");
  EXPECT_EQ(position("W1AW"), -1);

  hear("W1AW>APRS:EVENT    _211500/4140.00N/07240.00W-Field day over");
  r = record("EVENT");
  // The "_" type is stored as "-", and the update reuses the object's record instead of adding a
  // second one.
  EXPECT_EQ(mid(r, 18, 7), "-211500");
  EXPECT_EQ(k.lists.pCount, 1);
  // The sender's first packet became the object's LATEST entry.
  EXPECT_EQ(latestText("EVENT").substr(0, 17), "*211400/Field day");
}

TEST_F(Decoding, GridBeaconsGiveSpreadPositionsToTheirPrecision) {
  hear("W1AW>APRS:[FN31]Newington");
  std::string r = record("W1AW");
  // Columns 18 to 25 simply take the first eight payload characters, so the comment's "Ne" lands
  // where a report has the end of its time and the slash.
  EXPECT_EQ(mid(r, 18, 8), "[FN31]Ne");
  // Blanks mark the digits the grid cannot give: four characters leave both decimals of the
  // minutes empty, six characters leave only the last one empty.
  EXPECT_EQ(mid(r, 26, 18), "4116.  N/07145.  W");
  EXPECT_EQ(mid(r, 44, 10), "qNEWINGTON");
  EXPECT_FALSE(st.speaker->tones.empty());  // the square in Morse
  EXPECT_EQ(latestText("W1AW"), "Newington");

  hear("K1ABC>APRS:[FN31]Newington");
  // Two stations in the same square must not be given the same position.
  EXPECT_NE(mid(record("K1ABC"), 26, 18), mid(r, 26, 18));

  hear("W1XYZ>APRS:[FN31PR]Rocky Hill");
  r = record("W1XYZ");
  EXPECT_EQ(mid(r, 26, 6), "4143.7");
  EXPECT_EQ(mid(r, 32, 2), " N");
  EXPECT_EQ(mid(r, 35, 7), "07243.3");
  EXPECT_EQ(mid(r, 42, 2), " W");
  EXPECT_EQ(mid(r, 44, 11), "?ROCKY HILL");

  k.settings.quiet = true;  // no new-beacon tone
  size_t tones = st.speaker->tones.size();
  // The first grid has a letter where a digit belongs, and the second uses letters beyond R, the
  // last one of the grid system. Neither makes a record, and both payloads are filed whole as
  // text.
  hear("W1BAD>APRS:[FNX1]Nowhere");
  hear("W1OFF>APRS:[ZZ99]Off the globe");
  EXPECT_EQ(position("W1BAD"), -1);
  EXPECT_EQ(position("W1OFF"), -1);
  EXPECT_EQ(latestText("W1BAD"), "[FNX1]Nowhere");
  EXPECT_EQ(st.speaker->tones.size(), tones);
}

TEST_F(Decoding, AGridThatPlacedTheStationIsNotReadAgainAsAReport) {
  // "@" opens both a grid beacon and a time-stamped report: this comment
  // has its slashes where a report's position would be.
  for (int i = 0; i < 2; ++i) {
    // After the "@", "FN31]a" is as long as a time and a slash follows, so a second reading would
    // find 40 north, 70 west. The repeat covers a station that is already listed.
    hear("W1AW>APRS:@FN31]a/4000.00N/07000.00W-x");
    EXPECT_EQ(mid(record("W1AW"), 18, 26), "@FN31]a/4116.  N/07145.  W") << i;
  }
}

// With filterOff at -1 a change of 0.01 minute already gives 2. With 0, a change of 0.03 still
// gives 0.04 and one of 0.05 gives 2. The symbols "_" and "\" give 2 even without movement when
// filterOff is -1.
TEST_F(Decoding, MovementFilter) {
  struct Case {
    int filterOff;
    std::string oldPos, newPos, symbol;
    double result;
  } cases[] = {
      {-1, "3904.89N/07633.46W", "3904.89N/07633.46W", "j", 0.005},
      {-1, "3904.89N/07633.46W", "3904.90N/07633.46W", "j", 2},
      {-1, "3904.89N/07633.46W", "3904.89N/07633.46W", "_", 2},
      {-1, "3904.89N/07633.46W", "3904.89N/07633.46W", "\\", 2},
      {0, "3904.89N/07633.46W", "3904.89N/07633.46W", "_", 0.04},
      {0, "3904.89N/07633.46W", "3904.92N/07633.46W", "j", 0.04},
      {0, "3904.89N/07633.46W", "3904.94N/07633.46W", "j", 2},
      {0, "3904.89N/07633.46W", "3904.89N/07633.51W", "j", 2},
      {0, "3859.99N/07633.46W", "3900.00N/07633.46W", "j", 2},  // a degree change is a large move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newPos + " " + c.symbol);
    k.settings.filterOff = c.filterOff;
    k.lists.pCount = 1;
    k.lists.pList[1] = padTo("W1AW      211200 !******/" + c.oldPos + c.symbol, 80);
    EXPECT_DOUBLE_EQ(PositionMoved(k, 1, padTo("W1AW      211200 !******/" + c.newPos + c.symbol, 80)), c.result);
  }
}

TEST_F(Decoding, MovedStationsGoToTheTrackMemoryAndRaiseTheAlarm) {
  hear("W1AW>APRS:!4140.00N/07240.00W-Newington");
  EXPECT_EQ(k.lists.historyCount, 1);  // from the default position
  // The alarm is set by list index, so the station must have been heard once before.
  k.core.alarmStation = position("W1AW");
  hear("W1AW>APRS:!4140.02N/07240.00W-Newington");
  EXPECT_EQ(k.lists.historyCount, 1);
  EXPECT_FALSE(k.core.alarmOn);
  hear("W1AW>APRS:!4141.00N/07240.00W-Newington");
  EXPECT_EQ(k.lists.historyCount, 2);
  EXPECT_EQ(mid(k.lists.history[2], 26, 8), "4141.00N");
  EXPECT_TRUE(k.core.alarmOn);
}

TEST_F(Decoding, TrackMemoryNeverRunsPastItsLastIndex) {
  // Neighbouring reports differ by a full minute in both directions, also at the wrap from 59 to
  // 0, so each one counts as a move.
  for (int i = 0; i < 260; ++i) hear("W1AW>APRS:!41" + twoDigits(i % 60) + ".00N/072" + twoDigits(i % 60) + ".00W-x");
  EXPECT_LE(k.lists.historyCount, historyLastIndex);
}

TEST_F(Decoding, ReceivedReportsNeverOverwriteTheOwnStation) {
  std::string own = ownStationRecord(k);
  // The object carries the fixture's own call as its name, which would otherwise lead to the
  // record at index 0.
  hear("W1AW>APRS:N0CALL   *211400/4140.00N/07240.00W-spoofed");
  EXPECT_EQ(ownStationRecord(k), own);
  EXPECT_EQ(k.lists.pCount, 0);
}

TEST_F(Decoding, TrackedStationMovesTheMapCentre) {
  k.core.screenName = "MAP";
  k.map.range = 16;
  k.map.cosLat = std::cos(41.7 / 57.3);
  k.map.centerLat = 41.7;
  k.map.centerLon = 72.0;
  hear("W1AW>APRS:!4140.00N/07200.00W-Newington");
  k.lists.trackedIndex = position("W1AW");
  k.lists.hooked = true;
  // About 0.286 degrees here, 16 / (0.747 * 75). The station's jump of 0.667 degrees exceeds it,
  // so the centre lands 0.8 of the limit beyond the station, near 72.895.
  double limit = 16 / (k.map.cosLat * 75);
  hear("W1AW>APRS:!4140.00N/07240.00W-Newington");  // 40 minutes west of the centre
  EXPECT_NEAR(k.map.centerLon, 72 + 40.0 / 60 + 0.8 * limit, 1e-6);
  EXPECT_NEAR(k.map.centerLat, 41 + 40.0 / 60, 1e-9);  // only longitude corrected
  EXPECT_FALSE(k.lists.hooked);
}

TEST(PositionFromRecord, ReadsHemispheresAndBlankFields) {
  struct Case {
    std::string position;
    double lat, lon;
  } cases[] = {
      {"3904.89N/07633.46W", 39 + 4.89 / 60, 76 + 33.46 / 60},
      {"3904.89S/07633.46E", -(39 + 4.89 / 60), -(76 + 33.46 / 60)},
      {"4116.  n/07145.  w", 41 + 16.0 / 60, 71 + 45.0 / 60},
      {"3904.89 /07633.46W", 12.5, 76 + 33.46 / 60},  // latitude left as it was
      {"", 12.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::string name;
    // Start values that no case would produce show what is left alone: a blank hemisphere or
    // position keeps the latitude at 12.5, while a blank longitude is set to 0.
    double lat = 12.5, lon = 99;
    PositionFromRecord(padTo("W1AW      211200 !******/" + c.position, 80), name, lat, lon);
    EXPECT_EQ(name, "W1AW     ");
    EXPECT_NEAR(lat, c.lat, 1e-9);
    EXPECT_NEAR(lon, c.lon, 1e-9);
  }
}

}  // namespace
}  // namespace kivo
