// Dead reckoning on the virtual clock, the hook marker, and track replay.
#include <gtest/gtest.h>

#include <cmath>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "map/dead_reckoning.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "map/station_fields.h"
#include "map/tracks.h"
#include "map_fixture.h"
#include "plot_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::PlotStationFixture;
using test::stationRecord;

constexpr const char* here = "3900.00N/09600.00W";

int pixelAt(const Kivo& k, double x, double y) {
  return k.dev.screen.point(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)));
}

// Whether a pixel of the colour lies within one pixel of (x, y).
bool colourNear(const Kivo& k, double x, double y, int colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (pixelAt(k, x + dx, y + dy) == colour) return true;
  return false;
}

// Pixels east of the centre for a move of `miles` due east.
double eastPixels(const Kivo& k, double miles) { return ScreenX(k, 96 - miles / (k.map.cosLat * 60)) - 320; }

TEST(DeadReckoning, Offset) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.map.cosLat = 0.5;
  LatLonOffset d = DeadReckonOffset(k, 90, 30);
  EXPECT_NEAR(d.dLat, 0, 1e-3);
  EXPECT_NEAR(d.dLon, 1.0, 1e-3);  // 30 miles at cosLat 0.5
  d = DeadReckonOffset(k, 180, 60);
  EXPECT_NEAR(d.dLat, -1, 1e-3);
  k.map.range = 4;
  d = DeadReckonOffset(k, 360, 100);  // cut to 4 x range
  EXPECT_NEAR(d.dLat, 16.0 / 60, 1e-3);
  k.map.cosLat = 0;  // a view at the pole gives no move rather than infinity
  d = DeadReckonOffset(k, 90, 10);
  EXPECT_TRUE(std::isfinite(d.dLon));
}

TEST(DeadReckoning, MobileMovesWithTheClock) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.map.showCalls = false;
  // Reported at 11:30, 40 knots, due east; now is 12:00.
  f.addStation(stationRecord("N3MOB", "211130", '/', "211130", here, '>', "090/040"));
  LoadStationFields(k, 1);
  PlotStation(k, 1);
  EXPECT_NEAR(k.plot.symbolX - 320, eastPixels(k, 20), 0.01);
  EXPECT_NEAR(k.plot.symbolY, 175, 0.01);
  EXPECT_EQ(pixelAt(k, k.plot.symbolX - 5, k.plot.symbolY + 6), 11);  // a wheel, light cyan
  EXPECT_EQ(pixelAt(k, 320 - 3, 175), 15);                            // white circle at the report
  EXPECT_EQ(pixelAt(k, 320 + eastPixels(k, 6), 175), 7);              // grey line between
  EXPECT_EQ(k.lists.pList[1], stationRecord("N3MOB", "211130", '/', "211130", here, '>', "090/040"));

  // Half an hour later it is 40 miles on.
  f.st.clock->advance(1800);
  updateClock(k);
  k.dev.screen.clear();
  PlotStation(k, 1);
  EXPECT_NEAR(k.plot.symbolX - 320, eastPixels(k, 40), 0.01);

  // Dead reckoning off: at the report, in its own colour.
  k.settings.drEnabled = false;
  k.dev.screen.clear();
  PlotStation(k, 1);
  EXPECT_NEAR(k.plot.symbolX, 320, 1e-9);
  EXPECT_EQ(pixelAt(k, 320, 175), 15);
}

TEST(DeadReckoning, Cases) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.map.showCalls = false;
  struct Case {
    const char* reportTime;
    char symbol;
    const char* courseSpeed;
    double range;
    double miles;  // expected move east
  } cases[] = {
      {"211130", '_', "090/040", 256, 0},   // a weather station is never moved
      {"211130", '>', "000/040", 256, 0},   // course 0
      {"211130", '>', "090/000", 256, 0},   // speed 0
      {"210930", '>', "090/040", 4, 16},    // 100 miles cut to 4 x range
      {"181200", '>', "090/001", 256, 48},  // three days old: 48 hours
      {"211130", '>', "090/%%%", 256, 0},   // unknown speed
  };
  for (const auto& c : cases) {
    test::setView(k, 39, 96, c.range);
    k.dev.screen.clear();
    PlotStation(
        k, stationFieldsOf(k, stationRecord("N3MOB", "211150", '/', c.reportTime, here, c.symbol, c.courseSpeed)), 15);
    EXPECT_NEAR(k.plot.symbolX - 320, eastPixels(k, c.miles), 0.01) << c.reportTime << " " << c.courseSpeed;
  }
}

TEST(HookMarker, CircleMovesWithTheStationAndPanelIsDrawn) {
  PlotStationFixture f;
  Kivo& k = f.k;
  f.addStation(stationRecord("N3ONE", "211100", '@', "211100", "3930.00N/09600.00W", '>', "000/000", "first"));
  f.addStation(stationRecord("N3TWO", "211100", '@', "211100", "0000.00N/00000.00W", '>'));
  k.lists.latestCount = 1;
  k.lists.latest[1] = padTo("N3ONE     211100 hello there", 120);
  k.lists.hooked = true;
  k.lists.hookedPosition = 1;
  DrawHookMarker(k, 14);
  const double y1 = ScreenY(k, 39.5);
  EXPECT_NEAR(k.map.cursorY, y1, 1e-9);
  EXPECT_EQ(pixelAt(k, 320 + 20, y1), 14);
  EXPECT_EQ(f.st.textAt(22, 1, 16), "Hooked N3ONE    ");
  EXPECT_EQ(f.st.textAt(23, 1, 10), "Pos:@21110");
  EXPECT_EQ(f.st.textAt(24, 1, 15), "Bcn:hello there");
  EXPECT_EQ(f.st.textAt(25, 1, 20), "*|  Move cursor then");
  EXPECT_EQ(k.dev.screen.point(0, 24 * 14 + 5), 14);

  // A station without a position: the cursor stays at the centre, the old
  // marker is erased.
  k.lists.hooked = false;
  k.lists.hookedPosition = 2;
  DrawHookMarker(k, 10);
  EXPECT_EQ(pixelAt(k, 320 + 20, y1), 0);
  EXPECT_EQ(pixelAt(k, 320 + 20, 175), 10);
  EXPECT_EQ(f.st.textAt(22, 1, 16), "Cursr@ N3TWO    ");
  EXPECT_EQ(f.st.textAt(24, 1, 4), "    ");
  EXPECT_EQ(k.dev.screen.point(0, 22 * 14 + 5), 10);
}

// A replay of the track memory with the given keys; returns the station
// seconds it took.
struct ReplayFixture : PlotStationFixture {
  ReplayFixture() {
    const char* positions[] = {"3900.00N/09600.00W", "3910.00N/09550.00W", "3920.00N/09540.00W", "3930.00N/09530.00W"};
    const char* calls[] = {"N3MOB", "W1XYZ", "N3MOB", "N3MOB-2"};
    for (int i = 0; i < 4; ++i)
      k.lists.history[static_cast<size_t>(i + 1)] =
          stationRecord(calls[i], "211100", '/', "211100", positions[i], '>', "045/030");
    k.lists.historyCount = 4;
  }
  double replay(const std::string& keys) {
    st.type(keys);
    const double start = now(k);
    k.core.lastHousekeeping = start;  // no housekeeping pass inside the measured time
    ReplayTracks(k);
    return now(k) - start;
  }
};

TEST(Replay, MemoryOldestFirstWithFilterAndDelays) {
  ReplayFixture f;
  Kivo& k = f.k;
  EXPECT_NEAR(f.replay("{Enter}"), 4 * 0.4, 1e-3);
  EXPECT_EQ(rtrim(f.st.row(25)), rtrim(k.lists.history[4]));  // the newest last
  EXPECT_EQ(f.st.row(24), std::string(80, ' '));
  EXPECT_EQ(k.dev.screen.point(0, 23 * 14 + 5), 0);  // its box erased
  EXPECT_TRUE(k.settings.drEnabled);                 // the operator's switch untouched
  EXPECT_FALSE(k.plot.deadReckoningHeld);            // and dead reckoning back
  EXPECT_EQ(k.map.cursorLat, k.map.centerLat);

  // "n3" matches N3MOB twice and N3MOB-2.
  EXPECT_NEAR(f.replay("n3{Enter}"), 3 * 0.4, 1e-3);
  EXPECT_EQ(rtrim(f.st.row(25)), rtrim(k.lists.history[4]));
  EXPECT_NEAR(f.replay("W1{Enter}"), 0.4, 1e-3);
  EXPECT_EQ(rtrim(f.st.row(25)), rtrim(k.lists.history[2]));
}

TEST(Replay, Keys) {
  ReplayFixture f;
  Kivo& k = f.k;
  // Q stops at once, at the first (oldest) entry.
  EXPECT_NEAR(f.replay("{Enter}Q"), 0, 1e-9);
  EXPECT_EQ(rtrim(f.st.row(25)), rtrim(k.lists.history[1]));
  // P repeats the current entry until P or space comes.
  EXPECT_NEAR(f.replay("{Enter}PP"), 5 * 0.4, 1e-3);
  EXPECT_NEAR(f.replay("{Enter}P "), 5 * 0.4, 1e-3);
  // F: 0.1 s from the next wait on; S back to 0.4.
  EXPECT_NEAR(f.replay("{Enter}F"), 4 * 0.1, 1e-3);
  EXPECT_NEAR(f.replay("{Enter}FS"), 0.1 + 3 * 0.4, 1e-3);
  // C toggles the calls.
  EXPECT_TRUE(k.map.showCalls);
  f.replay("{Enter}C");
  EXPECT_FALSE(k.map.showCalls);
  // The replay banner is drawn while it runs and the pause notice when paused.
  f.replay("{Enter}PQ");
  EXPECT_EQ(f.st.textAt(1, 51, 29), " PAUSE!  Hit (P) to continue ");
}

TEST(Replay, EmptyMemoryEndsAtOnce) {
  PlotStationFixture f;
  f.st.type("{Enter}");
  const double start = now(f.k);
  ReplayTracks(f.k);
  EXPECT_NEAR(now(f.k) - start, 0, 1e-9);
  EXPECT_FALSE(f.k.plot.replayRunning);
}

TEST(Replay, EntriesAreDrawnInLightCyanWithTheOldVectorErased) {
  ReplayFixture f;
  Kivo& k = f.k;
  k.map.showCalls = false;
  test::setView(k, 39, 96, 64);
  f.replay("W1{Enter}");
  const double x = ScreenX(k, 95 + 50.0 / 60), y = ScreenY(k, 39 + 10.0 / 60);
  EXPECT_EQ(pixelAt(k, x - 5, y + 6), 11);  // a wheel
  // Two entries: the first one's course vector is gone, its symbol stays.
  k.dev.screen.clear();
  f.replay("N3MOB{Enter}");
  const double x1 = ScreenX(k, 96), y1 = ScreenY(k, 39);
  EXPECT_EQ(pixelAt(k, x1 - 5, y1 + 6), 11);
  const double len = 9 * std::log(32.0);
  EXPECT_FALSE(
      colourNear(k, x1 + 0.8 * len * std::cos(45 / 57.3) / k.map.cosLat, y1 - 0.8 * len * std::sin(45 / 57.3), 15));
  // "N3MOB" matches N3MOB-2 as well: its entry is the last one.
  const double x3 = ScreenX(k, 95 + 30.0 / 60), y3 = ScreenY(k, 39 + 30.0 / 60);
  EXPECT_TRUE(
      colourNear(k, x3 + 0.8 * len * std::cos(45 / 57.3) / k.map.cosLat, y3 - 0.8 * len * std::sin(45 / 57.3), 15));
}

TEST(Replay, FromAFileToItsEnd) {
  PlotStationFixture f;
  Kivo& k = f.k;
  f.st.dir.write("HSTS/TRIP.HST",
                 stationRecord("N3MOB", "211100", '/', "211100", here, '>', "045/030") + "\r\n" +
                     "N3SHORT   211100 /211100/3910.00N/09550.00W>\r\n" +  // shorter than a record
                     "\x01\xff garbage line \x7f\r\n" + "\r\n" +
                     rtrim(stationRecord("N3LAST", "211100", '/', "211100", "3920.00N/09540.00W", 'k')) + "\r\n");
  TextReader file;
  ASSERT_EQ(k.dev.files->openRead("HSTS\\TRIP.HST", file), 0);
  f.st.type("{Enter}");
  const double start = now(k);
  replayTrackFile(k, std::move(file));
  EXPECT_NEAR(now(k) - start, 5 * 0.15, 1e-3);
  EXPECT_EQ(rtrim(f.st.row(25)), rtrim(stationRecord("N3LAST", "211100", '/', "211100", "3920.00N/09540.00W", 'k')));
  EXPECT_EQ(k.plot.replaySource, ReplaySource::Memory);  // OPERATIONS R replays the memory again
  EXPECT_FALSE(k.plot.replayFile.isOpen());
  EXPECT_EQ(pixelAt(k, ScreenX(k, 95 + 50.0 / 60), ScreenY(k, 39 + 10.0 / 60)), 11);  // the short line plotted
}

}  // namespace
}  // namespace kivo
