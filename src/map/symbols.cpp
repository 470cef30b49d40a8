/*
 * Draws a map symbol from its character and lets the user choose one by menu. DrawSymbol renders
 * digits and the letters A to J as badges with a glyph cut in black; other characters go through
 * firstPass and then secondPass. Both passes mix screen primitives with shape strings that
 * drawShape interprets. The two kinds of step share the screen's pen position and the colour in
 * SymbolPen, so a step often starts where the one before it ended and reordering steps changes the
 * picture.
 */
#include "map/symbols.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "map/plotting.h"
#include "base/screen_draw.h"

namespace kivo {

namespace {

// Shape strings and symbol positions are kept this far from the screen at
// most, so no arithmetic on a damaged record can overflow.
constexpr int64_t farAway = 1000000;

int64_t clampFar(int64_t v) { return std::clamp<int64_t>(v, -farAway, farAway); }

// Clamps before the cast, because converting a double beyond the integer's range is undefined. NaN
// and infinity become 0.
int toInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(clampFar(static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e7, 1e7)))));
}

// Reads the digits at `i` (at most a few, the rest skipped); `found` tells
// whether there were any.
int64_t readNumber(std::string_view s, size_t& i, bool& found) {
  int64_t n = 0;
  found = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Once n reaches a million, further digits are consumed but not added, so they cannot overflow
    // n or be read as commands.
    if (n < farAway) n = n * 10 + (s[i] - '0');
    found = true;
    ++i;
  }
  return std::min(n, farAway);
}

// hasSign is reported apart from the value because drawShape takes a signed x as a relative move,
// and "+0" would otherwise look like "0".
int64_t readSigned(std::string_view s, size_t& i, bool& hasSign, bool& found) {
  hasSign = false;
  int sign = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    hasSign = true;
    sign = s[i] == '-' ? -1 : 1;
    ++i;
  }
  return sign * readNumber(s, i, found);
}

// Indexed by digit value for 0 to 9 and by character code minus 54 for A to J, which gives 11 to
// 20; entry 10 is an empty filler that keeps the letters aligned. Each shape sets colour 0 first
// and moves relative to the pen, so the caller must place the pen.
constexpr std::array<std::string_view, 21> glyphs = {
    "c0bm-4,-3er5fd5gl5hu5",
    "c0u4ged7rl2",
    "c0bm-4,-3er5fdgm-6,2ddr7",
    "c0bm-4,-3er5fdgl2r2fddgl5h",
    "c0bm+1,-4g6r8bm-2,-3d5lr2",
    "c0bm+3,-4l7d3r6fddgl5h",
    "c0bm+3,-3hl5gd5fr5eu2hl5",
    "c0bm-3,-3ur7g5d2",
    "c0bul3huer5fdgl5gddfr5euuh",
    "c0bm-4,2fr5eu5hl5gdfr6",
    "",
    "c0bm-4,+4u5e3f3d5bm-5,-3c0r5",
    "c0bm-4,+4u8r5fddgl4r4fddgl5",
    "c0bm+2,-3hl4gd6fr4e",
    "c0bm-4,+4u8r5fd6gl5",
    "c0bm+2,-3ul6d8r6ubm-2,-3l3",
    "c0bm+2,-3ul6d8u3r5",
    "c0bm+2,-3hl4gd6fr4euul",
    "c0bm+2,-4d8u3l6u5d8",
    "c0bm-1,0u4rl2rd8rl2r",
    "c0bm+2,-4lr2ld8l5hu",
};

}  // namespace

// An index outside the table gives an empty shape, which drawShape treats as nothing to draw.
std::string_view glyphShape(int index) {
  if (index < 0 || index >= static_cast<int>(glyphs.size())) return {};
  return glyphs[static_cast<size_t>(index)];
}

// Walks the string one command at a time from the screen's pen. From (100,100), "bm+3,-2r4" moves
// to (103,98) without drawing, then draws a line to (107,98) and leaves the pen there. The colour
// is a reference, so a "c" command also affects later shapes of the same caller.
void drawShape(Screen& screen, std::string_view shape, int& colour) {
  int64_t x = screen.penX, y = screen.penY;
  bool jump = false;
  size_t i = 0;
  while (i < shape.size()) {
    const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(shape[i++])));
    int64_t dx = 0, dy = 0;
    bool found = false, hasSign = false;
    switch (ch) {
      case 'b':
        // Holds for the next move only; a colour command in between does not use it up.
        jump = true;
        continue;
      case 'c': {
        int64_t n = readNumber(shape, i, found);
        // The mask keeps the colour in 0 to 15, so "c17" gives 1. A "c" without digits leaves the
        // colour as it was.
        if (found) colour = static_cast<int>(n & 15);
        continue;
      }
      case 'u':
      case 'd':
      case 'l':
      case 'r':
      case 'e':
      case 'f':
      case 'g':
      case 'h': {
        int64_t n = readNumber(shape, i, found);
        // A letter without a number moves one pixel; an explicit 0 stays 0.
        if (!found) n = 1;
        // The letters e, f, g and h are the diagonals up-right, down-right, down-left and up-left.
        // They move n pixels on both axes, so "e3" is (+3,-3).
        const int sx = (ch == 'r' || ch == 'e' || ch == 'f') ? 1 : (ch == 'l' || ch == 'g' || ch == 'h') ? -1 : 0;
        const int sy = (ch == 'd' || ch == 'f' || ch == 'g') ? 1 : (ch == 'u' || ch == 'e' || ch == 'h') ? -1 : 0;
        dx = sx * n, dy = sy * n;
        break;
      }
      case 'm': {
        const int64_t a = readSigned(shape, i, hasSign, found);
        if (!found) continue;  // "m" without a point moves nowhere
        int64_t b = 0;
        bool bSign = false, bFound = false;
        // Without a comma b stays 0: a relative move then keeps its row, and an absolute one goes
        // to row 0.
        if (i < shape.size() && shape[i] == ',') {
          ++i;
          b = readSigned(shape, i, bSign, bFound);
        }
        // The sign of x alone decides for both axes: "m+5,-10" is an offset, whereas "m5,-10" goes
        // to column 5, row -10.
        if (hasSign) dx = a, dy = b;
        else dx = a - x, dy = b - y;
        break;
      }
      default:
        continue;  // blanks and letters the drawer does not know
    }
    const int64_t nx = clampFar(x + dx), ny = clampFar(y + dy);
    if (!jump)
      screen.line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(nx), static_cast<int>(ny), colour);
    jump = false;
    x = nx, y = ny;
  }
  // Stores the end point so that the next shape string can carry on from it.
  screen.penX = static_cast<int>(x);
  screen.penY = static_cast<int>(y);
}

namespace {

// The drawing steps of one symbol, in offsets from its position. Each step
// leaves the pen where shape strings go on from and sets the pen colour.
struct SymbolPen {
  Screen& s;
  // The symbol's position in pixels; the dx, dy and corner arguments below are offsets from it.
  int cx, cy;
  int symbolColour;
  // The colour of the latest step, which draw() starts with; it may differ from symbolColour.
  int colour;
  double aspect;

  // A negative c selects the symbol's own colour. The choice is also remembered for the next
  // draw(): the light blue stripe of 'P' in firstPass is the last step there, so the shape
  // secondPass adds for it is light blue too.
  int pick(int c) { return colour = (c < 0 ? symbolColour : c); }
  void dot(int dx, int dy, int c = -1) { s.pset(cx + dx, cy + dy, pick(c)); }
  void line(int x1, int y1, int x2, int y2, int c = -1) { s.line(cx + x1, cy + y1, cx + x2, cy + y2, pick(c)); }
  void box(int x1, int y1, int x2, int y2, int c = -1) { s.box(cx + x1, cy + y1, cx + x2, cy + y2, pick(c)); }
  void fillBox(int x1, int y1, int x2, int y2, int c = -1) { s.fillBox(cx + x1, cy + y1, cx + x2, cy + y2, pick(c)); }
  void circle(int dx, int dy, int r, int c = -1) { s.circle(cx + dx, cy + dy, r, pick(c), aspect); }
  // Takes its own aspect ratio in place of the screen's, for flattened or upright ovals.
  void ellipse(int dx, int dy, int r, double a, int c = -1) { s.circle(cx + dx, cy + dy, r, pick(c), a); }
  void arc(int dx, int dy, int r, double a0, double a1, int c = -1) {
    s.circle(cx + dx, cy + dy, r, pick(c), aspect, a0, a1);
  }
  // Flood fill in the symbol colour (or c), bounded by the fill colour (or border).
  void fill(int dx, int dy, int c = -1, int border = -1) {
    // With the default border the outline must be closed and in the fill colour itself, or the
    // flood runs on past the shape.
    const int f = pick(c);
    s.paint(cx + dx, cy + dy, f, border < 0 ? f : border);
  }
  void draw(std::string_view shape) { drawShape(s, shape, colour); }
  void snowflake(int dx) {
    line(dx - 5, -5, dx + 5, 5);
    line(dx - 5, 5, dx + 5, -5);
    line(dx - 7, 0, dx + 7, 0);
    line(dx, -6, dx, 6);
  }
};

bool in(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// One long else-if chain, so a character takes at most one branch. Those without a branch, such as
// '/' or '.', reach secondPass with the pen still at the centre dot.
void firstPass(SymbolPen& p, char c) {
  if (in(c, "=>bvfjakP")) {
    p.circle(-5, 4, 3);
    p.circle(5, 4, 3);
    if (c == 'b') {
      // Has no opening jump, so it is drawn from where the second circle leaves the pen.
      p.draw("u6l2r2d2l9h1r2fg3r5e3");
    } else {
      p.fillBox(-9, -1, 9, 2);
      if (c == 'P') p.fillBox(-7, 0, 7, 1, colours::lightBlue);
    }
  } else if (in(c, "][")) {
    p.box(-6, -6, 6, 6);
  } else if (in(c, "&}x")) {
    p.line(0, -6, 8, 0);
    p.line(0, -6, -8, 0);
    p.line(0, 6, 8, 0);
    p.line(0, 6, -8, 0);
  } else if (c == ';') {
    p.draw("l5m+5,-10m+5,10lm-4,-9m-4,+9");
  } else if (c == '#') {
    p.draw("d3m-6,+3m+3,-6m-4,-3r5m+2,-4m+2,+4r6m-5,+3m+3,+6m-6,-3");
    p.fill(0, -1);
  } else if (c == '\'') {
    p.draw("m-10,+2u2m+8,-4m+2,-6m+2,+6m+8,+4ddm-8,-2m-1,6f2l6e2m-2,-6");
    p.fill(0, -1);
  } else if (c == 'O') {
    p.circle(0, -10, 10);
    p.fillBox(-4, 0, 4, 4);
    p.fill(0, -10);
    // Drawn after the fill; a black curve put there earlier would lie under the flood colour or be
    // overpainted at its edge.
    p.ellipse(0, -10, 9, 2, colours::black);
  } else if (c == 'X') {
    p.circle(6, -4, 6);
    p.fillBox(0, 0, 12, 2);
    p.draw("l12u3m-15,-3g3e6g3h3f6h3m+15,-3u3l16r32");
  } else if (in(c, "Ys")) {
    p.draw("l8d3r15e3l10");
    p.fill(0, 1);
  } else if (c == 'o') {
    p.circle(0, 0, 8);
  } else if (c == ')') {
    p.arc(0, 0, 8, 0, 3.2);
  } else if (c == 'u') {
    p.arc(0, 0, 8, 3.2, 0);
  } else if (c == '!') {
    p.fillBox(-7, -5, -5, 5);
    p.fillBox(-2, -5, 2, 5);
    p.fillBox(5, -5, 7, 5);
  } else if (c == ',') {
    p.fillBox(-7, 1, 7, 5);
    p.fillBox(1, -5, 7, 5);
  } else if (c == '+') {
    p.fillBox(-3, -5, 3, 5);
    p.fillBox(-7, -2, 7, 2);
  } else if (c == '-') {
    p.line(0, -8, -7, -1);
    p.line(0, -8, 7, -1);
    p.box(-5, -2, 5, 4);
  } else if (c == '@') {
    p.arc(-7, 0, 18, 0, 2.1);
    p.arc(5, -4, 18, 4.2, 6.2);
    p.arc(5, 4, 18, 2.1, 4.2);
  } else if (in(c, "`pT(")) {
    p.arc(3, -3, 14, 0, 3.1);
    p.arc(26, 0, 16, 0, 2.5);
    p.arc(-21, 0, 13, 0, 3.3);
    p.arc(8, -16, 18, 0, 2.7);
    p.arc(-12, -12, 10, 0.4, 3.4);
    p.line(-35, 2, 17, 2);
    p.line(-12, 0, 41, 0);
    if (c == 'T') {
      p.draw("c15l40u5g15m+12,-25f7m+14,-25m+10,5m-22,27");
      // The outline was drawn in colour 15 by the shape string, so the flood in the symbol colour
      // needs white as its explicit border.
      p.fill(3, -5, -1, colours::white);
    }
  } else if (c == 't') {
    p.circle(2, -2, 2);
    p.circle(5, -4, 3);
    p.circle(8, -8, 5);
    p.circle(11, -13, 8);
    p.circle(14, -20, 12);
    p.circle(17, -28, 18);
  } else if (c == ':') {
    p.fillBox(-16, -3, 16, 0, colours::lightRed);
    p.fillBox(-2, -22, 4, 0, colours::brown);
    p.circle(-9, -8, 6, colours::brown);
    p.fill(-9, -8, colours::brown);
    p.circle(9, -6, 5, colours::brown);
    p.fill(9, -6, colours::brown);
    p.circle(0, -6, 6, colours::red);
    p.fill(0, -6, colours::red);
    p.arc(-20, -20, 30, 5.5, 1, colours::yellow);
    p.arc(20, -20, 26, 2.2, 4, colours::yellow);
    p.arc(-22, -14, 20, 5.5, 1, colours::yellow);
    p.arc(7, -16, 22, 2.2, 4, colours::yellow);
    p.arc(21, -14, 15, 2.2, 4, colours::yellow);
    p.arc(-3, -14, 17, 5.5, 1, colours::yellow);
  } else if (c == 'S') {
    p.ellipse(0, 0, 12, 0.3);
    p.ellipse(0, 0, 9, 0.3);
    p.line(12, -6, -12, 6);
    p.line(-12, -6, 12, 6);
  } else if (c == '\\') {
    p.line(0, -5, -7, 5);
    p.line(0, -5, 7, 5);
    p.line(-7, 5, 7, 5);
  } else if (c == '%') {
    p.circle(0, -3, 4);
    p.circle(-4, 3, 4);
    p.circle(4, 3, 4);
  } else if (c == 'z') {
    p.fillBox(-7, -5, 7, -4);
    p.fillBox(-7, -1, 7, 1);
    p.fillBox(-7, 4, 7, 5);
  } else if (c == 'w') {
    for (int dx : {-20, 0, 20}) p.arc(dx, 0, 10, 3.1, 0);
    // The lower row is shifted by 10, half the spacing of 20, so its arcs sit between those of the
    // upper row.
    for (int dx : {-30, -10, 10, 30}) p.arc(dx, 10, 10, 3.1, 0);
  } else if (c == '$') {
    p.circle(0, 0, 20, colours::yellow);
    p.line(-25, -20, -20, -15, colours::yellow);
    p.line(25, -20, 20, -15, colours::yellow);
    p.line(0, -27, 0, -20, colours::yellow);
  } else if (in(c, "<g")) {
    p.draw("c12m+8,+16m-16,-32r16m-12,8");
    // The flood stops at light red, so the outline's "c12" has to remain the same colour as
    // colours::lightRed.
    p.fill(-5, -15, colours::lightRed);
  } else if (in(c, "*e")) {
    p.snowflake(0);
    p.snowflake(25);
    p.snowflake(-22);
  } else if (c == '{') {
    // A field of 16 by 7 dots, 5 pixels apart.
    for (int i = -25; i <= 50; i += 5)
      for (int j = -20; j <= 10; j += 5) p.dot(i, j);
  } else if (c == 'Q') {
    for (int r : {1, 2, 4, 8, 16, 32, 64}) p.circle(0, 0, r);
  } else if (c == 'r') {
    p.fillBox(-4, -2, 4, 2);
    p.draw("l5m-4,-16m+4,-16rd32m+4,-16l7r7m-3,-16");
  } else if (in(c, "UR")) {
    p.circle(-10, 4, 3);
    p.circle(10, 4, 3);
    p.fillBox(-16, -1, 15, 3);
    p.draw("l31u8r5d3u3r5d3u3r5d3u3r5d3u3r5d3u3r3f3");
    if (c == 'R') {
      // The black boxes cut into the body filled above, so they must follow it.
      p.fillBox(-6, -5, 8, -2, colours::black);
      p.fillBox(0, -4, 3, 2, colours::black);
    }
  } else if (c == 'M') {
    p.draw("bg6u12f6e6d12lu10g5h5d10");
  } else if (in(c, "dK")) {
    p.draw("l2u8l6d8l4u10m+12,-6m+12,6d10l4u8l6d8l2");
    if (c == 'K') p.draw("l20u8r40d8l20");
  } else if (c == 'h') {
    p.draw("l20u8r8u12r2d12r8u6r22d6l22r22d8l9u5l5d5l7");
  }
}

// The area a grid-square or DX-country position stands for.
void areaShape(SymbolPen& p, Kivo& kivo, char c) {
  const double range = kivo.map.range;
  const int colour = kivo.map.tint ? 4 : 15;
  // Keeps the divisions below from meeting 0, a negative range or NaN.
  if (!(range > 0)) return;
  if (c == 'c' && range < 512) {
    // The size grows as the range shrinks. At range 256, s is 128: a circle of radius 128 centred
    // at offset (77,-26). From range 512 on nothing is drawn beyond the centre dot.
    const double s = 32768 / range;
    p.circle(toInt(0.6 * s), toInt(-0.2 * s), toInt(s), colour);
  } else if (c == 'q' && range < 64) {
    const double s = 8192 / range;
    p.box(toInt(-2 * s), toInt(-0.6 * s), toInt(s), toInt(0.55 * s), colour);
  } else if (c == '?' && range < 4) {
    const double s = 512 / range;
    p.box(toInt(-s), toInt(-0.6 * s), toInt(s), toInt(0.55 * s), colour);
  }
}

// Independent tests rather than a chain, so a character may match several, as 'a' does for its
// body and its extra marks. Shapes without a jump continue from the pen and colour firstPass left.
void secondPass(SymbolPen& p, Kivo& kivo, char c) {
  if (c == 'Y') p.draw("r3u15m-10,12r14m-3,-8");
  if (c == 's') p.draw("l4u4r8f3h6");
  if (c == 'g') {
    p.draw("c12rd7r16m-12,8");
    p.fill(3, -5, colours::lightRed);
  }
  if (in(c, "$p")) {
    p.arc(0, 0, 20, 3.1, 0, colours::yellow);
    p.line(-38, 0, -30, 0, colours::yellow);
    p.line(30, 0, 38, 0, colours::yellow);
    p.line(-25, 20, -20, 15, colours::yellow);
    p.line(25, 20, 20, 15, colours::yellow);
    p.line(0, 27, 0, 20, colours::yellow);
  }
  if (in(c, "\"eT"))
    for (int i : {-30, -16, -2, 12, 26, 40}) p.line(i, 8, i + 5, 15);
  if (in(c, "/@")) {
    p.circle(0, 0, 4);
    p.fill(0, -1);
  }
  // For ']' the cross goes inside the box from firstPass; '.' has the cross alone.
  if (in(c, ".]")) {
    p.line(-5, -5, 5, 5);
    p.line(-5, 5, 5, -5);
  }
  if (c == '}') {
    p.line(-7, 0, 7, 0);
    p.line(0, -6, 0, 6);
  }
  if (in(c, "va")) {
    p.draw("m-18,-3u4rd4u4r5d3ru3r5d3ru3r2f3");
    if (c == 'a') p.draw("bm-7,1c12l9dr4u5rd8lu3r5");
  }
  if (c == '=') p.draw("m-18,-4u3l2r8d3r8u3r2d3");
  if (c == 'j') p.draw("m-18,-4u4r7f5");
  if (in(c, "kf")) {
    p.draw("m+2,0u6r3f3d3l5");
    p.circle(15, 4, 3);
    if (c == 'f') p.fillBox(-14, -1, 4, -2, colours::lightRed);
  }
  // Fills outlines drawn by firstPass. ']', '}' and 'x' share those outlines but are left open.
  if (in(c, "[&\\")) p.fill(0, -1);
  if (in(c, ">P")) p.draw("m-15,-4e2r4d3u3r4f3");
  if (in(c, "_W")) {
    p.circle(0, 0, 8);
    p.fill(0, -1);
  }
  if (in(c, "cq?")) areaShape(p, kivo, c);
}

}  // namespace

void DrawSymbol(Kivo& kivo, double x, double y, char symbol, int colour) {
  Screen& s = kivo.dev.screen;
  // A position that cannot be projected draws nothing; toInt would otherwise turn it into pixel 0.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  SymbolPen p{s, toInt(x), toInt(y), colour & 15, colour & 15, circleAspect(kivo)};
  int glyph = -1;
  if (symbol >= 'A' && symbol <= 'J') {
    p.ellipse(0, 0, 8, 0.75 / kivo.core.verticalScale);
    // 'A' is 65, so it maps to glyph 11 and 'J' to 20.
    glyph = symbol - 54;
  } else if (symbol >= '0' && symbol <= '9') {
    p.fillBox(-5, -5, 6, 4);
    p.box(-7, -7, 8, 6);
    glyph = symbol - '0';
  }
  if (glyph >= 0) {
    // Makes the badge solid before the black strokes go on top.
    p.fill(0, -1);
    // Draws the glyph three times, one pixel apart, to thicken its strokes. The dot puts the pen
    // at each starting point, which the glyph's relative moves need.
    for (int start : {2, 1, 0}) {
      p.dot(start, 0, colours::black);
      p.draw(glyphShape(glyph));
    }
    return;
  }
  // Sets the pen to the centre and the colour to the symbol's before the passes. For a blank or a
  // character neither pass knows, this dot is all that appears.
  p.dot(0, 0);
  firstPass(p, symbol);
  secondPass(p, kivo, symbol);
}

// The two strings pair up by position: with "FHQS" and "dh-K", the reply "Q" is at index 2 and
// gives '-'. An empty reply, a longer one or an unlisted letter gives '/'. Matching is
// case-sensitive, so both strings must be edited together.
char symbolForReply(std::string_view letters, std::string_view symbols, const std::string& reply) {
  if (reply.size() != 1) return '/';
  const size_t at = letters.find(reply[0]);
  if (at == std::string_view::npos || at >= symbols.size()) return '/';
  return symbols[at];
}

std::string ChooseSymbol(Kivo& kivo) {
  const std::string reply =
      menuPrompt(kivo, "SYMBOLS:  Bldngs, DF, Fire, Latest, Mobiles, Objects, Packet, Vehicles, WX");
  // Only an empty reply to this first menu means no symbol; an empty reply to a submenu gives "/".
  if (reply.empty()) return {};
  // D, E, F and L are final here. The '.' entries hold the places of letters that open a submenu,
  // and the submenu's result replaces them.
  char symbol = symbolForReply("BDEFLMOPVW", ".\\!:L....W", reply);
  auto second = [&](const char* prompt, std::string_view letters, std::string_view symbols) {
    return symbolForReply(letters, symbols, menuPrompt(kivo, prompt));
  };
  if (reply == "B") {
    symbol = second("BUILDINGS:  FireDept, Hospital, QTH, School", "FHQS", "dh-K");
  } else if (reply == "M") {
    symbol = second("MOBILES:  Air, Balloon, Helo, biKe, Orbiting, Pwrboat, Rail, Sail", "ABHKOPRS", "'OXbSs=Y");
  } else if (reply == "O") {
    symbol = second("OBJECT TYPES: 0-9, Antenna, Bars, Circle, Dot, Hump, J, Kross, Quake, U, X, Z",
                    "0123456789ABCDHJKQUXZ", "0123456789r!o/),+Qu.z");
  } else if (reply == "P") {
    symbol =
        second("PACKET TYPES:  BBS, Digi, Gate, Mbox, Node, Portable, QTH, TcpIp, dXcluster", "BDGMNPQTX", "[#&]x;-}%");
  } else if (reply == "V") {
    const std::string r = menuPrompt(kivo, "VEHICLES:  Ambulance, Bus, Car, Firetruck, Jeep, LETTERS, RV, Truck, Van");
    // Tested before the table below, so the '.' paired with L there merely keeps the later letters
    // aligned.
    if (r == "L") symbol = second("SELECT VEHICLE LETTER between A - J", "ABCDEFGHIJ", "ABCDEFGHIJ");
    else symbol = symbolForReply("ABCFJLRTV", "aU>fj.Rkv", r);
  } else if (reply == "W") {
    const std::string r = menuPrompt(kivo, "WEATHER: Cloudy, slEEt, Fog, snOw, PrtlyCdy, Rain, Storms, $unny, Wx-rept");
    // Storms have a menu of their own; the '.' for S in the other table is a place holder.
    if (r == "S")
      symbol =
          second("STORMS:  Advisry, Emrgncy, Floods, Gale, Hurricane, torNado, Quake, Tstorm", "AEFGHNQT", "<!wg@tQT");
    else symbol = symbolForReply("CEFOPRS$W", "(e{*p\".$_", r);
  }
  return std::string(1, symbol);
}

void ShowSymbolFilter(Kivo& kivo) {
  const MapView& m = kivo.map;
  if (m.selectedSymbol == "L") {
    mapText(kivo, 1, 18, "ONLY LATEST  (within 2 hrs)");
  } else {
    mapText(kivo, 1, 18, "Displaying Just     Symbols");
    // The text starts in column 18 and leaves five blanks in columns 33 to 37, pixels 256 to 295,
    // so x = 276 puts the symbol in the middle of the gap. Without a selected symbol only the dot
    // shows.
    DrawSymbol(kivo, 276, 8, m.selectedSymbol.empty() ? ' ' : m.selectedSymbol[0], colours::white);
  }
  mapBox(kivo, 132, 0, 356, 14 * kivo.core.verticalScale, colours::yellow);
}

void DrawSymbolChart(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.clear();
  s.print("APRS SYMBOLS: ", false);
  const double vs = kivo.core.verticalScale;
  for (int c = 32; c <= 126; ++c) {
    // Eleven columns, 50 pixels apart, from x = 30 to 530. The 'A' (65) gives 1750 % 550 + 30 =
    // 130.
    const double x = ((50 * c - 1500) % 550) + 30;
    // Each character sits 3 units lower than the one before, so rows slope and the same column
    // comes round 33 units further down: blank (32) is at 36, '+' (43) at 69, and the last, 126,
    // at 318, each times the vertical scale.
    const double y = vs * (30 + 3 * c - 90);
    DrawSymbol(kivo, x, y, static_cast<char>(c), colours::yellow);
  }
}

}  // namespace kivo
