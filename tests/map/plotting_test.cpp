// Station colours and ages, the plot of one station, labels, the shape
// strings and symbols, the symbol menus and banner.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "map/dead_reckoning.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "map/station_fields.h"
#include "map/symbols.h"
#include "map_fixture.h"
#include "plot_fixture.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::countColour;
using test::PlotStationFixture;
using test::stationRecord;

constexpr const char* here = "3900.00N/09600.00W";

TEST(StationColour, RulesInOrder) {
  PlotStationFixture f;
  // Now is 211200. "211100" was an hour ago, "210930" two and a half.
  struct Case {
    char type;
    const char* received;
    char symbol;
    const char* courseSpeed;
    int afterCutover;
    int colour;
    char drawn;
  } cases[] = {
      {'x', "211100", '>', "000/000", 0, 12, '>'},  // no rule: light red
      {'@', "211100", '>', "000/000", 0, 15, '>'},
      {'!', "211100", '>', "000/000", 0, 15, '>'},
      {'z', "211100", '>', "000/000", 0, 15, '>'},
      {'*', "211100", '>', "000/000", 0, 13, '>'},
      {'[', "211100", 'q', "000/000", 0, 15, 'q'},
      {'[', "211100", 'q', "000/000", 1, 7, 'q'},
      {'/', "211100", '>', "000/000", 1, 7, '>'},
      {'_', "211100", '>', "000/000", 0, 6, '>'},
      {'*', "211100", '_', "000/000", 0, 9, '_'},   // weather beats object
      {'-', "211100", '>', "000/000", 0, 12, ' '},  // killed: no symbol
      {'_', "211100", '_', "wide/00", 0, 10, '_'},  // WIDE in any case
      {'@', "210930", '_', "000/000", 0, 8, '_'},   // 2.5 hours: grey even for weather
      {'@', "210930", '>', "WIDE/00", 0, 8, '>'},
      {'+', "210930", '/', "000/000", 0, 14, '/'},  // own uplink: yellow at any age
      {'+', "011200", '/', "000/000", 0, 14, '/'},
  };
  for (const auto& c : cases) {
    f.k.tnc.afterCutover = c.afterCutover;
    const std::string r = stationRecord("N3ABC", c.received, c.type, "211130", here, c.symbol, c.courseSpeed);
    const ColourAndAge got = StationColour(f.k, r);
    EXPECT_EQ(got.colour, c.colour) << c.type << " " << c.received << " " << c.symbol << " " << c.courseSpeed;
    EXPECT_EQ(got.symbol, c.drawn) << c.type;
    EXPECT_NEAR(got.age, 0.5, 1e-6);
  }
}

TEST(StationColour, AgeHours) {
  PlotStationFixture f;
  struct Case {
    const char* dtg;
    double utcOffset;
    const char* field;
    double age;
  } cases[] = {
      {"211200", 0, "/211130", 0.5},  {"010005", 0, "/312355", 10.0 / 60},  // across the month end: +744
      {"211200", 0, "/211203", 0.05},                                       // a little ahead: taken as behind
      {"211200", 0, "/211300", 48},                                         // an hour ahead: last month, clamped
      {"211200", 0, "/181200", 48},                                         // three days: at most 48
      {"211200", -5, "z211700", 0},                                         // UTC 17:00 is local 12:00
      {"211200", -5, "Z211630", 0.5}, {"211200", -5, "@211130", 0.5},       // local stamps get no offset
      {"211200", 3, "z210800", 1},    {"211200", 0, "/******", 48},         // no digits: month start, clamped
      {"211200", 0, "@ab*cd!", 48},   {"011200", 0, "/991200", 0},          // day 99 cannot be last month either
      {"211200", 0, "", 48},
  };
  for (const auto& c : cases) {
    f.k.core.dtg = c.dtg;
    f.k.settings.utcOffset = c.utcOffset;
    EXPECT_NEAR(AgeHours(f.k, c.field), c.age, 1e-4) << c.dtg << " " << c.field << " " << c.utcOffset;
  }
}

TEST(StationColour, ReportWithoutTimeIsAsOldAsItsReceipt) {
  PlotStationFixture f;
  const std::string r = stationRecord("N3ABC", "211130", '!', "******", here, '>', "090/040");
  EXPECT_NEAR(StationColour(f.k, r).age, 0.5, 1e-6);
}

TEST(StationFields, RecordMotionAndDfTexts) {
  struct Case {
    const char* courseSpeed;
    const char* comment;
    double course, speed;
  } cases[] = {
      {"090/025", "", 90, 25}, {"%%%/025", "", 0, 25},
      {"090/%%5", "", 90, 0},  {"090-025", "", 0, 0},  // no "/" in column 48
      {"abc/-5x", "", 0, -5},  {"12 /3 4", "", 12, 3},
  };
  for (const auto& c : cases) {
    const Motion m = RecordMotion(stationRecord("N3ABC", "211100", '@', "211100", here, '>', c.courseSpeed));
    EXPECT_EQ(m.course, c.course) << c.courseSpeed;
    EXPECT_EQ(m.speed, c.speed) << c.courseSpeed;
  }
  const Motion df = RecordMotion(stationRecord("N3ABC", "211100", '@', "211100", here, '\\', "000/000", "/123/805"));
  EXPECT_EQ(df.dfBearing, "123");
  EXPECT_EQ(df.dfQuality, "805");
}

TEST(StationFields, LoadStationFields) {
  PlotStationFixture f;
  f.addStation(stationRecord("N3ABC-9", "211100", '/', "211130", "3930.00N/09700.00W", '>', "090/040", "on the road"));
  LoadStationFields(f.k, 1);
  const StationFields& s = f.k.plot.fields;
  EXPECT_EQ(s.index, 1);
  EXPECT_EQ(s.call, "N3ABC-9");
  EXPECT_EQ(s.colour, 15);
  EXPECT_NEAR(s.age, 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(s.lat, 39.5);
  EXPECT_DOUBLE_EQ(s.lon, 97);
  EXPECT_EQ(s.course, 90);
  EXPECT_EQ(s.speed, 40);
  EXPECT_EQ(s.symbol, '>');
  EXPECT_EQ(rtrim(s.comment), "on the road");
}

// Pixel of the symbol point of a plot.
int pixelAt(const Kivo& k, double x, double y) {
  return k.dev.screen.point(static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y)));
}

TEST(PlotStation, ZeroPositionAndShowRules) {
  PlotStationFixture f;
  Kivo& k = f.k;
  EXPECT_FALSE(
      PlotStation(k, stationFieldsOf(k, stationRecord("N0", "211100", '@', "211100", "0000.00N/00000.00E", '>')), 15)
          .drawn);
  EXPECT_EQ(countColour(k.dev.screen, 0), 640 * 350);

  const StationFields car = stationFieldsOf(k, stationRecord("CAR", "211100", '@', "211100", here, '>'));
  const StationFields house = stationFieldsOf(k, stationRecord("HOUSE", "211100", '@', "211100", here, '-'));
  const StationFields old = stationFieldsOf(k, stationRecord("OLD", "210800", '@', "210800", here, '-'));
  StationFields marked = house;
  marked.index = 5;
  k.lists.markFlags[5] = -1;
  k.settings.drEnabled = false;
  struct Case {
    bool all;
    const char* selected;
    const char* key;
    const StationFields* station;
    bool shown;
  } cases[] = {
      {true, "", "", &house, true},    {false, ">", "", &car, true},
      {false, ">", "", &house, false}, {false, ">", "*", &house, true},  // "*" shows every station
      {false, "L", "", &house, true},  {false, "L", "", &old, false},    // grey: not heard for 2 hours
      {false, "", "#", &house, false},                                   // "#": only the marked ones
      {false, "", "#", &marked, true},
  };
  for (const auto& c : cases) {
    k.map.showAllSymbols = c.all;
    k.map.selectedSymbol = c.selected;
    k.core.keyText = c.key;
    EXPECT_EQ(PlotStation(k, *c.station, c.station->colour).drawn, c.shown)
        << c.station->call << " selected " << c.selected << " key " << c.key;
  }
}

TEST(PlotStation, CourseVectorLengthAndAngle) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.settings.drEnabled = false;
  struct Case {
    const char* courseSpeed;
    double dx, dy;  // end of the vector from the symbol, at cosLat 1
  } cases[] = {
      {"000/050", 0, 0},  // course 0: no vector at any speed
      {"090/000", 9 * std::log(2.0), 0},
      {"090/010", 9 * std::log(12.0), 0},  // 22.4 pixels eastward
      {"180/010", 0, 9 * std::log(12.0)},
      {"270/010", -9 * std::log(12.0), 0},
      {"045/000", 9 * std::log(2.0) * std::cos(45 / 57.3), -9 * std::log(2.0) * std::sin(45 / 57.3)},
      {"090/-05", 0, 0},  // negative speed: no vector
  };
  for (double cosLat : {1.0, 0.5}) {
    k.map.cosLat = cosLat;
    for (const auto& c : cases) {
      const PlotResult r = PlotStation(
          k, stationFieldsOf(k, stationRecord("N3ABC", "211100", '@', "211100", here, '>', c.courseSpeed)), 15);
      ASSERT_TRUE(r.drawn);
      EXPECT_NEAR(r.endX - r.x, c.dx / cosLat, 0.01) << c.courseSpeed << " cosLat " << cosLat;
      EXPECT_NEAR(r.endY - r.y, c.dy, 0.05) << c.courseSpeed;
    }
  }
  // The vector is a white line; with headings off there is none.
  k.dev.screen.clear();
  k.map.cosLat = 1;
  PlotResult r =
      PlotStation(k, stationFieldsOf(k, stationRecord("N3ABC", "211100", '/', "211100", here, 'o', "090/010")), 12);
  EXPECT_EQ(pixelAt(k, r.x + 15, r.y), 15);
  k.dev.screen.clear();
  k.map.showHeading = false;
  r = PlotStation(k, stationFieldsOf(k, stationRecord("N3ABC", "211100", '/', "211100", here, 'o', "090/010")), 12);
  EXPECT_EQ(r.endX, r.x);
  EXPECT_EQ(pixelAt(k, r.x + 15, r.y), 0);
}

// Yellow pixels on the row of a DF station eastward, over 160 pixels.
int dfLinePixels(Kivo& k, const std::string& bearingQuality) {
  k.dev.screen.clear();
  const PlotResult r = PlotStation(
      k, stationFieldsOf(k, stationRecord("DF1", "211100", '@', "211100", here, '\\', "000/000", bearingQuality)), 12);
  int n = 0;
  for (int x = 10; x < 170; ++x) n += pixelAt(k, r.x + x, r.y) == 14;
  return n;
}

TEST(PlotStation, DfBearingLinePattern) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.settings.drEnabled = false;
  k.map.showCalls = false;
  EXPECT_EQ(dfLinePixels(k, "/090/810"), 160);  // q 10: solid
  EXPECT_EQ(dfLinePixels(k, "/090/008"), 160);
  EXPECT_EQ(dfLinePixels(k, "/090/805"), 100);  // q 5: 1023, ten of sixteen
  EXPECT_EQ(dfLinePixels(k, "/090/001"), 20);   // q 1: 3, two of sixteen
  EXPECT_EQ(dfLinePixels(k, "/090/100"), 0);    // q 0: pattern 0
  EXPECT_EQ(dfLinePixels(k, "/090/000"), 0);    // quality below 1: no line
  EXPECT_EQ(dfLinePixels(k, "/000/810"), 0);    // no bearing
  EXPECT_EQ(dfLinePixels(k, "/x9z/8q0"), 0);    // garbage
  k.map.showHeading = false;
  EXPECT_EQ(dfLinePixels(k, "/090/810"), 0);
}

TEST(PlotStation, LabelRangeRules) {
  PlotStationFixture f;
  Kivo& k = f.k;
  struct Case {
    char symbol;
    double range;
    const char* key;
    double age, x, y;
    bool written;
  } cases[] = {
      {'?', 4, "", 0, 100, 100, false},    {'?', 8, "", 0, 100, 100, true},     {'q', 64, "", 0, 100, 100, false},
      {'q', 128, "", 0, 100, 100, true},   {'c', 512, "", 0, 100, 100, false},  {'c', 1024, "", 0, 100, 100, true},
      {' ', 256, "", 0, 100, 100, false},  {'>', 256, "J", 3, 100, 100, false}, {'>', 256, "J", 1, 100, 100, true},
      {'>', 256, "*", 0, 100, 100, false}, {'>', 256, "", 9, 100, 100, true},   {'>', 256, "", 0, 8, 100, false},
      {'>', 256, "", 0, 9, 100, true},     {'>', 256, "", 0, 616, 100, false},  {'>', 256, "", 0, 100, 14, false},
      {'>', 256, "", 0, 100, 15, true},    {'>', 256, "", 0, 100, 349, false},
  };
  for (const auto& c : cases) {
    k.dev.screen.clear();
    k.map.range = c.range;
    k.core.keyText = c.key;
    DrawStationLabel(k, c.x, c.y, c.symbol, c.age, "N3ABC    ");
    const int row = static_cast<int>(std::nearbyint(c.y / 14));
    const int col = static_cast<int>(std::nearbyint(c.x / 8 + 3));
    const bool written = k.dev.screen.textAt(std::max(row, 1), std::min(col, 80), 1) == "N";
    EXPECT_EQ(written, c.written) << c.symbol << " range " << c.range << " key " << c.key << " at " << c.x << ","
                                  << c.y;
  }
  // Row and column nearest to the point; the call cut to what fits before x 616.
  k.dev.screen.clear();
  k.core.keyText = "";
  DrawStationLabel(k, 100, 100, '>', 0, "N3ABC-12 ");
  EXPECT_EQ(k.dev.screen.textAt(7, 16, 9), "N3ABC-12 ");
  DrawStationLabel(k, 600, 200, '>', 0, "N3ABC-12 ");
  EXPECT_EQ(k.dev.screen.textAt(14, 78, 3), "N3 ");
  // On the 640x200 screen rows are 8 pixels.
  k.dev.screen.setMode(ScreenMode::Cga640x200);
  k.core.verticalScale = 4.0 / 7;
  DrawStationLabel(k, 100, 100, '>', 0, "W1XYZ");
  EXPECT_EQ(k.dev.screen.textAt(12, 16, 5), "W1XYZ");
}

TEST(ShapeString, Moves) {
  Screen s;
  struct Case {
    const char* shape;
    int endX, endY;
    std::vector<std::pair<int, int>> lit;    // pixels drawn
    std::vector<std::pair<int, int>> unlit;  // pixels not drawn
  } cases[] = {
      {"r5", 105, 100, {{100, 100}, {103, 100}, {105, 100}}, {{106, 100}}},
      {"u", 100, 99, {{100, 99}}, {{100, 98}}},  // no number: 1
      {"d3l2", 98, 103, {{100, 102}, {99, 103}}, {}},
      {"e2f2g2h2", 100, 100, {{101, 99}, {102, 98}, {103, 99}, {101, 101}}, {{100, 98}}},
      {"br5r2", 107, 100, {{106, 100}, {107, 100}}, {{101, 100}, {104, 100}}},  // b: jump once
      {"m+3,-4", 103, 96, {{103, 96}}, {}},
      {"m-4,+4", 96, 104, {{98, 102}}, {}},
      {"m+5,10", 105, 110, {{105, 110}}, {}},  // sign on the first number: an offset
      {"bm20,30", 20, 30, {}, {{60, 65}}},     // no sign: an absolute point
      {"zxr2 q", 102, 100, {{102, 100}}, {}},  // unknown letters are skipped
      {"m", 100, 100, {}, {}},
      {"m+5", 105, 100, {{104, 100}}, {}},
  };
  for (const auto& c : cases) {
    s.clear();
    s.penX = 100, s.penY = 100;
    int colour = 14;
    drawShape(s, c.shape, colour);
    EXPECT_EQ(s.penX, c.endX) << c.shape;
    EXPECT_EQ(s.penY, c.endY) << c.shape;
    for (auto [x, y] : c.lit) EXPECT_EQ(s.point(x, y), 14) << c.shape << " " << x << "," << y;
    for (auto [x, y] : c.unlit) EXPECT_EQ(s.point(x, y), 0) << c.shape << " " << x << "," << y;
  }
}

TEST(ShapeString, ColourCarriesOnAndHugeMovesAreClipped) {
  Screen s;
  s.penX = 10, s.penY = 10;
  int colour = 14;
  drawShape(s, "r2c4r2", colour);
  EXPECT_EQ(s.point(11, 10), 14);
  EXPECT_EQ(s.point(13, 10), 4);
  EXPECT_EQ(colour, 4);
  drawShape(s, "d2", colour);  // the next string goes on in colour 4
  EXPECT_EQ(s.point(14, 12), 4);
  drawShape(s, "c99r1", colour);  // colours are 0-15
  EXPECT_EQ(colour, 99 & 15);

  s.clear();
  s.penX = 320, s.penY = 175;
  colour = 15;
  drawShape(s, "r99999999999999999999u88888888888888888888m-99999999999,+99999999999e77777777777777", colour);
  EXPECT_EQ(s.point(639, 175), 15);
  EXPECT_EQ(s.point(319, 175), 0);
  EXPECT_LE(std::abs(s.penX), 2000000);
  EXPECT_LE(std::abs(s.penY), 2000000);
}

TEST(DrawSymbol, DigitsLettersAndTheDotOnly) {
  PlotStationFixture f;
  Kivo& k = f.k;
  Screen& s = k.dev.screen;
  // "2": the filled box and outline in the colour, the digit in black inside.
  DrawSymbol(k, 100, 100, '2', 14);
  EXPECT_EQ(s.point(93, 93), 14);  // outline corner (-7,-7)
  EXPECT_EQ(s.point(108, 106), 14);
  EXPECT_EQ(s.point(94, 100), 0);    // between outline and filled box
  EXPECT_EQ(s.point(106, 104), 14);  // filled box corner
  int black = 0;
  for (int y = 95; y <= 104; ++y)
    for (int x = 95; x <= 106; ++x) black += s.point(x, y) == 0;
  EXPECT_GT(black, 8);  // the digit's strokes
  EXPECT_LT(black, 60);

  // "A": a filled ellipse with the letter in black.
  s.clear();
  DrawSymbol(k, 200, 100, 'A', 10);
  EXPECT_EQ(s.point(200 - 7, 100), 10);
  EXPECT_EQ(s.point(200, 100 - 6), 10);
  EXPECT_GT(countColour(s, 10), 100);

  // Characters in neither table, or outside the character set: only the dot.
  for (char c : {'Z', 'V', 'n', '~', '\x7f', '\x80', '\xff', '\0', '\t'}) {
    s.clear();
    DrawSymbol(k, 300, 100, c, 13);
    EXPECT_EQ(s.point(300, 100), 13) << int(c);
    EXPECT_EQ(countColour(s, 0), 640 * 350 - 1) << int(c);
  }
  // A symbol far off the screen draws nothing and costs nothing.
  s.clear();
  DrawSymbol(k, 1e12, -1e12, '>', 14);
  DrawSymbol(k, NAN, 100, '>', 14);
  EXPECT_EQ(countColour(s, 0), 640 * 350);
}

TEST(DrawSymbol, PenColourCarriesIntoTheSecondPass) {
  PlotStationFixture f;
  Kivo& k = f.k;
  Screen& s = k.dev.screen;
  // "P": the roof string follows the colour-9 stripe.
  DrawSymbol(k, 100, 100, 'P', 14);
  EXPECT_EQ(s.point(100 - 4, 100 - 5), 9);
  EXPECT_EQ(s.point(100 - 5, 100 + 4 + 2), 14);  // bottom of a wheel
  // ">": the same roof in the symbol colour.
  s.clear();
  DrawSymbol(k, 100, 100, '>', 14);
  EXPECT_EQ(s.point(100 - 2, 100 - 4), 14);
}

TEST(DrawSymbol, EverySymbolStaysNearItsPoint) {
  // No fill may leak: each symbol alone on the screen covers a small area
  // around its point, on both screen sizes.
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200}) {
    PlotStationFixture f;
    Kivo& k = f.k;
    k.map.range = 1024;  // too coarse for the area shapes of c, q and ?
    k.dev.screen.setMode(mode);
    if (mode == ScreenMode::Cga640x200) k.core.verticalScale = 4.0 / 7, k.core.verticalCenter = 100;
    for (int c = 32; c <= 126; ++c) {
      k.dev.screen.clear();
      DrawSymbol(k, 320, k.core.verticalCenter, static_cast<char>(c), 14);
      const int h = k.dev.screen.height();
      int lit = 0, farOut = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < 640; ++x)
          if (k.dev.screen.point(x, y) != 0) {
            ++lit;
            if (std::abs(x - 320) > 70 || std::abs(y - k.core.verticalCenter) > 70) ++farOut;
          }
      EXPECT_GE(lit, 1) << char(c);
      EXPECT_LT(lit, 6000) << "symbol " << char(c) << " code " << c;
      EXPECT_EQ(farOut, 0) << "symbol " << char(c) << " code " << c;
    }
  }
}

TEST(DrawSymbol, AreaShapes) {
  PlotStationFixture f;
  Kivo& k = f.k;
  Screen& s = k.dev.screen;
  k.map.range = 2;  // "?": s = 256, a box of half-width 256
  DrawSymbol(k, 320, 175, '?', 12);
  EXPECT_EQ(s.point(320 - 256, 175), 15);
  EXPECT_EQ(s.point(320 + 256, 175), 15);
  EXPECT_EQ(s.point(320, 175 - 154), 15);
  EXPECT_EQ(s.point(320, 175 + 141), 15);
  s.clear();
  k.map.tint = true;
  DrawSymbol(k, 320, 175, '?', 12);
  EXPECT_EQ(s.point(320 + 256, 175), 4);
  k.map.tint = false;

  s.clear();
  k.map.range = 8;  // too coarse for a 6-character square: the dot only
  DrawSymbol(k, 320, 175, '?', 12);
  EXPECT_EQ(countColour(s, 0), 640 * 350 - 1);

  s.clear();
  k.map.range = 32;  // "q": s = 256, box (-512, -154)-(256, 141)
  DrawSymbol(k, 320, 175, 'q', 12);
  EXPECT_EQ(s.point(320 + 256, 175), 15);
  EXPECT_EQ(s.point(320 - 256, 175), 0);
  s.clear();
  k.map.range = 64;
  DrawSymbol(k, 320, 175, 'q', 12);
  EXPECT_EQ(countColour(s, 0), 640 * 350 - 1);

  s.clear();
  k.map.range = 256;  // "c": s = 128, circle centred 77 right, 26 up
  DrawSymbol(k, 320, 175, 'c', 12);
  EXPECT_EQ(s.point(320 + 77 + 128, 175 - 26), 15);
  s.clear();
  k.map.range = 512;
  DrawSymbol(k, 320, 175, 'c', 12);
  EXPECT_EQ(countColour(s, 0), 640 * 350 - 1);

  // The smallest range gives shapes far bigger than the screen: clipped.
  s.clear();
  k.map.range = 0.125;
  for (char c : {'c', 'q', '?'}) DrawSymbol(k, 320, 175, c, 12);
  EXPECT_EQ(s.point(320, 175), 12);
}

TEST(PlotStation, GarbageRecordsPlotByTheRulesOrNotAtAll) {
  PlotStationFixture f;
  Kivo& k = f.k;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  const char* nasty[] = {"9", "%", "*", "-", "e", ".", "/", " ", "\xff", "\0"};
  for (int n = 0; n < 400; ++n) {
    std::string r(80, ' ');
    for (char& c : r) c = n % 2 ? static_cast<char>(byte(rng)) : nasty[byte(rng) % 10][0];
    if (n % 5 == 0) r.replace(25, 18, "3900.00N/09600.00W");  // on the map, garbage elsewhere
    if (n % 7 == 0) r.replace(34, 9, "9e999 99W");            // an infinite longitude
    k.lists.pList[1] = r;
    k.lists.pCount = 1;
    k.map.showAllSymbols = n % 3 != 0;
    k.map.selectedSymbol = std::string(1, r[43]);
    PlotAllStations(k);
  }
  for (uint8_t p : k.dev.screen.pixels()) ASSERT_LT(p, 16);
  // Minutes of 9e30 put the station far off the map: nothing reaches the screen.
  k.dev.screen.clear();
  k.map.showAllSymbols = true;
  k.settings.drEnabled = false;
  const std::string far =
      stationRecord("FAR", "211100", '@', "211100", "399e30 N/0969e30 W", '\\', "090/010", "/090/810");
  PlotStation(k, stationFieldsOf(k, far), 15);
  EXPECT_EQ(countColour(k.dev.screen, 0), 640 * 350);
  // Huge course and speed numbers plot with a clipped vector.
  const std::string big = stationRecord("BIG", "211100", '@', "211100", here, '>', "9e9/9e9");
  k.settings.drEnabled = true;
  EXPECT_TRUE(PlotStation(k, stationFieldsOf(k, big), 15).drawn);
}

TEST(PlotAllStations, EveryEntryFromTheOwnStationOn) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.settings.drEnabled = false;
  k.lists.pList[0] = stationRecord("MYCALL", "211100", '@', "211100", "3900.00N/09600.00W", '-');
  f.addStation(stationRecord("N3ONE", "211100", '@', "211100", "3930.00N/09600.00W", 'o'));
  f.addStation(stationRecord("N3TWO", "211100", '*', "211100", "3830.00N/09600.00W", 'o'));
  PlotAllStations(k);
  const double y1 = ScreenY(k, 39.5), y2 = ScreenY(k, 38.5);
  EXPECT_EQ(pixelAt(k, 320, 175), 15);     // own house
  EXPECT_EQ(pixelAt(k, 320 - 8, y1), 15);  // white circle of a fresh "@" report
  EXPECT_EQ(pixelAt(k, 320 - 8, y2), 13);  // violet object
  EXPECT_EQ(k.dev.screen.textAt(static_cast<int>(std::nearbyint(y2 / 14)), 43, 5), "N3TWO");
  EXPECT_EQ(k.plot.fields.index, 2);
}

TEST(SymbolMenus, EveryMenuAndItsLetters) {
  struct Case {
    const char* keys;
    const char* symbol;
  } cases[] = {
      {"{Enter}", ""}, {"D", "\\"},  {"E", "!"},   {"F", ":"},   {"L", "L"},   {"Z", "/"},        {"BF", "d"},
      {"BH", "h"},     {"BQ", "-"},  {"BS", "K"},  {"BX", "/"},  {"MA", "'"},  {"MB", "O"},       {"MH", "X"},
      {"MK", "b"},     {"MO", "S"},  {"MP", "s"},  {"MR", "="},  {"MS", "Y"},  {"O7", "7"},       {"OA", "r"},
      {"OB", "!"},     {"OC", "o"},  {"OD", "/"},  {"OH", ")"},  {"OJ", ","},  {"OK", "+"},       {"OQ", "Q"},
      {"OU", "u"},     {"OX", "."},  {"OZ", "z"},  {"PB", "["},  {"PD", "#"},  {"PG", "&"},       {"PM", "]"},
      {"PN", "x"},     {"PP", ";"},  {"PQ", "-"},  {"PT", "}"},  {"PX", "%"},  {"VA", "a"},       {"VB", "U"},
      {"VC", ">"},     {"VF", "f"},  {"VJ", "j"},  {"VR", "R"},  {"VT", "k"},  {"VV", "v"},       {"VLC", "C"},
      {"VLJ", "J"},    {"VLK", "/"}, {"WC", "("},  {"WE", "e"},  {"WF", "{"},  {"WO", "*"},       {"WP", "p"},
      {"WR", "\""},    {"W$", "$"},  {"WW", "_"},  {"WSA", "<"}, {"WSE", "!"}, {"WSF", "w"},      {"WSG", "g"},
      {"WSH", "@"},    {"WSN", "t"}, {"WSQ", "Q"}, {"WST", "T"}, {"WSX", "/"}, {"W{Enter}", "/"}, {"ma", "'"},
  };
  for (const auto& c : cases) {
    test::TestStation st;
    st.type(c.keys);
    EXPECT_EQ(ChooseSymbol(*st.kivo), c.symbol) << c.keys;
  }
}

TEST(SymbolMenus, PromptTexts) {
  test::TestStation st;
  st.type("W");
  // The second prompt waits for its key; none comes, so it gives up.
  EXPECT_EQ(ChooseSymbol(*st.kivo), "/");
  EXPECT_EQ(st.row(25), std::string(80, ' '));
  st.type("V");
  st.type("{Enter}");
  EXPECT_EQ(ChooseSymbol(*st.kivo), "/");
}

TEST(SymbolFilter, Banner) {
  PlotStationFixture f;
  Kivo& k = f.k;
  k.map.selectedSymbol = "L";
  ShowSymbolFilter(k);
  EXPECT_EQ(f.st.textAt(1, 18, 27), "ONLY LATEST  (within 2 hrs)");
  EXPECT_EQ(k.dev.screen.point(132, 5), 14);
  EXPECT_EQ(k.dev.screen.point(356, 14), 14);
  k.dev.screen.clear();
  k.map.selectedSymbol = "o";
  ShowSymbolFilter(k);
  EXPECT_EQ(f.st.textAt(1, 18, 27), "Displaying Just     Symbols");
  EXPECT_EQ(k.dev.screen.point(276 + 8, 8), 15);  // the circle symbol, in white
}

TEST(SymbolChart, EverySymbolAtItsPlace) {
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200}) {
    PlotStationFixture f;
    Kivo& k = f.k;
    k.dev.screen.setMode(mode);
    if (mode == ScreenMode::Cga640x200) k.core.verticalScale = 4.0 / 7;
    k.dev.screen.printAt(10, 10, "old text", 15);
    DrawSymbolChart(k);
    EXPECT_EQ(f.st.textAt(1, 1, 14), "APRS SYMBOLS: ");
    EXPECT_EQ(f.st.textAt(10, 10, 8), "        ");
    for (int c = 32; c <= 126; ++c) {
      const int x = ((50 * c - 1500) % 550) + 30;
      const int y = static_cast<int>(std::nearbyint(k.core.verticalScale * (30 + 3 * c - 90)));
      // Fire and advisory flags draw over their point in their own colours.
      const int colour = c == ':' ? 12 : c == '<' ? 12 : 14;
      int lit = 0;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) lit += k.dev.screen.point(x + dx, y + dy) == colour;
      EXPECT_GT(lit, 0) << "symbol " << char(c);
    }
  }
}

TEST(TitleScreen, LettersBoxesAndTexts) {
  PlotStationFixture f;
  Kivo& k = f.k;
  DrawTitleScreen(k);
  EXPECT_EQ(f.st.textAt(16, 12, 23), "HAM Radio Version 5.06a");
  EXPECT_EQ(f.st.textAt(18, 12, 58), "*** WARNING!   NOT TO BE USED AS AN AID TO NAVIGATION! ***");
  EXPECT_EQ(f.st.textAt(14, 8, 3), "A U");
  EXPECT_LE(rtrim(f.st.row(14)).size(), 77u);  // inside the red box
  EXPECT_EQ(k.dev.screen.point(17, 200), 12);
  EXPECT_EQ(k.dev.screen.point(17, 145), 11);
  EXPECT_EQ(k.dev.screen.point(638, 100), 14);
  // The letters: light cyan outlines in the top part, every vertex joined.
  int cyan = 0;
  for (int y = 0; y < 135; ++y)
    for (int x = 0; x < 640; ++x) cyan += k.dev.screen.point(x, y) == 11;
  EXPECT_GT(cyan, 1500);
  EXPECT_EQ(k.dev.screen.point(60, static_cast<int>((10 + 20) * 0.8)), 11);  // K's first vertex
}

}  // namespace
}  // namespace kivo
