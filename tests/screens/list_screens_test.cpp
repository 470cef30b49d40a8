/*
 * Drives the station's list screens through simulated key presses and compares the text and pixels
 * they leave on a test console. A typical test fills the station's lists directly, feeds keys with
 * keysThenRun, then reads the screen back by row and column, counted from 1. List entries start in
 * slot 1 and, on most of these screens, at row 6, so entry n stands on row 5 + n until the list is
 * paged. The hooked-command tests also split the keys with a pause, so that a callback can read a
 * prompt while it is still on row 25.
 */
#include "screens/list_screens.h"

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;

std::string call(int i) { return padTo("N" + std::to_string(i) + "ABC", 10); }

// Slot 0 stays untouched and latestCount is the index of the last entry, not one past it. Entries
// are padded to the full 120 characters because tests write into and compare fixed columns.
void fillLatest(Kivo& k, int n) {
  for (int i = 1; i <= n; ++i)
    k.lists.latest[static_cast<size_t>(i)] = padTo(call(i) + "211200 beacon " + std::to_string(i), 120);
  k.lists.latestCount = n;
}

// Tests rely on the fixed columns built here: the call fills 1 to 10, the "@" falls in column 18,
// the latitude starts in 26 and the symbol ">" is in 44. Changing the text before the "@" would
// shift what the uplink test checks.
void fillPositions(Kivo& k, int n) {
  for (int i = 1; i <= n; ++i)
    k.lists.pList[static_cast<size_t>(i)] =
        padTo(call(i) + "211200 @211200/4000.00N/07500.00W>090/010 comment " + std::to_string(i), 80);
  k.lists.pCount = n;
}

TEST(ListScreens, EachScreenHasItsTitleHeadingRuleAndBoxColour) {
  struct Case {
    std::string key;
    bool dx;
    std::string mode;
    int colour, titleCol;
    std::string title, heading;
  } cases[] = {
      {"A", false, "ALL", 12, 4, " ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT ", "STATION   RECVED BEACON TEXT"},
      {"A", true, "ALL", 12, 3, " ALL DX SPOTS, ANNOUNCEMENTS & WEATHER  ", "DX de SPOTTER    FREQ     DX STATION"},
      {"L", false, "LSL", 2, 5, " LATEST BCNS time of latest receipt ",
       "UNIT      RECVED BEACON  TEXT               (Use > key to see full length lines)"},
      {"L", true, "LSL", 2, 5, " LATEST  packet  from  each  station  ", "UNIT      RECVED"},
      {"H", false, "LSH", 4, 5, " HEARD LOG (per hour for last 24 hrs) ", "Time(Hrs) "},
      {"D", false, "LSD", 6, 5, " DIGIPEATERS USED (raw packet headers) ",
       "FROM>TO..,DIGI-1,DIGI-2*,DIGI-3....:      (* shows last digi heard by you)"},
      {"D", true, "DXmsgs", 6, 5, " DX Active MAIL MESSAGES accumulated  ",
       "MSG     SIZE      TO        FROM  DATE   TIME  SUBJECT"},
      {"P", false, "POSITS", 3, 3, " POSITIONS  (80 yard Pos filter is on)  ",
       "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments"},
  };
  for (const auto& c : cases) {
    // A new station per case keeps the screen, list position and cluster mode of one case from
    // reaching the next.
    ConsoleStation st;
    st.kivo->settings.dxClusterMode = c.dx;
    st.keysThenRun(c.key);
    std::string what = c.key + (c.dx ? " dx" : "");
    EXPECT_EQ(st.kivo->core.screenName, c.mode) << what;
    EXPECT_EQ(st.textAt(2, c.titleCol, static_cast<int>(c.title.size())), c.title) << what;
    // Only as many characters as the case supplies are compared, so a heading may be given as just
    // its beginning, as with "RECVED" for the DX form of the latest list.
    EXPECT_EQ(st.textAt(4, 1, static_cast<int>(c.heading.size())), c.heading) << what;
    EXPECT_EQ(st.dev.screen.point(0, 0), c.colour) << what;
    EXPECT_EQ(st.dev.screen.point(639, 32), c.colour) << what;
  }
  ConsoleStation st;
  // Turning the filter off changes both the title and the box colour of the positions screen, from
  // 3 to 1.
  st.kivo->settings.filterOff = true;
  st.keysThenRun("P");
  EXPECT_EQ(st.textAt(2, 3, 50), " P-Filter = 30 ft  (all WX/DF data will be saved) ");
  EXPECT_EQ(st.dev.screen.point(0, 0), 1);
  EXPECT_EQ(st.textAt(23, 1, 80), " ! fixed site,   @/z Local/Zulu time,   #Markd for special display,  T Tracking ");
}

// Rows 6 to 22 hold 17 entries, but a page counts as 16. With 17 entries the indicator therefore
// says there are two pages, although the last entry is already visible on the first.
TEST(ListScreens, SixteenEntriesShowNoPageIndicatorSeventeenShowPageOneOfTwo) {
  ConsoleStation st;
  fillLatest(*st.kivo, 16);
  st.keysThenRun("L");
  EXPECT_EQ(st.textAt(5, 71, 10), "----------");
  fillLatest(*st.kivo, 17);
  st.keysThenRun("L");
  EXPECT_EQ(st.textAt(5, 71, 10), "Pg 1 of 2 ");
  EXPECT_EQ(st.textAt(6, 1, 10), call(1));
  EXPECT_EQ(st.textAt(22, 1, 10), call(17)) << "all 17 on the first page";
  st.snapshot("list_latest");
}

// Paging moves the top entry by 16. With 20 entries it goes 1, 17, then 33, which is past the
// count and falls back to 17. Going up gives 1, then -15, which is held at 0, so slot 0 becomes
// visible.
TEST(ListScreens, PagingPastTheEndGoesBackSixteenAndBeforeTheStartStopsAtZero) {
  ConsoleStation st;
  fillPositions(*st.kivo, 20);
  StationLists& l = st.kivo->lists;
  st.keysThenRun("P");
  EXPECT_EQ(l.positionTop, 1);
  st.keysThenRun("{PgDn}");
  EXPECT_EQ(l.positionTop, 17);
  EXPECT_EQ(st.textAt(6, 1, 9), left(call(17), 9));
  EXPECT_EQ(st.textAt(5, 71, 10), "Pg 2 of 2 ");
  st.keysThenRun("{PgDn}");
  EXPECT_EQ(l.positionTop, 17) << "33 is past the count: back by 16";
  st.keysThenRun("{PgUp}{PgUp}");
  EXPECT_EQ(l.positionTop, 0);
  EXPECT_EQ(st.textAt(6, 1, 9), left(st.kivo->lists.pList[0], 9)) << "entry 0 shown at the top";
  // An empty list pages without harm.
  ConsoleStation empty;
  empty.keysThenRun("A{PgDn}{PgUp}{PgUp}{Enter}");
  EXPECT_EQ(empty.kivo->core.screenName, "ALL");
  EXPECT_EQ(empty.kivo->screens.allTop, 0);
}

TEST(ListScreens, HeardLogAfterThirtyHoursShowsTwentyThreeHoursNewestFirst) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  fillLatest(k, 2);
  for (int hour = 1; hour <= 30; ++hour) {
    k.core.dtg = "21" + twoDigits(hour % 24) + "00";
    HourTick(k);
  }
  StationLists& l = k.lists;
  // The column index stops at 23 however many hours pass. After 30 ticks, columns 1 to 23 stand
  // for hours 8 to 30, and the newest is in 23.
  ASSERT_EQ(l.hourColumn, 23);
  l.heard[static_cast<size_t>(l.hourColumn)][1] = 7;
  l.heard[1][2] = 120;  // the oldest shown hour; counts never exceed two digits on screen
  st.keysThenRun("H");
  std::string heading = st.row(4);
  EXPECT_EQ(heading.substr(0, 13), "Time(Hrs)  6 ") << "hour 30 -> 6, newest first";
  // The string counts from 0: ten characters of label, then three per hour. The 23rd hour starts
  // at 10 + 22 * 3 = 76 and is 30 - 22 = 8.
  EXPECT_EQ(heading.substr(10 + 22 * 3, 3), " 8 ") << "23 columns down to hour 8";
  EXPECT_EQ(rtrim(heading).size(), 10u + 23 * 3 - 1);
  std::string row1 = st.row(6);
  EXPECT_EQ(row1.substr(0, 10), call(1));
  // The newest hour comes first, so the 7 stored in column 23 leads the row. An hour with no count
  // prints as a dot.
  EXPECT_EQ(row1.substr(10, 6), " 7  . ");
  st.snapshot("list_heard");
}

// The mark letter takes column 10, the last one of the call field, and the text from column 11 on
// must match the stored entry. Station 2 is only marked and shows "#", and station 3 has no mark
// and shows a blank.
TEST(ListScreens, PositionRowsCarryTheirMarkLetterTrackedWinning) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  fillPositions(k, 3);
  k.lists.markFlags[1] = -1;
  k.core.alarmStation = 1;
  k.lists.trackedIndex = 1;  // marked, alarmed and tracked: T wins
  k.lists.markFlags[2] = -1;
  k.core.alarmStation = 1;
  st.keysThenRun("P");
  EXPECT_EQ(st.textAt(6, 10, 1), "T");
  EXPECT_EQ(st.textAt(7, 10, 1), "#");
  EXPECT_EQ(st.textAt(8, 10, 1), " ");
  EXPECT_EQ(st.textAt(6, 11, 70), mid(k.lists.pList[1], 11, 70));
  st.snapshot("list_positions");
}

// Entries 10, 20, 30 and 40 belong to the hooked station and land on rows 6 to 9. Entry 40 lies
// well beyond one page of the unfiltered list, which proves that the search covers the whole list.
TEST(ListScreens, AllListWithAStationHookedShowsOnlyItsEntriesFromTheWholeList) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  for (int i = 1; i <= 40; ++i)
    k.lists.all[static_cast<size_t>(i)] =
        padTo((i % 10 == 0 ? call(1) : call(2)) + "2112" + twoDigits(i) + " text " + std::to_string(i), 120);
  k.lists.allCount = 40;
  fillPositions(k, 2);
  k.lists.hooked = true;
  k.lists.hookedPosition = 1;
  st.keysThenRun("A");
  EXPECT_EQ(st.textAt(6, 1, 26), left(k.lists.all[10], 26));
  EXPECT_EQ(st.textAt(9, 1, 26), left(k.lists.all[40], 26));
  EXPECT_EQ(rtrim(st.row(10)), "");
}

TEST(ListScreens, LatestFullLengthLinesWithTheGreaterThanKey) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  fillLatest(k, 1);
  // Column 100 of the entry wraps on an 80-column screen to column 20 of the following row, since
  // 100 - 80 = 20.
  setMid(k.lists.latest[1], 100, "TAIL");
  st.keysThenRun(">");
  EXPECT_EQ(st.textAt(7, 20, 4), "TAIL") << "the 120-character entry runs on to the next row";
  st.keysThenRun("L");
  EXPECT_EQ(st.textAt(7, 20, 4), "    ");
}

TEST(HookedCommands, PositionsScreenLettersChangeTheStationAndItsRow) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  fillPositions(k, 3);
  std::string prompt;
  // The prompt is copied during the pause, between Enter and the command letter, because row 25
  // may change once the command has run.
  st.probe.atPause = [&] { prompt = st.row(25); };
  st.press("P{Down}{Enter}");
  st.pause();
  st.press("T");
  st.run();
  EXPECT_EQ(prompt, padTo(" CMDS:  Alarm, Change, Delete, Kill, Move, QuitXmit, Show, Track, Uplink, #Mark", 80));
  EXPECT_EQ(k.lists.trackedIndex, 2);
  EXPECT_EQ(st.textAt(7, 10, 1), "T");
  // No arrow key is needed here: the bar is still on row 7, so the commands keep acting on station
  // 2.
  st.keysThenRun("{Enter}u");
  // The uplink command replaces the "@" that fillPositions put in column 18, both in the stored
  // record and on the screen.
  EXPECT_EQ(mid(k.lists.pList[2], 18, 1), "+");
  EXPECT_EQ(st.textAt(7, 18, 1), "+");
  st.keysThenRun("{Enter}d");
  EXPECT_EQ(k.lists.pCount, 2);
  // Rows are redrawn from the deleted one; the tracked index stays with the
  // row, so the station that moved up shows the "T".
  EXPECT_EQ(st.textAt(7, 1, 10), left(call(3), 9) + "T");
  EXPECT_EQ(rtrim(st.row(8)), "");
  // Below the list nothing is selected.
  st.keysThenRun("{Down}{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(rtrim(st.row(25)), "");
}

TEST(HookedCommands, LatestScreenDeleteAllBeaconsAndCreate) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  fillLatest(k, 3);
  // Two of the three beacons come from station 2, with one from station 3 between them, so the
  // filtered view has to skip an entry and close the gap.
  k.lists.all[1] = padTo(call(2) + "211200 first from two", 120);
  k.lists.all[2] = padTo(call(3) + "211200 from three", 120);
  k.lists.all[3] = padTo(call(2) + "211201 second from two", 120);
  k.lists.allCount = 3;
  st.press("L{Down}{Enter}");
  st.pause();
  std::string prompt;
  st.probe.atPause = [&] { prompt = st.row(25); };
  st.press("A");
  st.run();
  EXPECT_EQ(prompt, padTo("*****|   HOOKED COMMANDS:   Show,  All beacons,  Create posit,  Delete   |*****", 80));
  EXPECT_EQ(st.textAt(3, 30, 20), " ONLY FROM  " + left(call(2), 8));
  // This filtered view starts at row 5, one row higher than the ordinary lists. The widths 31 and
  // 32 are the exact lengths of the two texts without their padding.
  EXPECT_EQ(st.textAt(5, 1, 31), rtrim(k.lists.all[1]));
  EXPECT_EQ(st.textAt(6, 1, 32), rtrim(k.lists.all[3]));
  EXPECT_EQ(rtrim(st.row(7)), "");
  // The bar is still on station 2 at row 7, so that entry is deleted and station 3 moves up into
  // its row.
  st.keysThenRun("L{Enter}d");
  EXPECT_EQ(k.lists.latestCount, 2);
  EXPECT_EQ(st.textAt(7, 1, 10), call(3));
  EXPECT_EQ(k.screens.cursorRow, 6) << "the bar moves up one row";
  int before = k.lists.pCount;
  // With the bar now on row 6, the command acts on station 1. Its new position record is appended
  // at the end of the list, the station becomes hooked and the display switches to the map.
  st.keysThenRun("{Enter}c");
  EXPECT_EQ(k.lists.pCount, before + 1);
  EXPECT_EQ(left(k.lists.pList[static_cast<size_t>(k.lists.pCount)], 9), left(call(1), 9));
  EXPECT_TRUE(k.lists.hooked);
  EXPECT_EQ(k.core.screenName, "MAP");
}

}  // namespace
}  // namespace kivo
