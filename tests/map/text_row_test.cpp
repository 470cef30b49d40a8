// What is printed on the map's text rows stays on them: a notice that runs
// off row 25 leaves the map where it is, and a track replay draws without
// the housekeeping pass writing over it.
#include <gtest/gtest.h>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "datafiles/beacon_log.h"
#include "datafiles/track_history.h"
#include "map/plotting.h"
#include "map/tracks.h"
#include "plot_fixture.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;
using test::stationRecord;

// The screen's pixels above the last text row.
std::vector<uint8_t> aboveRow25(const Screen& s) {
  const auto& p = s.pixels();
  return {p.begin(), p.begin() + static_cast<std::ptrdiff_t>(24 * s.cellHeight() * 640)};
}

// The two automatic writes that print their notice at the cursor.
struct AutomaticWrite {
  const char* name;
  void (*write)(Kivo&);
  const char* notice;
  const char* folder;
  const char* prefix;
  const char* suffix;
};

void PrintTo(const AutomaticWrite& w, std::ostream* os) { *os << w.name; }

class MapTextRowWrite : public ::testing::TestWithParam<AutomaticWrite> {};

TEST_P(MapTextRowWrite, AnAutomaticWriteAtRow25LeavesTheMapInPlace) {
  const AutomaticWrite& w = GetParam();
  ConsoleStation st;
  Kivo& k = *st.kivo;
  k.lists.pCount = 2;
  k.lists.pList[1] = stationRecord("N3ONE", "211200", '@', "211200", "4010.00N/07510.00W", '-');
  k.lists.pList[2] = stationRecord("N3TWO", "211200", '@', "211200", "3950.00N/07450.00W", '>', "090/030");
  SelectMapForView(k);
  k.lists.allCount = 3;
  for (int i = 1; i <= 3; ++i) k.lists.all[static_cast<size_t>(i)] = padTo("N3ONE     211200 >beacon", 120);
  k.lists.historyCount = 2;
  for (int i = 1; i <= 2; ++i) k.lists.history[static_cast<size_t>(i)] = k.lists.pList[static_cast<size_t>(i)];
  k.settings.logEnabled = true;
  // A receive echo fills row 25 and leaves the cursor after column 80.
  Screen& s = k.dev.screen;
  s.locate(25, 1);
  s.print(std::string(80, '-'), false);
  const std::vector<uint8_t> before = aboveRow25(s);
  std::vector<std::string> rows;
  for (int r = 1; r <= 24; ++r) rows.push_back(st.row(r));
  st.snapshot(std::string("text_row_before_") + w.name);

  w.write(k);
  st.snapshot(std::string("text_row_after_") + w.name);
  EXPECT_TRUE(before == aboveRow25(s)) << "the map moved";
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(st.row(r), rows[static_cast<size_t>(r - 1)]) << "row " << r;
  const std::string notice = w.notice;
  EXPECT_EQ(left(st.row(25), static_cast<int>(notice.size())), notice);
  EXPECT_TRUE(
      st.dir.read(std::string(w.folder) + "/" + k.core.monthNow + "/" + w.prefix + k.core.dtg + w.suffix).size() > 0);

  // The VIEW screen still scrolls its monitor lines.
  st.keysThenRun("V");
  s.locate(25, 1);
  s.print(std::string(80, 'x'), false);
  s.print("next", false);
  EXPECT_EQ(st.row(24), std::string(80, 'x'));
  EXPECT_EQ(rtrim(st.row(25)), "next");
}

INSTANTIATE_TEST_SUITE_P(
    BeaconLogAndTrackHistory, MapTextRowWrite,
    ::testing::Values(AutomaticWrite{"beacon_log", WriteBeaconLog, " | BEACON-LOG=", "LOGS", "BL", ".LOG"},
                      AutomaticWrite{"track_history", WriteTrackHistory, " | TRACK-HISTORY=", "HSTS", "TK", ".HST"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapTextRow, TrackReplayRunsNoHousekeepingPass) {
  test::PlotStationFixture f;
  Kivo& k = f.k;
  for (int i = 1; i <= 20; ++i)
    k.lists.history[static_cast<size_t>(i)] =
        stationRecord("N3MOB", "211100", '/', "211100", "3900.00N/09600.00W", '>', "045/030");
  k.lists.historyCount = 20;
  // Everything is due: a pass would send the beacon and say the TNC is silent.
  k.core.lastHousekeeping = now(k) - 60;
  const double lastPass = k.core.lastHousekeeping;
  k.schedule.nextBeaconTime = 0;
  k.schedule.nextPositionTime = 0;
  f.st.type("{Enter}");
  ReplayTracks(k);
  EXPECT_GT(now(k) - lastPass, 60 + 7.9);  // 20 entries at 0.4 s
  EXPECT_EQ(k.core.lastHousekeeping, lastPass);
  EXPECT_EQ(k.schedule.nextBeaconTime, 0);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(f.st.row(r).find("TNC not respondng"), std::string::npos) << r;
    EXPECT_EQ(f.st.row(r).find("Sending to TNC"), std::string::npos) << r;
  }
  EXPECT_EQ(f.st.com1->written, "");
}

}  // namespace
}  // namespace kivo
