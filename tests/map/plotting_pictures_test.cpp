// Pictures of the plotted map, the symbol chart, the title screen and a
// replay, written to the test output folder for looking at; each also
// checks the few things a picture must show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "map/map_list.h"
#include "map/plotting.h"
#include "map_fixture.h"
#include "plot_fixture.h"
#include "support/station.h"
#include "base/position_text.h"

namespace kivo {
namespace {

using test::countColour;
using test::PlotStationFixture;
using test::stationRecord;

// Stations around 39 N 96 W, one for each symbol code first..last (eight a
// row), some moving, some objects, some heard long ago.
void fillStations(PlotStationFixture& f, int first, int last) {
  Kivo& k = f.k;
  // Slot 0 holds the own station; addStation raises pCount before storing, so the others fill
  // slots 1 and up.
  k.lists.pList[0] = stationRecord("MYCALL", "211150", '@', "211150", "3900.00N/09600.00W", '-');
  int n = 0;
  for (int c = first; c <= last && k.lists.pCount < 78; ++c, ++n) {
    // Eight stations to a row: n / 8 is an integer division giving the row, n % 8 the column. West
    // longitude is positive, so subtracting steps east: n = 9 lands at 39.85 N, 97.85 W.
    const double lat = 40.3 - (n / 8) * 0.45, lon = 98.6 - (n % 8) * 0.75;
    const LatLonText t = FormatLatLon(lat, lon);
    std::string cs = "000/000";
    if (c == '>' || c == 'k' || c == 'v' || c == 'U') cs = "045/030";  // moving: dead-reckoned
    if (c == 'Y' || c == 's' || c == 'X') cs = "270/008";
    // The type follows from the code: '$' is 36, divisible by 4, so it becomes an object, while
    // '>' is 62, remainder 2, an "@" report.
    const char type = c % 4 == 0 ? '*' : c % 4 == 1 ? '/' : '@';
    // Codes divisible by 9 were received at 09:00, three hours before the fixture's noon, which is
    // past the two-hour limit for grey. The backslash symbol also carries a DF bearing of 120 and
    // quality 806.
    f.addStation(stationRecord("S" + std::string(1, static_cast<char>(c)), c % 9 == 0 ? "210900" : "211140", type,
                               "211130", t.lat + "/" + t.lon, static_cast<char>(c), cs, c == '\\' ? "/120/806" : ""));
  }
}

bool haveShippedMaps(std::filesystem::path& data) {
  const char* src = std::getenv("KIVO_SOURCE_DIR");
  data = std::filesystem::path(src ? src : ".") / "data";
  return std::filesystem::exists(data / "MAPLIST.kvo");
}

TEST(Pictures, MapWithEverySymbol) {
  // Two pictures of 47 codes each cover 33 to 126 and stay below the limit of 78 stations.
  for (auto [first, last] : {std::pair{33, 79}, std::pair{80, 126}}) {
    PlotStationFixture f;
    Kivo& k = f.k;
    std::filesystem::path data;
    if (haveShippedMaps(data)) {
      k.dev.files = std::make_unique<Files>(data);  // read only: maps are loaded, never written
    } else {
      f.st.dir.write("MAPLIST.kvo", test::mapListText(39, 96, 256, {"USA.MAP,39,96,1700"}));
      f.st.dir.write("MAPS/USA.MAP", test::mapFileText(39, 96, 600, {{6, 100, 100, 400, 300}}));
    }
    LoadMapList(k);
    fillStations(f, first, last);
    // Reading the list sets the centre and range from its header, so this view must be set after
    // LoadMapList.
    k.map.centerLat = 39.3, k.map.centerLon = 96, k.map.range = 128;
    SelectMapForView(k);
    f.st.snapshot("plot_map_symbols_" + std::to_string(first));
    EXPECT_GT(countColour(k.dev.screen, 11), 30);  // dead-reckoned mobiles
    EXPECT_GT(countColour(k.dev.screen, 13), 30);  // objects
    EXPECT_NE(f.st.row(25).find("Track Memory is"), std::string::npos);
  }
}

TEST(Pictures, SymbolChartAndTitle) {
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200}) {
    PlotStationFixture f;
    Kivo& k = f.k;
    k.dev.screen.setMode(mode);
    const bool cga = mode == ScreenMode::Cga640x200;
    // 200 rows in place of 350 give the scale 4/7, which moves the centre row from 175 to 100.
    if (cga) k.core.verticalScale = 4.0 / 7, k.core.verticalCenter = 100;
    DrawSymbolChart(k);
    f.st.snapshot(cga ? "plot_chart_640x200" : "plot_chart_640x350");
    EXPECT_GT(countColour(k.dev.screen, 14), 2000);
    DrawTitleScreen(k);
    f.st.snapshot(cga ? "plot_title_640x200" : "plot_title_640x350");
    EXPECT_GT(countColour(k.dev.screen, 11), 1000);
  }
}

TEST(Pictures, Replay) {
  PlotStationFixture f;
  Kivo& k = f.k;
  for (int i = 1; i <= 12; ++i) {
    // The points run north-east, from 38.83 N 96.34 W to 39.16 N 95.68 W. Each third record
    // belongs to W1XYZ, so two tracks interleave.
    const LatLonText t = FormatLatLon(38.8 + i * 0.03, 96.4 - i * 0.06);
    k.lists.history[static_cast<size_t>(i)] = stationRecord(i % 3 ? "N3MOB-9" : "W1XYZ", "211100", '/', "211100",
                                                            t.lat + "/" + t.lon, i % 3 ? '>' : 'k', "060/030");
  }
  k.lists.historyCount = 12;
  test::setView(k, 39, 96, 32);
  // Keys are queued before the call that reads them, one batch for each replay.
  f.st.type("{Enter}");
  ReplayTracks(k);
  f.st.type("{Enter}PQ");
  ReplayTracks(k);
  f.st.snapshot("plot_replay");
  EXPECT_GT(countColour(k.dev.screen, 11), 100);
}

}  // namespace
}  // namespace kivo
