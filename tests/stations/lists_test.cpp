/*
 * Checks the bookkeeping of the station lists against small hand-built records: lookup, adding at
 * a full list, deletion, sorting, hourly columns, operator commands and storing a position. Entry
 * 0 holds the own station, so added stations start at 1 and a count equals the index of the last
 * used entry. Side arrays such as raw headers, heard counts, due times and mark flags share those
 * indexes, and the tests pin which of them move with a record and which stay with the slot.
 * Columns passed to mid and setMid count from 1.
 */
#include "stations/lists.h"
#include "datafiles/beacon_log.h"
#include "stations/position_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

struct Lists : ::testing::Test {
  TestStation st;
  // Refers into st, so st has to be declared, and thereby constructed, before it.
  Kivo& k = *st.kivo;
  std::string tag = "Hrd:";
  Lists() {
    updateClock(k);
    initStationLists(k);
    // Written after initStationLists, so that the prepared own records are what the tests find in
    // entry 0.
    k.lists.pList[0] = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80);
    k.lists.latest[0] = padTo("N0CALL    211200 z211200/KIVO on line.", 120);
  }
  // Ten characters is the width of the callsign field; the stamp follows at column 11, so results
  // compare directly with left(record, 10).
  static std::string call(int i) { return padTo("K" + std::to_string(i), 10); }
};

TEST_F(Lists, LookupComparesNineColumnsAndFindsTheOwnStation) {
  EXPECT_EQ(LookupLatest(k, "N0CALL    "), 0);
  EXPECT_EQ(LookupPosition(k, "N0CALL"), 0);
  EXPECT_EQ(LookupLatest(k, "W1AW      "), -1);
  AddLatestStation(k, "W1AW-10   ", tag);
  EXPECT_EQ(tag, "Add:");
  EXPECT_EQ(LookupLatest(k, "W1AW-10  X"), 1);  // the tenth character is not compared
  // Must not match as a prefix: the seventh character is a blank in the key but '0' in W1AW-10.
  EXPECT_EQ(LookupLatest(k, "W1AW-1    "), -1);
  EXPECT_EQ(rtrim(k.lists.latest[1]), "W1AW-10   211200 NEW");
  std::string dx = "DX";
  // Only the incoming tag "Hrd:" was turned into "Add:"; "DX" comes back unchanged and selects a
  // different text from column 18 on.
  AddLatestStation(k, "JA1ABC    ", dx);
  EXPECT_EQ(dx, "DX");
  EXPECT_EQ(rtrim(mid(k.lists.latest[2], 18)), "DXcluster user");
}

// The lookups compare a full-width record as one word and a byte; records
// of any length must match as the plain blank-padded comparison says.
TEST_F(Lists, LookupMatchesTheBlankPaddedKeyForRecordsOfAnyLength) {
  // The near misses differ from ABCDEFGHI in the first, eighth or ninth character only. Several
  // entries share a nine-column key, such as 3, 4 and 9, or 1 and 7, so the lookups must also
  // agree on the lowest index.
  const std::vector<std::string> records = {
      "",          "AB",        "ABCDEFGH",   "ABCDEFGHI", "ABCDEFGHIJ" + std::string(70, ' '),
      "ABCDEFGHZ", "ABCDEFGXI", "AB       X", "ZBCDEFGHI", "ABCDEFGHI" + std::string(71, ' ')};
  const std::vector<std::string> calls = {"",          "         ", "AB",         "AB       X", "ABCDEFGH",
                                          "ABCDEFGH ", "ABCDEFGHI", "ABCDEFGHIQ", "ABCDEFGHZ",  "ABCDEFGX",
                                          "ZBCDEFGHI", "AC",        "A"};
  // Cuts to nine characters and fills with blanks, so an empty call equals nine blanks and finds
  // the empty record at 0.
  auto key = [](std::string_view s) {
    std::string padded(s.substr(0, std::min<size_t>(s.size(), 9)));
    padded.resize(9, ' ');
    return padded;
  };
  auto plainLookup = [&](std::string_view call) {
    for (size_t i = 0; i < records.size(); ++i)
      if (key(records[i]) == key(call)) return static_cast<int>(i);
    return -1;
  };
  for (size_t i = 0; i < records.size(); ++i) {
    k.lists.latest[i] = records[i];
    k.lists.pList[i] = records[i];
  }
  // The count is the last index, not the number of records: ten records give 9.
  k.lists.latestCount = k.lists.pCount = static_cast<int>(records.size()) - 1;
  for (const std::string& c : calls) {
    SCOPED_TRACE("call \"" + c + "\"");
    EXPECT_EQ(LookupLatest(k, c), plainLookup(c));
    EXPECT_EQ(LookupPosition(k, c), plainLookup(c));
  }
}

// The 60th station finds entries 1 to 59 taken, so K1 leaves and the others move down one. Headers
// and heard counts must shift by the same step: K59's 159 in column 2 goes from index 59 to 58.
TEST_F(Lists, FullLatestListDropsTheOldestWithItsHeaderAndCounts) {
  k.lists.hourColumn = 2;
  for (int i = 1; i <= 59; ++i) {
    int n = AddLatestStation(k, call(i), tag);
    ASSERT_EQ(n, i);
    k.lists.rawHeaders[n] = padTo("K" + std::to_string(i) + ">APRS:", 80);
    k.lists.heard[1][n] = static_cast<int16_t>(i);
    k.lists.heard[2][n] = static_cast<int16_t>(i + 100);
  }
  EXPECT_EQ(AddLatestStation(k, call(60), tag), 59);
  EXPECT_EQ(k.lists.latestCount, 59);
  EXPECT_EQ(LookupLatest(k, call(1)), -1);
  EXPECT_EQ(LookupLatest(k, call(2)), 1);
  EXPECT_EQ(rtrim(k.lists.rawHeaders[1]), "K2>APRS:");
  EXPECT_EQ(k.lists.heard[1][1], 2);
  EXPECT_EQ(k.lists.heard[2][58], 159);
  EXPECT_EQ(left(k.lists.latest[59], 10), call(60));
  EXPECT_EQ(rtrim(k.lists.rawHeaders[59]), "");  // the newcomer has no header yet
  EXPECT_EQ(k.lists.heard[1][59], 0);
}

// The due times travel with the records, so K2's 2 arrives at index 1. A mark belongs to the slot
// here: set on index 5 while K5 is there, it is still on 5 when K6 has moved in.
TEST_F(Lists, FullPositionListDropsTheOldestButMarksStayPut) {
  for (int i = 1; i <= 79; ++i) {
    AddPositionStation(k, call(i), tag);
    k.lists.objectDue[i] = i;
  }
  k.lists.markFlags[5] = -1;
  EXPECT_EQ(AddPositionStation(k, call(80), tag), 79);
  EXPECT_EQ(k.lists.pCount, 79);
  EXPECT_EQ(left(k.lists.pList[1], 10), call(2));
  EXPECT_EQ(k.lists.objectDue[1], 2);
  EXPECT_EQ(k.lists.markFlags[5], -1);
  EXPECT_EQ(k.lists.markFlags[4], 0);
  EXPECT_EQ(k.lists.pList[79], padTo(call(80) + "211200 @******/0000.00N/00000.00W/000/000", 80));
  EXPECT_EQ(k.lists.objectDue[79], 0);
  EXPECT_EQ(k.lists.objectDecay[79], 8);
}

TEST_F(Lists, FullAllListDropsEntryOne) {
  for (int i = 1; i <= 46; ++i) {
    int a = AdvanceAllList(k);
    ASSERT_EQ(a, i);
    k.lists.all[a] = padTo("entry " + std::to_string(i), 120);
  }
  // The returned index is the one to write next. At the limit entry 1 is dropped first, which puts
  // "entry 46" at 45 and frees 46.
  EXPECT_EQ(AdvanceAllList(k), 46);
  EXPECT_EQ(k.lists.allCount, 46);
  EXPECT_EQ(rtrim(k.lists.all[1]), "entry 2");
  EXPECT_EQ(rtrim(k.lists.all[45]), "entry 46");
}

TEST_F(Lists, DeletingMovesLaterEntriesUpAndKeepsTrackAndAlarm) {
  for (int i = 1; i <= 3; ++i) {
    AddPositionStation(k, call(i), tag);
    AddLatestStation(k, call(i), tag);
    k.lists.rawHeaders[i] = padTo(call(i) + ">APRS:", 80);
  }
  k.lists.trackedIndex = 2;
  k.core.alarmStation = 2;
  k.lists.hooked = true;
  DeletePositionEntry(k, 2);
  EXPECT_EQ(k.lists.pCount, 2);
  EXPECT_EQ(left(k.lists.pList[2], 10), call(3));
  // The numbers are left alone rather than the stations: after K2 is deleted, index 2 means K3 for
  // both tracking and alarm, while the hook is released.
  EXPECT_EQ(k.lists.trackedIndex, 2);
  EXPECT_EQ(k.core.alarmStation, 2);
  EXPECT_FALSE(k.lists.hooked);

  DeleteLatestEntry(k, 1);
  EXPECT_EQ(k.lists.latestCount, 2);
  EXPECT_EQ(left(k.lists.latest[1], 10), call(2));
  EXPECT_EQ(left(k.lists.rawHeaders[2], 10), call(3));
  DeleteLatestEntry(k, 0);  // the own beacon record stays
  DeletePositionEntry(k, 0);
  EXPECT_EQ(k.lists.latestCount, 2);
  EXPECT_EQ(k.lists.pCount, 2);
}

TEST_F(Lists, HourTicksKeepTheLast23Hours) {
  // Runs 24 ticks from 12:00 into 23 columns. The first, 13:00, is pushed out, leaving 14 in
  // column 1 and 12 in column 23; row 0 of each column holds the hour.
  for (int hour = 13; hour < 13 + 24; ++hour) {
    st.clock->advance(3600);
    updateClock(k);
    ASSERT_TRUE(hourTickDue(k));
    HourTick(k);
    EXPECT_FALSE(hourTickDue(k));
  }
  EXPECT_EQ(k.lists.hourColumn, 23);
  EXPECT_EQ(k.lists.heard[23][0], 12);  // 12:00 on the next day
  EXPECT_EQ(k.lists.heard[1][0], 14);
}

// Text order gives K2 (011300), K3 (150900), K1 (311200). The tracked index and the mark follow K1
// from 1 to 3, the alarm follows K2, and the own entry takes no part in the sort.
TEST_F(Lists, OrderingSortsByReceiveTimeAsText) {
  const char* stamps[] = {"311200", "011300", "150900"};
  for (int i = 0; i < 3; ++i) {
    AddPositionStation(k, call(i + 1), tag);
    setMid(k.lists.pList[i + 1], 11, stamps[i]);
    AddLatestStation(k, call(i + 1), tag);
    setMid(k.lists.latest[i + 1], 11, stamps[i]);
    k.lists.heard[0][i + 1] = static_cast<int16_t>(i + 1);
  }
  k.lists.markFlags[1] = -1;
  k.lists.trackedIndex = 1;
  k.core.alarmStation = 2;
  OrderLists(k);
  EXPECT_EQ(mid(k.lists.pList[1], 11, 6), "011300");
  EXPECT_EQ(mid(k.lists.pList[3], 11, 6), "311200");
  EXPECT_EQ(left(k.lists.pList[3], 10), call(1));
  EXPECT_EQ(k.lists.trackedIndex, 3);
  EXPECT_EQ(k.lists.markFlags[3], -1);
  EXPECT_EQ(left(k.lists.pList[k.core.alarmStation], 10), call(2));
  EXPECT_EQ(left(k.lists.latest[1], 10), call(2));
  EXPECT_EQ(k.lists.heard[0][1], 2);
  EXPECT_EQ(left(k.lists.pList[0], 6), "N0CALL");
}

// A blank return means the command was used up or a mark was switched off; switching a mark on
// returns its letter. Column 18 holds the state character that K, U and Q rewrite.
TEST_F(Lists, HookedCommandsChangeTheRecordAndTheMarks) {
  AddPositionStation(k, call(1), tag);
  setMid(k.lists.pList[1], 18, "+");
  k.core.now = 500;
  k.lists.objectDecay[1] = 64;
  EXPECT_EQ(positionHookedChange(k, 1, 'K'), ' ');
  EXPECT_EQ(mid(k.lists.pList[1], 18, 1), "_");
  EXPECT_EQ(k.lists.objectDecay[1], 8);
  EXPECT_EQ(k.lists.objectDue[1], 500);
  positionHookedChange(k, 1, 'Q');  // only an uplinked object stops
  EXPECT_EQ(mid(k.lists.pList[1], 18, 1), "_");
  positionHookedChange(k, 1, 'U');
  EXPECT_EQ(mid(k.lists.pList[1], 18, 1), "+");
  positionHookedChange(k, 1, 'Q');
  EXPECT_EQ(mid(k.lists.pList[1], 18, 1), "*");
  EXPECT_EQ(positionHookedChange(k, 1, '#'), '#');
  EXPECT_EQ(positionHookedChange(k, 1, 'A'), 'A');
  EXPECT_EQ(positionHookedChange(k, 1, 'T'), 'T');
  // All three marks are set at this point: T hides A, and A hides '#', so each one shows again as
  // the one above it is removed.
  EXPECT_EQ(positionMarkLetter(k, 1), 'T');
  EXPECT_EQ(positionHookedChange(k, 1, 'T'), ' ');
  EXPECT_EQ(positionMarkLetter(k, 1), 'A');
  k.core.alarmOn = true;
  // The second A takes the mark off and also ends an alarm that is sounding.
  EXPECT_EQ(positionHookedChange(k, 1, 'A'), ' ');
  EXPECT_FALSE(k.core.alarmOn);
  EXPECT_EQ(positionMarkLetter(k, 1), '#');
  positionHookedChange(k, 1, 'D');
  EXPECT_EQ(k.lists.pCount, 0);
}

// The store writes the entry and reports the rest; the track memory and the
// screen are its caller's to change.
TEST_F(Lists, StoringReportsTheMoveAndLeavesTrackMemoryAndScreenAlone) {
  const int p = AddPositionStation(k, call(1), tag);
  const std::string there = padTo(call(1) + "211200 !******/3904.89N/07633.46W-", 80);
  const std::string moved = padTo(call(1) + "211201 !******/3905.89N/07633.46W-moved", 80);
  const std::vector<uint8_t> screen = k.dev.screen.pixels();
  // The cases run in order on the same entry, so each move is measured from the record the one
  // before it stored. The second repeats the first position and therefore makes no track point;
  // the third shifts latitude by one minute.
  struct Case {
    int index;
    std::string record;
    int historyCount;
    int streets;
    StoredPosition want;
  } cases[] = {
      {p, there, 0, 0, {p, 2, true, false, false}},  // from the default position
      {p, there, 0, -1, {p, 0.04, false, false, true}},
      {p, moved, historyWriteCount, 0, {p, 2, true, true, false}},
      {-1, moved, 0, 0, {}},
      {k.lists.pListLast() + 1, moved, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    k.lists.historyCount = c.historyCount;
    k.settings.streetsOutput = c.streets;
    const std::string before = k.lists.pList[p];
    // The record goes in without its trailing blanks and must be stored padded to the full 80
    // characters.
    const StoredPosition s = storePosition(k, c.index, rtrim(c.record));
    EXPECT_EQ(s.index, c.want.index);
    EXPECT_DOUBLE_EQ(s.moved, c.want.moved);
    EXPECT_EQ(s.trackPoint, c.want.trackPoint);
    EXPECT_EQ(s.trackMemoryFull, c.want.trackMemoryFull);
    EXPECT_EQ(s.writeStreets, c.want.writeStreets);
    EXPECT_EQ(k.lists.pList[p], c.index == p ? c.record : before);
    EXPECT_EQ(k.lists.historyCount, c.historyCount);
  }
  // Even with the count at the write threshold, keepTrackPoint only appends the entry; drawing and
  // writing the *.GPS file are left to others.
  k.lists.historyCount = historyWriteCount;
  keepTrackPoint(k, p);
  EXPECT_EQ(k.lists.historyCount, historyWriteCount + 1);
  EXPECT_EQ(k.lists.history[historyWriteCount + 1], k.lists.pList[p]);
  EXPECT_EQ(k.dev.screen.pixels(), screen);
  EXPECT_TRUE(k.dev.files->list("*.GPS").empty());
}

}  // namespace
}  // namespace kivo
