/*
 * Scales text rows and circles to the screen and passes lines, boxes and text on to it in whole
 * pixels. Lines and boxes drop non-finite ends first, then are held to the same margin by
 * different means: a line is clipped along its own slope, while a box has each corner clamped.
 */
#include "base/screen_draw.h"

#include <algorithm>
#include <cmath>

#include "base/kivo.h"
#include "base/text.h"

namespace kivo {

namespace {

// How far off the screen drawing coordinates are kept; enough that no line
// or shape that touches the screen changes.
constexpr double margin = 1024;

int toPixel(double v) { return static_cast<int>(std::nearbyint(v)); }

double clampCoord(double v, double hi) { return std::clamp(v, -margin, hi + margin); }

}  // namespace

// Clamping comes before the cast to int, which a huge value would overflow. NaN passes through the
// clamp, so callers test for it.
int screenPixel(double v, double hi) { return toPixel(clampCoord(v, hi)); }

double rowHeight(const Kivo& kivo) { return 14 * kivo.core.verticalScale; }

double circleAspect(const Kivo& kivo) { return kivo.dev.screen.height() / 480.0; }

std::string numberString(double x) { return rtrim(numberText(x)); }

void mapLine(Kivo& kivo, double x1, double y1, double x2, double y2, int colour, uint16_t pattern) {
  Screen& screen = kivo.dev.screen;
  const double loX = -margin, hiX = screen.width() + margin;
  const double loY = -margin, hiY = screen.height() + margin;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // Liang-Barsky: cut the segment to the drawing area.
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - loX, hiX - x1, y1 - loY, hiY - y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the line is wholly inside or outside it, and dividing by zero is
    // avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    // Entering edges raise t0, leaving ones lower t1. From x -3024 to 976, the left edge at -1024
    // gives t0 = 0.5.
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    // It leaves before it enters, so no part lies within the area.
    if (t0 > t1) return;
  }
  screen.line(toPixel(x1 + t0 * dx), toPixel(y1 + t0 * dy), toPixel(x1 + t1 * dx), toPixel(y1 + t1 * dy), colour,
              pattern);
}

void mapBox(Kivo& kivo, double x1, double y1, double x2, double y2, int colour) {
  Screen& screen = kivo.dev.screen;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const double w = screen.width(), h = screen.height();
  screen.box(screenPixel(x1, w), screenPixel(y1, h), screenPixel(x2, w), screenPixel(y2, h), colour);
}

void mapText(Kivo& kivo, int row, int col, std::string_view text) {
  Screen& screen = kivo.dev.screen;
  screen.printAt(row, col, text, screen.foreground(), screen.background());
}

}  // namespace kivo
