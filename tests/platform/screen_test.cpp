/*
 * Draws on a Screen and reads back its pixels, text cells, pen, cursor and generation count, then
 * has writePng save a frame and decodes that file with libpng to compare colours. Each test builds
 * its own Screen, which starts as a black 640x350 picture, so nothing drawn in one test reaches
 * another. Within a test the calls often build on each other: a later count or fill depends on the
 * shapes drawn before it, so reordering them changes the expected numbers. Expected values are
 * worked out by hand or from plain geometry, with both end pixels of a line or box counted. The
 * PNG tests also share a scratch folder that their fixture makes and removes around each test.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace kivo {
namespace {

constexpr double kPi = std::numbers::pi;

// Compares stored pixel values, which are 0 to 15, so a colour has to be given in its wrapped
// form: counting 20 would find nothing even after drawing with 20.
int countColour(const Screen& s, int colour) {
  int n = 0;
  for (uint8_t p : s.pixels()) n += p == colour;
  return n;
}

// ---- lines ----

struct PatternCase {
  // The highest bit belongs to the first step and the pattern repeats after 16 steps. 0x00FF has
  // its upper eight bits clear, so steps 0-7 are dark, 8-15 lit, 16-23 dark again.
  uint16_t pattern;
  const char* lit;  // first 32 steps, '#' drawn
};

TEST(ScreenLine, PatternRunsAlongTheLineFromBit15) {
  const PatternCase cases[] = {
      {0xFFFF, "################################"},
      {0x00FF, "........########........########"},
      {0x1111, "...#...#...#...#...#...#...#...#"},
      {0x8001, "#..............##..............#"},
  };
  for (const auto& c : cases) {
    // The pattern starts at the first point given, not at the left end. Drawn from x = 41 to x =
    // 10, step 0 is x = 41, which is why the reading below walks 41 - i.
    for (bool reversed : {false, true}) {
      Screen s;
      // Horizontal, vertical and diagonal lines of 32 steps each.
      if (reversed) s.line(41, 10, 10, 10, 12, c.pattern);
      else s.line(10, 10, 41, 10, 12, c.pattern);
      s.line(100, 20, 100, 51, 12, c.pattern);
      s.line(200, 20, 231, 51, 12, c.pattern);
      std::string h, v, d;
      for (int i = 0; i < 32; ++i) {
        h += s.point(reversed ? 41 - i : 10 + i, 10) == 12 ? '#' : '.';
        v += s.point(100, 20 + i) == 12 ? '#' : '.';
        d += s.point(200 + i, 20 + i) == 12 ? '#' : '.';
      }
      EXPECT_EQ(h, c.lit) << std::hex << c.pattern << " reversed " << reversed;
      EXPECT_EQ(v, c.lit) << std::hex << c.pattern;
      EXPECT_EQ(d, c.lit) << std::hex << c.pattern;
      // The pen stays at the end point of the last line drawn, here the diagonal one.
      EXPECT_EQ(s.penX, 231);
      EXPECT_EQ(s.penY, 51);
    }
  }
}

TEST(ScreenLine, SteepAndShallowLinesAreUnbrokenAndHitBothEnds) {
  Screen s;
  // 200 rows against 20 columns: y is the long axis, so the line must light exactly one x per row.
  // Two would be a thick spot, none a gap that a fill could leak through.
  s.line(10, 300, 30, 100, 9);  // steep: one pixel in every row
  for (int y = 100; y <= 300; ++y) {
    int lit = 0;
    for (int x = 0; x < 60; ++x) lit += s.point(x, y) == 9;
    EXPECT_EQ(lit, 1) << "row " << y;
  }
  EXPECT_EQ(s.point(10, 300), 9);
  EXPECT_EQ(s.point(30, 100), 9);
  // The same rule with the axes swapped: 500 columns against 30 rows, so one pixel per column.
  s.line(100, 10, 600, 40, 10);  // shallow: one pixel in every column
  for (int x = 100; x <= 600; ++x) {
    int lit = 0;
    for (int y = 0; y < 60; ++y) lit += s.point(x, y) == 10;
    EXPECT_EQ(lit, 1) << "column " << x;
  }
  EXPECT_EQ(s.point(600, 40), 10);
}

TEST(ScreenLine, ClippedLinesKeepTheirPatternPhaseAndFarEndsDoNotHang) {
  Screen s;
  // Starts 5 steps left of the screen: x = 0 is step 5 of the pattern.
  s.line(-5, 20, 100, 20, 14, 0x00FF);
  // Clipping must skip pattern steps along with the pixels. x = 0 is step 5 and dark, x = 3 is
  // step 8 and the first lit one, x = 11 is step 16 and dark again. Restarting the pattern at the
  // edge would light x = 8 first.
  for (int x = 0; x <= 100; ++x) EXPECT_EQ(s.point(x, 20) == 14, (x + 5) % 16 >= 8) << "x " << x;

  // Far-off ends from a projection: the visible part is still drawn.
  s.line(INT_MIN, 100, INT_MAX, 100, 7);
  // The ends are 2^32 - 1 apart, more than an int holds, so the length needs wider arithmetic, and
  // walking every step from the far end would take billions of rounds.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(s.point(x, 100), 7) << x;
  s.line(-1000000, -1000000, 1000000, 1000000, 3);
  // Only 350 points are checked because the diagonal leaves through the bottom edge after row 349,
  // long before it reaches the right side.
  for (int i = 0; i < 350; ++i) EXPECT_EQ(s.point(i, i), 3) << i;
  // Entirely off screen: nothing changes.
  const auto before = s.pixels();
  // Each of the three lies wholly past one edge: above row 0, left of column 0 and right of column
  // 639. The second also has the largest possible vertical span.
  s.line(-50, -10, 700, -1, 15);
  s.line(INT_MIN, INT_MIN, INT_MIN, INT_MAX, 15);
  s.line(641, 0, 641, 349, 15);
  EXPECT_EQ(s.pixels(), before);
}

// ---- points and boxes ----

TEST(ScreenPixels, OffScreenPointsAreClippedSilently) {
  Screen s;
  // One step past each of the four edges, then the extreme ints. The first entry spells out
  // std::pair so that the type of the whole list can be deduced from it.
  for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 350}, {INT_MIN, INT_MAX}}) {
    s.pset(x, y, 15);
    // -1 is what point gives outside the picture; no colour has that value, so it can't be
    // mistaken for black.
    EXPECT_EQ(s.point(x, y), -1);
  }
  // A point moved to the nearest edge instead of being dropped would show up here as a pixel that
  // is no longer black.
  EXPECT_EQ(countColour(s, 0), 640 * 350);
  s.pset(639, 349, 20);  // colour numbers wrap to 0-15
  // 20 is 16 + 4, so only 4 is stored.
  EXPECT_EQ(s.point(639, 349), 4);
  EXPECT_EQ(s.penX, 639);
}

TEST(ScreenPixels, BoxesTakeCornersInAnyOrderAndClip) {
  Screen s;
  s.fillBox(30, 20, 10, 5, 2);
  // Both corners belong to the box: columns 10 to 30 are 21 and rows 5 to 20 are 16, together 336
  // pixels.
  EXPECT_EQ(countColour(s, 2), 21 * 16);
  EXPECT_EQ(s.point(10, 5), 2);
  EXPECT_EQ(s.point(30, 20), 2);
  EXPECT_EQ(s.point(9, 5), 0);
  EXPECT_EQ(s.point(30, 21), 0);

  s.box(200, 100, 100, 50, 5);
  // Two full edges of 101 pixels, and two sides of 49 (rows 51 to 99) because the corners are
  // already counted: 300 in all.
  EXPECT_EQ(countColour(s, 5), 2 * 101 + 2 * 49);
  EXPECT_EQ(s.point(150, 50), 5);
  EXPECT_EQ(s.point(100, 75), 5);
  EXPECT_EQ(s.point(150, 75), 0);

  Screen c;
  c.fillBox(-100, -100, 5, 5, 6);
  c.fillBox(630, 340, 100000, 100000, 6);
  // The first box leaves columns and rows 0 to 5 on screen, 6 x 6 = 36; the second leaves 630-639
  // by 340-349, 10 x 10 = 100.
  EXPECT_EQ(countColour(c, 6), 36 + 100);
  // All four edges lie off screen, so nothing may appear. Clamping the corners to the picture, as
  // would do for a filled box, would draw a false frame along the screen edge.
  c.box(-10, -10, 700, 400, 1);  // entirely outside the screen
  EXPECT_EQ(countColour(c, 1), 0);
}

// ---- circles and arcs ----

TEST(ScreenCircle, AspectSetsTheRadiiAsTheOldDisplayDid) {
  struct Case {
    double aspect;
    int rx, ry;
  };
  // The given radius goes to the longer axis. Up to aspect 1 the width keeps it and the height is
  // r * aspect, so 350 / 480 gives 36.46, drawn as 36; above 1 the height keeps it and the width
  // is r / aspect, so 2 gives 25.
  for (auto [aspect, rx, ry] :
       {Case{1, 50, 50}, Case{0.5, 50, 25}, Case{2, 25, 50}, Case{350.0 / 480, 50, 36}, Case{0.3, 50, 15}}) {
    Screen s;
    s.circle(320, 175, 50, 11, aspect);
    EXPECT_EQ(s.point(320 + rx, 175), 11) << aspect;
    EXPECT_EQ(s.point(320 - rx, 175), 11) << aspect;
    EXPECT_EQ(s.point(320, 175 - ry), 11) << aspect;
    EXPECT_EQ(s.point(320, 175 + ry), 11) << aspect;
    // The pixel just past the radius must stay black, which pins the radius exactly and not merely
    // as a minimum.
    EXPECT_EQ(s.point(320 + rx + 1, 175), 0) << aspect;
    EXPECT_EQ(s.point(320, 175 - ry - 1), 0) << aspect;
    EXPECT_EQ(s.point(320, 175), 0) << aspect;
    EXPECT_EQ(s.penX, 320);
    EXPECT_EQ(s.penY, 175);
  }
}

TEST(ScreenCircle, OutlinesAreCloseToTheEllipseAndClosedForAFill) {
  // The largest radius, 170 around row 175, still stays within rows 5 to 345, so no outline is cut
  // by the screen edge and every one can hold a fill.
  for (int r : {1, 2, 3, 7, 10, 57, 170}) {
    for (double aspect : {0.3, 350.0 / 480, 1.0, 2.5}) {
      Screen s;
      const int cx = 320, cy = 175;
      s.circle(cx, cy, r, 15, aspect);
      const double rx = aspect > 1 ? r / aspect : r, ry = aspect > 1 ? r : r * aspect;
      if (r >= 10) {
        for (int y = 0; y < 350; ++y)
          for (int x = 0; x < 640; ++x) {
            if (s.point(x, y) != 15) continue;
            // f is 1 on the ideal ellipse. Its difference from 1 times the smaller radius is
            // roughly a distance in pixels: with both radii 57, a pixel 58 to the right gives
            // 58/57 and so a distance of 1.
            const double f = std::hypot((x - cx) / rx, (y - cy) / ry);
            EXPECT_LT(std::fabs(f - 1) * std::min(rx, ry), 1.5)
                << "r " << r << " aspect " << aspect << " at " << x << "," << y;
          }
      }
      // A fill from the centre stays inside the outline.
      s.paint(cx, cy, 4, 15);
      // One gap in the outline is enough for the fill to flood everything outside, so a far corner
      // shows a leak anywhere. The two points just past the radii are looked at as well.
      EXPECT_EQ(s.point(0, 0), 0) << "leak, r " << r << " aspect " << aspect;
      EXPECT_EQ(s.point(639, 349), 0);
      EXPECT_EQ(s.point(cx + int(rx) + 2, cy), 0);
      EXPECT_EQ(s.point(cx, cy + int(ry) + 2), 0);
      // On very flat or tiny circles the centre can be part of the outline, and a fill seeded on
      // its border does nothing, so the fill colour is only expected where both radii are at least
      // 3.
      if (rx >= 3 && ry >= 3) {
        EXPECT_EQ(s.point(cx, cy), 4);
      }
    }
  }
}

TEST(ScreenCircle, HugeAndDegenerateCirclesAreClippedAndDoNotHang) {
  Screen s;
  s.circle(320, 175, INT_MAX, 15, 1.0);  // entirely past the screen edges
  s.circle(INT_MIN, INT_MAX, 1000, 15, 1.0);
  EXPECT_EQ(countColour(s, 15), 0);
  // The radius is 99900, so the top is at row 100000 - 99900 = 100. Only a small piece of a huge
  // outline is visible, and it must still land on the exact row.
  s.circle(320, 100000, 100000 - 100, 9, 1.0);  // its top crosses row 100
  EXPECT_EQ(s.point(320, 100), 9);
  EXPECT_EQ(s.point(320, 99), 0);
  // Radius 0 is a single dot at the centre, not an empty drawing.
  s.circle(100, 300, 0, 12, 0.729);
  EXPECT_EQ(s.point(100, 300), 12);
  // Aspect 0 leaves no height but keeps the width, so the ends are at 500 - 20 and 500 + 20.
  s.circle(500, 300, 20, 13, 0.0);  // flat: a horizontal line
  EXPECT_EQ(s.point(480, 300), 13);
  EXPECT_EQ(s.point(520, 300), 13);
  // The negative radius only has to return. With an aspect that is not a number the width still
  // follows the radius, which puts a pixel at 60 + 5.
  s.circle(50, 50, -5, 13, 1.0);
  s.circle(60, 60, 5, 13, std::nan(""));
  EXPECT_EQ(s.point(65, 60), 13);
}

// Whether any pixel of the colour lies within one pixel of (x, y).
bool litNear(const Screen& s, int x, int y, int colour) {
  // Neighbours off the screen read as -1 and match no colour, so this works at the edges too.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (s.point(x + dx, y + dy) == colour) return true;
  return false;
}

TEST(ScreenCircle, ArcsRunCounterClockwiseFromStartToEnd) {
  struct Case {
    double start, end;
    std::vector<double> on, off;  // angles in degrees, counter-clockwise from east
  };
  const Case cases[] = {
      {0, kPi / 2, {0, 20, 45, 70, 90}, {110, 180, 270, 315}},
      // From just below west, through south, to east: the lower half ("U").
      {3.2, 0, {185, 225, 270, 315, 359}, {90, 45, 135, 175}},
      // A start past the end wraps through east.
      {3 * kPi / 2, kPi / 2, {270, 315, 0, 45, 90}, {135, 180, 225}},
      // Both ends at one full turn: the whole circle.
      {0, 2 * kPi, {0, 90, 180, 270}, {}},
  };
  for (const auto& c : cases) {
    Screen s;
    s.circle(320, 175, 40, 14, 1.0, c.start, c.end);
    // Rows grow downwards, so the sine is subtracted to make angles run counter-clockwise: 90
    // degrees is (320, 135), and 45 degrees, with 28.28 rounded to 28, is (348, 147).
    auto at = [](double deg, int& x, int& y) {
      x = 320 + int(std::lround(40 * std::cos(deg * kPi / 180)));
      y = 175 - int(std::lround(40 * std::sin(deg * kPi / 180)));
    };
    int x, y;
    for (double deg : c.on) {
      at(deg, x, y);
      // One pixel of slack, since the outline may round a point differently from the formula
      // above. The angles in the off lists lie far enough from the arc's ends for that slack not
      // to reach it.
      EXPECT_TRUE(litNear(s, x, y, 14)) << c.start << "-" << c.end << " at " << deg;
    }
    for (double deg : c.off) {
      at(deg, x, y);
      EXPECT_FALSE(litNear(s, x, y, 14)) << c.start << "-" << c.end << " at " << deg;
    }
    // The exact end points are drawn.
    at(c.start * 180 / kPi, x, y);
    // No slack for the end points: a line drawn to the computed end of an arc has to meet it.
    EXPECT_EQ(s.point(x, y), 14);
    at(c.end * 180 / kPi, x, y);
    EXPECT_EQ(s.point(x, y), 14);
    EXPECT_EQ(s.point(320, 175), 0);  // no radius lines for positive angles
  }

  // End points on a flattened ellipse: (cx + rx cos a, cy - ry sin a).
  Screen e;
  // The angle is applied before the flattening: radii 60 and 30 at 1.0 radian give 300 + 32 and
  // 200 - 25. The arc to 2.5 passes the top at about 1.57, and leaves out the bottom and the east
  // point.
  e.circle(300, 200, 60, 10, 0.5, 1.0, 2.5);
  EXPECT_EQ(e.point(300 + int(std::lround(60 * std::cos(1.0))), 200 - int(std::lround(30 * std::sin(1.0)))), 10);
  EXPECT_EQ(e.point(300 + int(std::lround(60 * std::cos(2.5))), 200 - int(std::lround(30 * std::sin(2.5)))), 10);
  EXPECT_EQ(e.point(300, 170), 10);
  EXPECT_EQ(e.point(300, 230), 0);
  EXPECT_EQ(e.point(360, 200), 0);
}

TEST(ScreenCircle, NegativeAnglesAlsoDrawTheRadiusLine) {
  Screen s;
  // The minus sign only asks for a radius line; the angle itself is its absolute value. The arc
  // therefore runs from 90 to 180 degrees, not through the lower half.
  s.circle(320, 175, 40, 14, 1.0, -kPi / 2, -kPi);  // upper-left quarter, closed like a slice
  EXPECT_EQ(s.point(320, 175 - 40), 14);
  EXPECT_EQ(s.point(320 - 40, 175), 14);
  EXPECT_EQ(s.point(320, 175 - 20), 14);  // radius line up
  EXPECT_EQ(s.point(320 - 20, 175), 14);  // radius line left
  EXPECT_EQ(s.point(320 + 20, 175), 0);
  EXPECT_EQ(s.point(320 + 40, 175), 0);
  // The slice is closed: a fill inside stays in it.
  s.paint(305, 160, 2, 14);
  // The seed is 15 left and 15 up of the centre, about 21 pixels away and so well inside the
  // radius of 40. A gap where arc and radius lines meet would let the colour out to the points
  // checked next.
  EXPECT_EQ(s.point(305, 160), 2);
  EXPECT_EQ(s.point(335, 190), 0);
  EXPECT_EQ(s.point(0, 0), 0);

  Screen one;
  // A start of 0.0 is not negative, so it gets no radius line, while the end at -kPi / 2 gets the
  // one going up.
  one.circle(320, 175, 40, 14, 1.0, 0.0, -kPi / 2);  // only the end has a radius line
  EXPECT_EQ(one.point(320, 175 - 20), 14);
  EXPECT_EQ(one.point(320 + 20, 175), 0);
}

// ---- flood fill ----

TEST(ScreenPaint, FillsUpToTheBorderAndNoFurther) {
  Screen s;
  s.box(100, 100, 200, 150, 15);
  s.line(120, 110, 180, 140, 4);   // other colours inside are painted over
  s.circle(150, 125, 10, 2, 1.0);  // so is a ring in the fill colour
  // The fill can't take "already colour 2" to mean "already visited": the ring would then stop it
  // and leave the inside of the ring black.
  s.paint(110, 105, 2, 15);
  for (int y = 101; y < 150; ++y)
    for (int x = 101; x < 200; ++x) ASSERT_EQ(s.point(x, y), 2) << x << "," << y;
  EXPECT_EQ(countColour(s, 15), 2 * 101 + 2 * 49);
  // The interior of the box, columns 101 to 199 by rows 101 to 149, and nothing outside it.
  EXPECT_EQ(countColour(s, 2), 99 * 49);
  EXPECT_EQ(s.penX, 110);
  EXPECT_EQ(s.penY, 105);
}

// The fill may spread only up, down, left and right. Spreading diagonally would slip between two
// border pixels that touch just at their corners, such as (300, 100) and (301, 101).
TEST(ScreenPaint, DiagonalStepsInABorderDoNotLetTheFillThrough) {
  Screen s;
  // A diamond made only of diagonal steps.
  s.line(300, 100, 350, 150, 15);
  s.line(350, 150, 300, 200, 15);
  s.line(300, 200, 250, 150, 15);
  s.line(250, 150, 300, 100, 15);
  s.paint(300, 150, 6, 15);
  EXPECT_EQ(s.point(300, 150), 6);
  EXPECT_EQ(s.point(300, 101), 6);
  EXPECT_EQ(s.point(300, 99), 0);
  EXPECT_EQ(s.point(0, 0), 0);
  // Outside the slanted side: 40 across and 30 up from the centre add up to 70, past the diamond's
  // 50.
  EXPECT_EQ(s.point(340, 120), 0);
}

TEST(ScreenPaint, SeedOnTheBorderOrOffScreenDoesNothing) {
  Screen s;
  s.box(10, 10, 50, 50, 15);
  const auto before = s.pixels();
  // The first seed is on the left side of the box, the second one column left of the screen and
  // the third one row below it.
  s.paint(10, 30, 3, 15);
  s.paint(-1, 30, 3, 15);
  s.paint(30, 350, 3, 15);
  EXPECT_EQ(s.pixels(), before);
}

TEST(ScreenPaint, WholeScreenAndMazeFillsNeedNoRecursion) {
  Screen s;
  // A comb of 1-pixel teeth makes a long snaking region.
  for (int x = 1; x < 639; x += 2) s.line(x, x % 4 == 1 ? 0 : 1, x, x % 4 == 1 ? 348 : 349, 15);
  // Teeth at x = 1, 5, 9 leave row 349 open and those at 3, 7, 11 leave row 0 open, so the fill
  // must go down one column and up the next across the whole screen. Going one call deeper for
  // each pixel could nest over 100000 calls.
  s.paint(0, 0, 9, 15);
  EXPECT_EQ(s.point(0, 349), 9);
  EXPECT_EQ(s.point(638, 0), 9);
  EXPECT_EQ(countColour(s, 0), 0);

  Screen open;
  open.paint(320, 175, 5, 15);
  EXPECT_EQ(countColour(open, 5), 640 * 350);
}

// ---- text ----

struct ModeCase {
  ScreenMode mode;
  // Pixel rows of the picture and of one character. Both modes come out at 25 text rows: 350 / 14
  // and 200 / 8.
  int height, cell;
};
const ModeCase kTextModes[] = {{ScreenMode::Ega640x350, 350, 14}, {ScreenMode::Cga640x200, 200, 8}};

TEST(ScreenText, CharactersAreDrawnInTheirCellInBothModes) {
  for (auto [mode, height, cell] : kTextModes) {
    Screen s;
    ASSERT_TRUE(s.setMode(mode));
    EXPECT_EQ(s.height(), height);
    EXPECT_EQ(s.cellHeight(), cell);
    // Rows and columns count from 1, so this is the last cell of the grid, starting at pixel
    // column 79 * 8 = 632 and pixel row 24 * cell.
    s.printAt(25, 80, "H", 14, 1);
    s.printAt(1, 1, "\xF8", 12, 0);  // the degree sign
    EXPECT_EQ(s.textAt(25, 80, 1), "H");
    EXPECT_EQ(s.textColourAt(25, 80), 14);
    // A glyph is one byte per pixel row with the highest bit leftmost. Set bits take the text
    // colour and clear bits the background, so printing covers the whole cell.
    const uint8_t* glyph = cell == 14 ? glyph14('H') : glyph8('H');
    for (int gy = 0; gy < cell; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        ASSERT_EQ(s.point(79 * 8 + gx, 24 * cell + gy), (glyph[gy] & (0x80 >> gx)) ? 14 : 1)
            << "mode " << height << " glyph row " << gy;
    int degreeLit = 0;
    for (int gy = 0; gy < cell; ++gy)
      for (int gx = 0; gx < 8; ++gx) degreeLit += s.point(gx, gy) == 12;
    EXPECT_GT(degreeLit, 4) << "degree sign must render";
    EXPECT_EQ(s.point(0, cell), 0);  // nothing below the first cell
  }
}

TEST(ScreenText, FontsCoverThePcCharacterSet) {
  // Counts the set bits over the rows of a glyph; the row count must fit the font, 14 or 8, or it
  // would read into whatever follows.
  auto lit = [](const uint8_t* g, int rows) {
    int n = 0;
    for (int i = 0; i < rows; ++i) n += __builtin_popcount(g[i]);
    return n;
  };
  // Printable ASCII without the space, which is blank by design and checked further down.
  for (int ch = 33; ch < 127; ++ch) {
    EXPECT_GT(lit(glyph14(uint8_t(ch)), 14), 0) << ch;
    EXPECT_GT(lit(glyph8(uint8_t(ch)), 8), 0) << ch;
  }
  // A few of the PC's own characters the station and its frames use.
  for (int ch : {0xB3, 0xC4, 0xC9, 0xBB, 0xCD, 0xBA, 0xDB, 0xB0, 0xF8, 0xE1, 0x82, 0x9C}) {
    EXPECT_GT(lit(glyph14(uint8_t(ch)), 14), 0) << ch;
    EXPECT_GT(lit(glyph8(uint8_t(ch)), 8), 0) << ch;
  }
  EXPECT_EQ(lit(glyph14(' '), 14), 0);
  EXPECT_EQ(lit(glyph14(0), 14), 0);
  // The box-drawing lines reach the cell edges so frames join up.
  EXPECT_EQ(glyph14(0xC4)[7] | glyph14(0xC4)[6], 0xFF);
}

TEST(ScreenText, PrintMovesTheCursorAndWrapsAtColumn80) {
  for (auto [mode, height, cell] : kTextModes) {
    Screen s;
    ASSERT_TRUE(s.setMode(mode));
    s.setColour(10, 0);
    s.locate(3, 5);
    // false leaves out the line end, so the cursor stops right behind the text at column 7; the
    // next print carries on there and then ends the line.
    s.print("AB", false);
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorCol(), 7);
    s.print("C");
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_EQ(s.textAt(3, 5, 3), "ABC");
    EXPECT_EQ(s.textColourAt(3, 6), 10);

    s.locate(6, 78);
    // Columns 78 to 80 take "123"; the rest goes on at column 1 of row 7, which leaves the cursor
    // at column 3.
    s.print("12345", false);
    EXPECT_EQ(s.textAt(6, 78, 3), "123");
    EXPECT_EQ(s.textAt(7, 1, 2), "45");
    EXPECT_EQ(s.cursorRow(), 7);
    EXPECT_EQ(s.cursorCol(), 3);

    // A full 80-column line and its line end take one row, not two.
    s.locate(10, 1);
    s.print(std::string(80, 'X'));
    // Filling column 80 must not cost a row of its own: if the wrap and the line end both moved
    // down, the cursor would be on row 12 with row 11 left empty.
    EXPECT_EQ(s.cursorRow(), 11);
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_EQ(s.textAt(11, 1, 1), " ");
    s.locate(12, 80);
    s.print("YZ");
    EXPECT_EQ(s.textAt(12, 80, 1), "Y");
    EXPECT_EQ(s.textAt(13, 1, 1), "Z");
    // "Z" wraps to row 13 and the line end then moves on to row 14.
    EXPECT_EQ(s.cursorRow(), 14);
    EXPECT_EQ(s.point(0, 13 * cell - 1), 0);
  }
}

TEST(ScreenText, LineEndOnTheLastRowScrollsPixelsAndText) {
  for (auto [mode, height, cell] : kTextModes) {
    Screen s;
    ASSERT_TRUE(s.setMode(mode));
    s.printAt(1, 1, "TOP", 15);
    s.printAt(2, 1, "SECOND", 11);
    // Column 300 lies in text column 38, clear of the short words printed here, so only the scroll
    // can move these two dots, each up by one cell height.
    s.pset(300, cell + 3, 12);      // in text row 2
    s.pset(300, 24 * cell + 1, 9);  // in text row 25
    s.locate(24, 1);
    s.print("ROW24");  // to row 25, no scroll yet
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.textAt(1, 1, 3), "TOP");
    s.print("LAST", false);  // without line end: still no scroll
    EXPECT_EQ(s.textAt(1, 1, 3), "TOP");
    const auto gen = s.generation();
    // An empty string still carries its line end, so this moves the cursor down from the last row
    // without drawing a character.
    s.print("");  // the line end scrolls
    EXPECT_GT(s.generation(), gen);
    EXPECT_EQ(s.textAt(1, 1, 6), "SECOND");
    EXPECT_EQ(s.textColourAt(1, 1), 11);
    EXPECT_EQ(s.textAt(23, 1, 5), "ROW24");
    EXPECT_EQ(s.textAt(24, 1, 4), "LAST");
    EXPECT_EQ(s.textAt(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 1);
    EXPECT_EQ(s.point(300, 3), 12);
    EXPECT_EQ(s.point(300, 23 * cell + 1), 9);
    // The row freed at the bottom has to be blank in the pixels as well as in the text, or the old
    // line would stay visible under new output.
    for (int y = 24 * cell; y < height; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(s.point(x, y), 0) << height;

    // Wrapping past column 80 on the last row scrolls as well.
    s.locate(25, 79);
    // "a" and "b" fill columns 79 and 80; "c" needs a new row and so pushes everything up once
    // more, taking ROW24 from row 23 to row 22.
    s.print("abc", false);
    EXPECT_EQ(s.textAt(24, 79, 2), "ab");
    EXPECT_EQ(s.textAt(25, 1, 1), "c");
    EXPECT_EQ(s.textAt(22, 1, 5), "ROW24");
  }
}

TEST(ScreenText, OutOfRangePositionsAreClippedToTheGrid) {
  Screen s;
  s.printAt(0, 1, "NOPE", 15);
  s.printAt(26, 1, "NOPE", 15);
  s.printAt(INT_MIN, INT_MIN, "NOPE", 15);
  EXPECT_EQ(countColour(s, 15), 0);
  s.printAt(1, 78, "ABCDEF", 15);  // cut at column 80, no wrap
  EXPECT_EQ(s.textAt(1, 78, 3), "ABC");
  EXPECT_EQ(s.textAt(2, 1, 80), std::string(80, ' '));
  // The five letters fall on columns -2 to 2, so only "D" and "E" are on the grid, at columns 1
  // and 2.
  s.printAt(3, -2, "ABCDE", 15);  // starts left of the grid
  EXPECT_EQ(s.textAt(3, 1, 3), "DE ");
  s.printAt(4, INT_MAX, "X", 15);
  EXPECT_EQ(s.textAt(4, 1, 80), std::string(80, ' '));

  EXPECT_EQ(s.textAt(0, 1, 3), "   ");
  // Columns past 80 read as spaces, so the result keeps the length asked for. A negative length
  // gives an empty string and a huge one is cut to 80.
  EXPECT_EQ(s.textAt(1, 79, 4), "BC  ");
  EXPECT_EQ(s.textAt(1, -1, 3), "   ");
  EXPECT_EQ(s.textAt(1, 1, -5), "");
  EXPECT_EQ(s.textAt(1, 1, INT_MAX).size(), 80u);
  EXPECT_EQ(s.textColourAt(0, 1), -1);
  EXPECT_EQ(s.textColourAt(1, 81), -1);
  EXPECT_EQ(s.textColourAt(1, 80), 15);

  // The cursor is moved to the nearest cell on the grid, unlike printAt, which drops whatever lies
  // outside.
  s.locate(0, 0);
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  s.locate(99, 99);
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorCol(), 80);
}

TEST(ScreenText, ClearBlanksEverythingAndHomesTheCursor) {
  Screen s;
  s.fillBox(0, 0, 639, 349, 4);
  s.locate(10, 10);
  s.print("TEXT", false);
  // Clearing counts as a drawing call too, so something that watches the generation notices it.
  const auto gen = s.generation();
  s.clear();
  EXPECT_GT(s.generation(), gen);
  EXPECT_EQ(countColour(s, 0), 640 * 350);
  EXPECT_EQ(s.textAt(10, 10, 4), "    ");
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
}

// ---- modes ----

TEST(ScreenMode, MonoDrawsEveryNonZeroColourAsWhite) {
  Screen s;
  ASSERT_TRUE(s.setMode(ScreenMode::Mono640x200));
  EXPECT_EQ(s.height(), 200);
  // Rows divided by 480: the picture is shown 640 by 480, so each of 200 rows is 2.4 high. A
  // circle 48 wide in radius gets 48 * 200 / 480 = 20 rows, which look 48 high.
  EXPECT_NEAR(s.defaultAspect(), 200.0 / 480, 1e-12);
  s.pset(1, 1, 4);
  EXPECT_EQ(s.point(1, 1), 15);
  s.fillBox(10, 10, 20, 20, 9);
  // Colour 0 stays black, so this cuts a hole into the white box.
  s.fillBox(12, 12, 18, 18, 0);
  EXPECT_EQ(s.point(10, 10), 15);
  EXPECT_EQ(s.point(15, 15), 0);
  s.printAt(10, 10, "A", 2, 0);
  EXPECT_EQ(s.textColourAt(10, 10), 15);
  for (uint8_t p : s.pixels()) ASSERT_TRUE(p == 0 || p == 15);
  // A border drawn in any colour stops a fill asked to stop at another.
  s.box(100, 100, 150, 150, 3);
  // The box drawn in 3, the border asked for as 12 and the fill colour 6 all become 15 in this
  // mode. Comparing pixels with the unmapped 12 would find no border and flood the screen.
  s.paint(120, 120, 6, 12);
  EXPECT_EQ(s.point(120, 120), 15);
  EXPECT_EQ(s.point(160, 120), 0);
}

TEST(ScreenMode, OnlySupportedModesCanBeSetAndSettingOneClears) {
  Screen s;
  EXPECT_EQ(s.mode(), ScreenMode::Ega640x350);
  EXPECT_NEAR(s.defaultAspect(), 350.0 / 480, 1e-12);
  s.setSupportedModes({ScreenMode::Cga640x200, ScreenMode::Mono640x200});
  s.pset(5, 5, 3);
  // A refused mode changes nothing: the dot drawn before is still there. The successful change
  // below clears it.
  EXPECT_FALSE(s.setMode(ScreenMode::Ega640x350));
  EXPECT_EQ(s.point(5, 5), 3);
  EXPECT_TRUE(s.setMode(ScreenMode::Cga640x200));
  EXPECT_EQ(s.mode(), ScreenMode::Cga640x200);
  EXPECT_EQ(s.pixels().size(), 640u * 200u);
  EXPECT_EQ(s.point(5, 5), 0);
  // Row 200 was on screen in the 350-row mode, so clipping has to follow the current height.
  EXPECT_EQ(s.point(0, 200), -1);
  s.setSupportedModes({});
  EXPECT_FALSE(s.setMode(ScreenMode::Mono640x200));
}

TEST(ScreenMode, GenerationMovesOnEveryDrawingCall) {
  Screen s;
  uint64_t g = s.generation();
  // Remembers the count after each look, so every check covers just the calls made since the one
  // before.
  auto moved = [&]() {
    const bool m = s.generation() > g;
    g = s.generation();
    return m;
  };
  s.pset(1, 1, 1);
  EXPECT_TRUE(moved());
  s.line(0, 0, 5, 5, 2);
  EXPECT_TRUE(moved());
  s.box(0, 0, 5, 5, 2);
  EXPECT_TRUE(moved());
  s.fillBox(0, 0, 5, 5, 2);
  EXPECT_TRUE(moved());
  s.circle(50, 50, 5, 2, 1.0);
  EXPECT_TRUE(moved());
  s.paint(50, 50, 3, 2);
  EXPECT_TRUE(moved());
  s.print("x", false);
  EXPECT_TRUE(moved());
  s.printAt(5, 5, "y", 2);
  EXPECT_TRUE(moved());
  EXPECT_TRUE(s.setMode(ScreenMode::Cga640x200));
  EXPECT_TRUE(moved());
}

// ---- PNG ----

class ScreenPng : public ::testing::Test {
protected:
  // The process id in the name keeps test programs running side by side out of each other's files.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kivo-screen-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Packs three bytes as 0xRRGGBB, the form the palette uses, so both compare directly. x and y
    // must lie inside the image, as nothing is checked here.
    uint32_t at(int x, int y) const {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
  };
  // libpng needs the version set before it opens the file. The format comes after that and before
  // the size, because the buffer size is computed from it; the stride of 0 means rows without
  // padding, as at() expects.
  static bool read(const std::string& path, Image& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  }
  std::filesystem::path dir_;
};

TEST_F(ScreenPng, WritesTheFrameStretchedTo4By3OrAsIs) {
  for (auto [mode, height, cell] : kTextModes) {
    Screen s;
    ASSERT_TRUE(s.setMode(mode));
    s.fillBox(0, 0, 639, 0, 1);                     // top row blue
    s.fillBox(0, height - 1, 639, height - 1, 14);  // bottom row yellow
    s.pset(100, height / 2, 12);

    const std::string stretched = (dir_ / "s.png").string();
    ASSERT_TRUE(writePng(s, stretched, true));
    Image img;
    ASSERT_TRUE(read(stretched, img));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
    EXPECT_EQ(img.at(0, 0), egaPalette[1]);
    EXPECT_EQ(img.at(639, 479), egaPalette[14]);
    EXPECT_EQ(img.at(320, 240), egaPalette[0]);
    int redRows = 0;  // one source row becomes 480/height output rows
    for (int y = 0; y < 480; ++y) redRows += img.at(100, y) == egaPalette[12];
    // 480 / 350 is 1 in whole numbers, so a source row covers one or two output rows; 480 / 200 is
    // 2, so two or three.
    EXPECT_GE(redRows, 480 / height);
    EXPECT_LE(redRows, 480 / height + 1);

    const std::string plain = (dir_ / "p.png").string();
    ASSERT_TRUE(writePng(s, plain, false));
    ASSERT_TRUE(read(plain, img));
    EXPECT_EQ(img.height, height);
    EXPECT_EQ(img.at(100, height / 2), egaPalette[12]);
    EXPECT_EQ(img.at(5, height - 1), egaPalette[14]);
  }
}

TEST_F(ScreenPng, TheEgaSixtyFourColoursAndAPaletteTheScreenShows) {
  struct Case {
    int n;
    uint32_t rgb;
  } cases[] = {{0, 0x000000},  {1, 0x0000AA},  {7, 0xAAAAAA},  {15, 0xAAAAFF}, {20, 0xAA5500},
               {56, 0x555555}, {57, 0x5555FF}, {62, 0xFFFF55}, {63, 0xFFFFFF}};
  // The lower three bits add 0xAA to blue, green and red, the upper three add 0x55 in the same
  // order. 20 is 16 + 4: 0x55 green and 0xAA red, so 0xAA5500.
  for (const auto& c : cases) EXPECT_EQ(egaDisplayColour(c.n), c.rgb) << c.n;
  Screen s;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.rgb(i), egaPalette[i]) << i;
  uint64_t before = s.generation();
  // No pixel value changes here, only what colour number 0 looks like, so the generation is the
  // sign that the picture differs.
  s.setPaletteColour(0, egaDisplayColour(15));
  EXPECT_GT(s.generation(), before);  // the display draws it again
  EXPECT_EQ(s.rgb(0), 0xAAAAFFu);
  EXPECT_EQ(s.rgb(16), 0xAAAAFFu);  // colour numbers are 4 bits, as the pixels
  const std::string file = (dir_ / "palette.png").string();
  ASSERT_TRUE(writePng(s, file, false));
  Image img;
  ASSERT_TRUE(read(file, img));
  // Nothing was drawn at this point. It still holds colour 0, which shows that the writer uses the
  // screen's own palette and not the fixed one.
  EXPECT_EQ(img.at(10, 10), 0xAAAAFFu);
  ASSERT_TRUE(s.setMode(ScreenMode::Ega640x350));  // a mode change restores the colours
  EXPECT_EQ(s.rgb(0), 0u);
}

TEST_F(ScreenPng, ReportsAFileThatCannotBeWritten) {
  Screen s;
  // Failure comes back as false, once because the parent folder does not exist and once because
  // the path is itself a folder.
  EXPECT_FALSE(writePng(s, (dir_ / "no-such-folder" / "x.png").string()));
  EXPECT_FALSE(writePng(s, dir_.string()));  // a folder
}

}  // namespace
}  // namespace kivo
