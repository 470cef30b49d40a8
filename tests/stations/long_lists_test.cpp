// The lists at the operator's capacity with the modern formats switch on:
// which station a full list lets go, the callsign index through every kind
// of change, paging thousands of entries, and the map passing over what is
// off it. The sizes with the switch off are the tests of lists_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/station.h"
#include "base/kivo.h"
#include "base/text.h"
#include "datafiles/logs.h"
#include "map/plotting.h"
#include "map/plot_fixture.h"
#include "reception/classifier.h"
#include "screens/list_screens.h"
#include "stations/lists.h"
#include "support/station.h"
#include "base/position_text.h"

namespace kivo {
namespace {

using test::TestStation;

std::string call(int i) { return "KC" + std::to_string(1000 + i); }
std::string name9(const std::string& record) { return left(record, 9); }

// A position report from station i, somewhere near 39 N 96 W.
std::string report(int i) {
  const int lat = 3800 + i % 200, lon = 9500 + (i / 200) % 200;
  return call(i) + ">APRS:!" + std::to_string(lat) + ".00N/0" + std::to_string(lon) + ".00W-test";
}

struct Station : ::testing::Test {
  TestStation st;
  Kivo& k = *st.kivo;
  std::string tag;

  explicit Station(bool modern = true, int capacity = 100) {
    k.settings.modernFormats = modern;
    k.settings.listCapacity = capacity;
    k.settings.tncEnabled = true;
    std::string error;
    if (openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error) != 0) ADD_FAILURE() << error;
    k.tnc.myCall = "N0CALL";
    updateClock(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80);
    k.lists.latest[0] = padTo("N0CALL    211200 z211200/KIVO on line.", 120);
  }
  void hear(int i) {
    st.com1->receive(report(i) + "\r");
    ProcessTncInput(k);
  }
  int latest(int i) { return LookupLatest(k, padTo(call(i), 10)); }
  int position(int i) { return LookupPosition(k, padTo(call(i), 10)); }
};

// A full list lets go of entry 1 with the switch off and of the station
// heard longest ago with it on; with it on the others keep their places,
// and the newcomer's heard counts start at nothing.
TEST(FullLists, WhoLeaves) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "today's sizes" : "the old sizes");
    struct Rig : Station {
      explicit Rig(bool m) : Station(m, 100) {}
      void TestBody() override {}
    } s(modern);
    // The counts stop one short of the capacities.
    const int latestFull = modern ? 99 : 59, positionFull = modern ? 99 : 79;
    const int full = std::max(latestFull, positionFull);
    for (int i = 1; i <= full; ++i) s.hear(i);
    ASSERT_EQ(s.k.lists.latestCount, latestFull);
    ASSERT_EQ(s.k.lists.pCount, positionFull);
    // Heard again from the last to the first, leaving out KC1005: it is
    // then the one heard longest ago, and after it the last one.
    for (int i = full; i >= 1; --i)
      if (i != 5) s.hear(i);
    std::vector<int> latestBefore, positionBefore;
    for (int i = 1; i <= full; ++i) latestBefore.push_back(s.latest(i)), positionBefore.push_back(s.position(i));
    const int at5 = s.latest(5);
    ASSERT_GE(at5, modern ? 1 : -1);
    if (at5 > 0) s.k.lists.heard[0][at5] = 7;
    const std::string latest1 = name9(s.k.lists.latest[1]), latest2 = name9(s.k.lists.latest[2]);
    const std::string position1 = name9(s.k.lists.pList[1]), position2 = name9(s.k.lists.pList[2]);

    s.hear(1000);
    s.hear(1001);
    EXPECT_EQ(s.k.lists.latestCount, latestFull);
    EXPECT_EQ(s.k.lists.pCount, positionFull);
    if (modern) {
      for (int g : {5, full}) {
        EXPECT_EQ(s.latest(g), -1) << call(g);
        EXPECT_EQ(s.position(g), -1) << call(g);
      }
      EXPECT_EQ(s.latest(1000), at5);
      EXPECT_EQ(s.k.lists.heard[0][at5], 1);  // its own packet, not KC1005's seven
      EXPECT_EQ(s.latest(1001), latestBefore[full - 1]);
      for (int i = 1; i < full; ++i)
        if (i != 5) {
          EXPECT_EQ(s.latest(i), latestBefore[i - 1]) << call(i);
          EXPECT_EQ(s.position(i), positionBefore[i - 1]) << call(i);
        }
    } else {
      // Entries 1 and 2 leave, the rest move down, the newest go last.
      for (const std::string& g : {latest1, latest2}) EXPECT_EQ(LookupLatest(s.k, g), -1) << g;
      for (const std::string& g : {position1, position2}) EXPECT_EQ(LookupPosition(s.k, g), -1) << g;
      EXPECT_EQ(s.latest(1001), latestFull);
      EXPECT_EQ(s.position(1001), positionFull);
    }
  }
}

// What the operator holds stays when its station is the one heard longest
// ago: the hooked, tracked and marked stations and the own objects.
TEST_F(Station, AFullListKeepsWhatTheOperatorHolds) {
  for (int i = 1; i <= 99; ++i) hear(i);
  for (int i = 1; i <= 4; ++i) ASSERT_GE(position(i), 1);
  StationLists& l = k.lists;
  l.hooked = true;
  l.hookedPosition = position(1);
  l.trackedIndex = position(2);
  l.markFlags[static_cast<size_t>(position(3))] = -1;
  setMid(l.pList[static_cast<size_t>(position(4))], 18, "+");
  setMid(l.pList[static_cast<size_t>(position(5))], 18, "*");  // a received object goes as any station
  for (int i = 100; i <= 104; ++i) hear(i);
  for (int i = 1; i <= 4; ++i) EXPECT_GE(position(i), 1) << call(i);
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(position(i), -1) << call(i);
  EXPECT_EQ(l.hookedPosition, position(1));
  EXPECT_EQ(l.trackedIndex, position(2));
}

// The index answers as a plain scan of the records would, whatever moved
// them: adds at a full list, deletes, ordering, records written in place,
// a wholesale reload.
TEST(CallsignIndex, AnswersAsAScanThroughEveryChange) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "today's sizes" : "the old sizes");
    struct Rig : Station {
      explicit Rig(bool m) : Station(m, 100) {}
      void TestBody() override {}
    } s(modern);
    Kivo& k = s.k;
    StationLists& l = k.lists;
    auto scan = [](const RecordTable& t, int count, const std::string& c) {
      const std::string key = padTo(c, 9);
      for (int i = 0; i <= count; ++i)
        if (padTo(left(t[static_cast<size_t>(i)], 9), 9) == key) return i;
      return -1;
    };
    std::mt19937 random(34);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step) {
      const int what = pick(100);
      if (what < 70) {
        s.hear(pick(300));
      } else if (what < 78 && l.latestCount > 0) {
        DeleteLatestEntry(k, 1 + pick(l.latestCount));
      } else if (what < 86 && l.pCount > 0) {
        DeletePositionEntry(k, 1 + pick(l.pCount));
      } else if (what < 94 && l.pCount > 1) {
        // Written through the reference, as the editors do.
        l.pList[static_cast<size_t>(1 + pick(l.pCount))] = padTo(call(pick(300)) + " 211200 !", 80);
        std::swap(l.latest[static_cast<size_t>(1 + pick(l.latestCount))], l.latest[1]);
      } else if (what < 95 && l.pCount > 1) {
        // A record taken for writing just before a lookup and written after it.
        std::string& r = l.pList[static_cast<size_t>(1 + pick(l.pCount))];
        s.position(pick(300));
        r = padTo(call(pick(300)) + " 211200 !", 80);
      } else if (what < 97) {
        OrderLists(k);
      } else {
        restartHeardOrder(k);
      }
      if (step % 7 != 0) continue;
      for (int c = 0; c < 300; c += 3) {
        ASSERT_EQ(s.latest(c), scan(l.latest, l.latestCount, call(c))) << "step " << step << " " << call(c);
        ASSERT_EQ(s.position(c), scan(l.pList, l.pCount, call(c))) << "step " << step << " " << call(c);
      }
    }
  }
}

// Thousands of entries page: Ctrl-PgDn to the last page, Ctrl-PgUp back,
// "/" to the page of a callsign, and a plain notice for one not listed.
TEST(LongListScreens, PageAndJumpToACallsign) {
  struct Rig : Station {
    Rig() : Station(true, 5000) {}
    void TestBody() override {}
  } s;
  Kivo& k = s.k;
  for (int i = 1; i <= 4999; ++i) AddLatestStation(k, padTo(call(i), 10), s.tag);
  ShowLatestList(k);
  EXPECT_EQ(left(s.st.row(6), 10), padTo(call(1), 10));
  ASSERT_TRUE(PageList(k, 'V'));  // Ctrl-PgDn
  EXPECT_EQ(trim(s.st.textAt(5, 67, 14)), "Pg 313 of 313");
  EXPECT_NE(s.st.row(6).find(call(4984) + " "), std::string::npos) << s.st.row(6);
  EXPECT_NE(s.st.row(21).find(call(4999) + " "), std::string::npos) << s.st.row(21);
  PageList(k, scan::CtrlPgUp);
  EXPECT_EQ(left(s.st.row(6), 10), padTo(call(1), 10));

  s.st.type("kc3345{Enter}");
  ASSERT_TRUE(JumpToCallsign(k));
  EXPECT_EQ(left(s.st.row(6), 10), padTo(call(2345), 10));
  EXPECT_EQ(k.screens.cursorRow, 6);
  s.st.type("Z");
  listEnter(k);  // the bar is on it: the hooked commands take it
  EXPECT_EQ(k.lists.hookedLatest, 2345);
  s.st.snapshot("long_latest_jump");

  s.st.type("W1AW{Enter}");
  JumpToCallsign(k);
  EXPECT_EQ(rtrim(s.st.row(25)), "W1AW is not on this list");
  EXPECT_EQ(left(s.st.row(6), 10), padTo(call(2345), 10));  // the page stays

  // The heard counts page the same way, each row its station's counts.
  k.lists.hourColumn = 1;
  k.lists.heard[1][0] = 13;
  k.lists.heard[1][4999] = 42;
  ShowHeardLog(k);
  PageList(k, 'V');
  EXPECT_EQ(rtrim(s.st.row(21)), padTo(call(4999), 10) + "42");
  s.st.snapshot("long_heard_last_page");

  k.settings.modernFormats = false;  // the old keys do as they did
  EXPECT_FALSE(JumpToCallsign(k));
}

// With today's sizes a full redraw passes over stations off the map; what
// is drawn is the same picture. A station far down the list is hooked.
TEST(LongListMap, PlotsOnlyWhatIsInView) {
  test::PlotStationFixture f;
  Kivo& k = f.k;
  k.settings.listCapacity = 1000;
  k.settings.modernFormats = true;
  makeListRoom(k, 500, 0);
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  for (int i = 1; i <= 500; ++i) {
    // Every fifth station within a degree of the centre, K495 alone two
    // degrees off, the others 20 to 40 degrees away.
    std::string position = std::to_string(59 + i % 20) + "00.00N/1" + std::to_string(10 + i % 20) + "00.00W";
    if (i % 5 == 0) position = "39" + two(i / 5 % 60) + ".00N/096" + two(i / 300 * 10 + 10) + ".00W";
    if (i == 495) position = "4100.00N/09800.00W";
    f.addStation(test::stationRecord(call(i), "211100", '@', "211100", position, '-'));
  }
  std::vector<uint8_t> pictures[2];
  int plotted[2];
  for (int modern = 0; modern < 2; ++modern) {
    k.settings.modernFormats = modern;
    k.dev.screen.clear();
    PlotAllStations(k);
    plotted[modern] = k.plot.stationsPlotted;
    pictures[modern] = k.dev.screen.pixels();
  }
  EXPECT_EQ(plotted[0], 501);  // the own station too
  EXPECT_EQ(plotted[1], 100);
  EXPECT_TRUE(pictures[0] == pictures[1]);
  EXPECT_GT(std::count_if(pictures[1].begin(), pictures[1].end(), [](uint8_t p) { return p != 0; }), 100 * 4);

  std::string name;
  PositionFromRecord(k.lists.pList[495], name, k.map.cursorLat, k.map.cursorLon);
  HookAtCursor(k);
  EXPECT_TRUE(k.lists.hooked);
  EXPECT_EQ(k.lists.hookedPosition, 495);
}

// After the track memory is written it starts again from every station's
// place, unless the list is so long that no room for moves would be left.
TEST(LongTrackMemory, StartsAgainFromThePlacesOnlyWhenThatLeavesRoom) {
  struct Case {
    bool modern;
    int stations, kept;
  } cases[] = {{false, 79, 79}, {true, 79, 79}, {true, 99, 99}, {true, 100, 0}, {true, 4000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stations) + (c.modern ? " today's" : " old"));
    struct Rig : Station {
      explicit Rig(bool m) : Station(m, 5000) {}
      void TestBody() override {}
    } s(c.modern);
    makeListRoom(s.k, c.stations, 0);
    for (int i = 1; i <= c.stations; ++i)
      s.k.lists.pList[static_cast<size_t>(i)] = padTo(padTo(call(i), 10) + "211200 !", 80);
    s.k.lists.pCount = c.stations;
    s.k.lists.historyCount = 5;
    s.k.settings.logEnabled = true;
    WriteTrackHistory(s.k);
    EXPECT_EQ(s.k.lists.historyCount, c.kept);
    if (c.kept > 0) {
      EXPECT_EQ(left(s.k.lists.history[static_cast<size_t>(c.kept)], 10), padTo(call(c.kept), 10));
    }
  }
}

// Ordering thousands of entries by receive time is one sort; the tracked
// and hooked station, its heard counts and its mark go with it.
TEST_F(Station, OrderingLongListsKeepsWhatGoesWithEachEntry) {
  k.settings.listCapacity = 5000;
  makeListRoom(k, 3000, 3000);
  StationLists& l = k.lists;
  for (int i = 1; i <= 3000; ++i) {
    const std::string stamp = std::to_string(219999 - i);  // the last added is the oldest
    l.latest[static_cast<size_t>(i)] = padTo(padTo(call(i), 10) + stamp + " NEW", 120);
    l.pList[static_cast<size_t>(i)] = padTo(padTo(call(i), 10) + stamp + " !", 80);
    l.heard[0][static_cast<size_t>(i)] = static_cast<int16_t>(i % 100);
  }
  l.latestCount = l.pCount = 3000;
  l.trackedIndex = 2990;
  l.hooked = true;
  l.hookedPosition = 2990;
  l.markFlags[2990] = -1;
  OrderLists(k);
  EXPECT_EQ(latest(3000), 1);
  EXPECT_EQ(position(1), 3000);
  EXPECT_EQ(l.heard[0][1], 0);  // KC4000's count, 3000 % 100
  EXPECT_EQ(l.heard[0][3000], 1);
  EXPECT_EQ(l.trackedIndex, position(2990));
  EXPECT_EQ(l.trackedIndex, 11);
  EXPECT_EQ(l.hookedPosition, 11);  // the hook stays on its station
  EXPECT_EQ(l.markFlags[11], -1);
  EXPECT_EQ(l.markFlags[2990], 0);
}

// With today's sizes the lists are full most of the time: a new object
// takes the room of the stations heard longest ago rather than finding
// "ARRAYS ARE FULL"; marks and the tracked station stay with their stations.
TEST_F(Station, AnObjectMakesRoomInFullLists) {
  for (int i = 1; i <= 99; ++i) hear(i);
  StationLists& l = k.lists;
  ASSERT_EQ(l.pCount, 99);
  ASSERT_EQ(l.latestCount, 99);
  l.markFlags[static_cast<size_t>(position(50))] = -1;
  l.trackedIndex = position(60);
  st.type("HAMFEST{Enter}");
  const NewObject made = AddObject(k, "/3900.00N/07700.00W");
  EXPECT_EQ(made.name, "HAMFEST");
  EXPECT_EQ(made.pIndex, 99);
  EXPECT_EQ(made.latestIndex, 99);
  EXPECT_EQ(position(1), -1);
  EXPECT_EQ(latest(1), -1);
  EXPECT_EQ(left(l.pList[99], 10), "HAMFEST   ");
  EXPECT_EQ(l.markFlags[static_cast<size_t>(position(50))], -1);
  EXPECT_EQ(l.markFlags[static_cast<size_t>(position(51))], 0);
  EXPECT_EQ(l.trackedIndex, position(60));
}

// The quick position reading the map and the hook walk over every station
// with reads every record as the station's own record reading does.
TEST(QuickPosition, ReadsAsPositionFromRecord) {
  const std::string head = "KC1001    211200 @211200/";
  for (const std::string& rest : {std::string("3858.50N/07630.25W-"), std::string("3858.50S/07630.25E-"),
                                  std::string("3858.50n/07630.25e-"), std::string("38 8.50X/0763x.25W-"),
                                  std::string("3858.50N/076"), std::string(""), std::string("9999.99N/99999.99W-")}) {
    SCOPED_TRACE(rest);
    const std::string record = head + rest;
    std::string name;
    double lat = 0, lon = 0, quickLat = -1, quickLon = -1;
    PositionFromRecord(record, name, lat, lon);
    stationLatLon(record, quickLat, quickLon);
    EXPECT_EQ(quickLat, lat);
    EXPECT_EQ(quickLon, lon);
  }
}

// A capacity lowered below what the lists hold cuts them at the next
// station, keeping the first entries as the old rule does.
TEST_F(Station, ALoweredCapacityCutsTheLists) {
  k.settings.listCapacity = 200;
  for (int i = 1; i <= 150; ++i) hear(i);
  ASSERT_EQ(k.lists.latestCount, 150);
  k.settings.listCapacity = 100;
  hear(1000);
  EXPECT_EQ(k.lists.latestCount, 99);
  EXPECT_EQ(k.lists.pCount, 99);
  EXPECT_EQ(latest(1000), 99);
  EXPECT_EQ(latest(2), 1);
}

}  // namespace
}  // namespace kivo
