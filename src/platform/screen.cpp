#include "platform/screen.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <bit>
#include <cstring>
#include <numbers>

namespace kivo {

const uint32_t egaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Products of two screen-sized int ranges overflow 64 bits only in theory,
// but the callers pass whatever a projection produced.
using Wide = __int128;

// a / b rounded half away from zero, b > 0.
int64_t roundDiv(Wide a, Wide b) { return int64_t(a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b))); }

// An arc angle as the old display took it: the sign only asks for a radius
// line, the size is cut to one turn.
double arcAngle(double a) {
  if (std::isnan(a)) return 0;
  return std::min(std::fabs(a), kTwoPi);
}

// The radii and arc of a circle as the old display took them: the aspect
// is y radius / x radius, and above 1 the radius given is the y radius.
struct Ellipse {
  double rx = 0, ry = 0;
  bool arc = false;
  double a0 = 0, a1 = kTwoPi;

  Ellipse(int r, double aspect, std::optional<double> startAngle, std::optional<double> endAngle) {
    if (std::isnan(aspect)) aspect = 1;
    aspect = std::fabs(aspect);
    rx = r;
    ry = r * aspect;
    if (aspect > 1) {
      ry = r;
      rx = r / aspect;
    }
    arc = startAngle || endAngle;
    a0 = arcAngle(startAngle.value_or(0));
    a1 = arcAngle(endAngle.value_or(kTwoPi));
    if (a1 < a0) a1 += kTwoPi;  // the arc runs on through east
  }

  // Whether the point (dxReal, dyUp) from the centre lies within the arc.
  bool contains(double dxReal, double dyUp) const {
    if (!arc) return true;
    double t = std::atan2(dyUp * rx, dxReal * ry);  // the ellipse's own angle
    if (t < 0) t += kTwoPi;
    constexpr double eps = 1e-9;
    return (t >= a0 - eps && t <= a1 + eps) || (t + kTwoPi >= a0 - eps && t + kTwoPi <= a1 + eps);
  }

  // The rounded height of the ellipse in column k from its centre.
  int64_t heightAt(int64_t k) const {
    if (rx <= 0 || double(k) >= rx) return 0;
    const double t = double(k) / rx;
    return std::llround(ry * std::sqrt(std::max(0.0, 1 - t * t)));
  }
};

// lines[i] = (lines[i] & keep) | set for n cells.
void maskLines(uint16_t* lines, size_t n, uint16_t keep, uint16_t set) {
  for (size_t i = 0; i < n; ++i) lines[i] = uint16_t((lines[i] & keep) | set);
}

// Eight pixels of a glyph row at once: each glyph byte selects, byte by
// byte, between the foreground and the background colour.
const std::array<uint64_t, 256> glyphMasks = [] {
  std::array<uint64_t, 256> m{};
  for (int v = 0; v < 256; ++v) {
    uint8_t bytes[8];
    for (int gx = 0; gx < 8; ++gx) bytes[gx] = (v & (0x80 >> gx)) ? 0xFF : 0x00;
    std::memcpy(&m[size_t(v)], bytes, 8);
  }
  return m;
}();

}  // namespace

Screen::Screen()
    : supported_{ScreenMode::Ega640x350, ScreenMode::Cga640x200, ScreenMode::Mono640x200},
      pixels_(size_t(640) * 350, 0),
      text_(textRows, std::string(textCols, ' ')),
      textColour_(textRows, std::vector<int8_t>(textCols, 0)) {
  std::copy(std::begin(egaPalette), std::end(egaPalette), palette_.begin());
  layoutCells();
}

uint32_t egaDisplayColour(int n) {
  auto level = [n](int high, int low) { return uint32_t((n >> high & 1) * 0xAA + (n >> low & 1) * 0x55); };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

void Screen::setPaletteColour(int colour, uint32_t rgb) {
  uint32_t& entry = palette_[size_t(colour & 15)];
  if (entry == (rgb & 0xFFFFFF)) return;
  entry = rgb & 0xFFFFFF;
  ++generation_;
}

void Screen::layoutCells() {
  cellKey_.assign(size_t(textRows) * textCols, 0);
  cellDirty_.assign(size_t(textRows) * textCols, 0);
  cellPending_.assign(size_t(textRows) * textCols, 0);
  pending_ = false;
  topRow_ = 0;
  cellRowOf_.assign(size_t(height()), 0);
  cellLineBit_.assign(size_t(height()), 0);
  for (int y = 0; y < height(); ++y) {
    cellRowOf_[size_t(y)] = uint8_t(std::min(y / cellHeight(), textRows - 1));
    cellLineBit_[size_t(y)] = uint16_t(1u << (y % cellHeight()));
  }
}

void Screen::setSupportedModes(std::vector<ScreenMode> modes) { supported_ = std::move(modes); }

bool Screen::setMode(ScreenMode mode) {
  if (std::find(supported_.begin(), supported_.end(), mode) == supported_.end()) return false;
  mode_ = mode;
  std::copy(std::begin(egaPalette), std::end(egaPalette), palette_.begin());
  pixels_.assign(size_t(640) * size_t(height()), 0);
  layoutCells();
  clear();
  return true;
}

int Screen::shown(int colour) const {
  colour &= 15;
  if (mode_ == ScreenMode::Mono640x200) return colour ? 15 : 0;
  return colour;
}

void Screen::clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  std::fill(cellKey_.begin(), cellKey_.end(), 0u);
  std::fill(cellPending_.begin(), cellPending_.end(), uint16_t(0));
  pending_ = false;
  topRow_ = 0;
  for (auto& row : text_) row.assign(textCols, ' ');
  for (auto& row : textColour_) std::fill(row.begin(), row.end(), int8_t(0));
  cursorRow_ = cursorCol_ = 1;
  wrapPending_ = false;
  scrollLocked_ = false;
  touch();
}

void Screen::pset(int x, int y, int colour) {
  plot(x, y, uint8_t(shown(colour)));
  penX = x;
  penY = y;
  touch();
}

int Screen::point(int x, int y) const {
  if (x < 0 || x >= 640 || y < 0 || y >= height()) return -1;
  if (pending_) settleAt(x, y);
  return pixels_[rowStart(y) + size_t(x)];
}

void Screen::span(int x1, int x2, int y, uint8_t colour) {
  if (y < 0 || y >= height()) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, 639);
  if (x1 > x2) return;
  const size_t base = size_t(cellRowOf_[size_t(y)]) * textCols;
  const uint16_t bit = cellLineBit_[size_t(y)];
  // The span covers all 8 pixels of the cells wholeFirst to wholeLast: their
  // pending glyph row is overwritten anyway, so it is only forgotten.
  const int first = x1 >> 3, last = x2 >> 3;
  const int wholeFirst = (x1 + 7) >> 3, wholeLast = ((x2 + 1) >> 3) - 1;
  if (pending_) {
    // A partly covered cell keeps the rest of its glyph row: draw it first.
    auto settlePart = [&](int c) {
      if (c >= wholeFirst && c <= wholeLast) return;
      uint16_t& lines = cellPending_[base + size_t(c)];
      if (!(lines & bit)) return;
      lines &= uint16_t(~bit);
      drawGlyphLines(base + size_t(c), bit);
    };
    settlePart(first);
    if (last != first) settlePart(last);
    if (wholeFirst <= wholeLast)
      maskLines(&cellPending_[base + size_t(wholeFirst)], size_t(wholeLast - wholeFirst) + 1, uint16_t(~bit), 0);
  }
  std::fill_n(pixels_.begin() + std::ptrdiff_t(rowStart(y) + size_t(x1)), x2 - x1 + 1, colour);
  maskLines(&cellDirty_[base + size_t(first)], size_t(last - first) + 1, 0xFFFF, bit);
}

void Screen::column(int x, int y1, int y2, uint8_t colour) {
  if (x < 0 || x >= 640) return;
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height() - 1);
  if (y1 > y2) return;
  // A text row at a time: the column touches one cell in each, whose
  // pending glyph rows are drawn first, as the column covers one pixel of 8.
  const int ch = cellHeight();
  const size_t c = size_t(x >> 3);
  for (int y = y1; y <= y2;) {
    const int row = cellRowOf_[size_t(y)], top = row * ch;
    const int end = std::min(y2, top + ch - 1);
    // The cell's line bits from y - top to end - top.
    const uint16_t lines = uint16_t(((2u << (end - top)) - 1) & ~((1u << (y - top)) - 1));
    const size_t cell = size_t(row) * textCols + c;
    if (const uint16_t todo = cellPending_[cell] & lines) {
      cellPending_[cell] &= uint16_t(~todo);
      drawGlyphLines(cell, todo);
    }
    cellDirty_[cell] |= lines;
    // Scrolling turns the rows round by whole text rows: these lie one after the other.
    for (size_t at = rowStart(y) + size_t(x); y <= end; ++y, at += 640) pixels_[at] = colour;
  }
}

void Screen::line(int x1, int y1, int x2, int y2, int colour, uint16_t pattern) {
  const uint8_t c = uint8_t(shown(colour));
  penX = x2;
  penY = y2;
  touch();
  // Step i of n lands on the rounded point i/n of the way; the pattern bit
  // of step i is bit 15 - i mod 16, so the pattern runs on along the line.
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) {
    if (pattern & 0x8000) plot(x1, y1, c);
    return;
  }
  // Only the steps that can land on the screen are walked, so a line to a
  // far-away projected point costs no more than one across the screen.
  double lo = 0, hi = double(n);
  auto clipAxis = [&](int64_t start, int64_t delta, int limit) {
    if (delta == 0) return start >= 0 && start < limit;
    double t1 = (-0.5 - double(start)) * double(n) / double(delta);
    double t2 = (double(limit) - 0.5 - double(start)) * double(n) / double(delta);
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
    return lo <= hi;
  };
  if (!clipAxis(x1, dx, 640) || !clipAxis(y1, dy, height())) return;
  const int64_t first = std::max<int64_t>(0, int64_t(std::floor(lo)) - 1);
  const int64_t last = std::min<int64_t>(n, int64_t(std::ceil(hi)) + 1);
  constexpr int64_t narrow = int64_t{1} << 30;
  if (n >= narrow) {
    for (int64_t i = first; i <= last; ++i) {
      if (!((pattern >> (15 - i % 16)) & 1)) continue;
      const int64_t x = x1 + roundDiv(Wide(i) * dx, n);
      const int64_t y = y1 + roundDiv(Wide(i) * dy, n);
      if (x >= 0 && x < 640 && y >= 0 && y < height()) plot(int(x), int(y), c);
    }
    return;
  }
  // The same points stepped: round(i * |d| / n) is the quotient of
  // (2 i |d| + n) by 2n, which grows by at most one a step as |d| <= n.
  struct Step {
    int64_t q, r, add, den, sign;
    Step(int64_t d, int64_t n, int64_t from) : add(2 * std::llabs(d)), den(2 * n), sign(d < 0 ? -1 : 1) {
      const int64_t num = from * add + n;
      q = num / den;
      r = num % den;
    }
    void next() {
      r += add;
      if (r >= den) r -= den, ++q;
    }
  } sx(dx, n, first), sy(dy, n, first);
  const int h = height();
  for (int64_t i = first; i <= last; ++i, sx.next(), sy.next()) {
    if (!((pattern >> (15 - i % 16)) & 1)) continue;
    const int64_t x = x1 + sx.sign * sx.q, y = y1 + sy.sign * sy.q;
    if (x >= 0 && x < 640 && y >= 0 && y < h) plot(int(x), int(y), c);
  }
}

void Screen::box(int x1, int y1, int x2, int y2, int colour) {
  const uint8_t c = uint8_t(shown(colour));
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  // The sides run between the two spans, which already drew their ends;
  // a side or a span that lies on the other one is drawn once.
  span(x1, x2, top, c);
  if (bottom != top) span(x1, x2, bottom, c);
  if (int64_t(bottom) - top >= 2) {
    column(x1, top + 1, bottom - 1, c);
    if (x2 != x1) column(x2, top + 1, bottom - 1, c);
  }
  penX = x2;
  penY = y2;
  touch();
}

void Screen::fillBox(int x1, int y1, int x2, int y2, int colour) {
  const uint8_t c = uint8_t(shown(colour));
  if (y1 > y2) std::swap(y1, y2);
  const int top = std::max(y1, 0), bottom = std::min(y2, height() - 1);
  for (int y = top; y <= bottom; ++y) span(x1, x2, y, c);
  penX = x2;
  penY = y2;
  touch();
}

void Screen::circle(int cx, int cy, int r, int colour, double aspect, std::optional<double> startAngle,
                    std::optional<double> endAngle) {
  const uint8_t c = uint8_t(shown(colour));
  touch();
  if (r < 0) {
    penX = cx;
    penY = cy;
    return;
  }
  const Ellipse e(r, aspect, startAngle, endAngle);
  const double rx = e.rx;
  const bool arc = e.arc;
  const double a0 = e.a0, a1 = e.a1;
  auto inArc = [&](double dxReal, double dyUp) { return e.contains(dxReal, dyUp); };
  auto heightAt = [&](int64_t k) { return e.heightAt(k); };
  auto endPoint = [&](double a, int& x, int& y) {
    x = cx + int(std::lround(e.rx * std::cos(a)));
    y = cy - int(std::lround(e.ry * std::sin(a)));
  };

  // Column by column: the outline's height in column k is the rounded
  // ellipse height there; where it drops by more than a pixel to the next
  // column, each of the two columns covers half of the drop, so the outline
  // stays closed (a fill inside never leaks) at every size and aspect.
  const int64_t last = std::llround(rx);  // the column where the outline meets the axis
  const int h = height();
  auto drawColumn = [&](int64_t k, int64_t x, double dxReal) {
    const int64_t a = heightAt(k);
    int64_t low = a, top = a;
    if (k == last) {
      low = 0;
    } else if (const int64_t b = heightAt(k + 1); a - b > 1) {
      low = (a + b) / 2 + 1;
    }
    if (k > 0) {
      if (const int64_t p = heightAt(k - 1); p - a > 1) top = (p + a) / 2;
    }
    for (int sign = -1; sign <= 1; sign += 2) {
      const int64_t yA = int64_t(cy) + sign * low, yB = int64_t(cy) + sign * top;
      const int64_t y0 = std::max<int64_t>(std::min(yA, yB), 0);
      const int64_t y1 = std::min<int64_t>(std::max(yA, yB), h - 1);
      for (int64_t y = y0; y <= y1; ++y)
        if (inArc(dxReal, double(int64_t(cy) - y))) plot(int(x), int(y), c);
    }
  };
  // Only the columns on the screen are visited: k = x - cx on the right
  // half, k = cx - x on the left.
  const int64_t rightEnd = std::min<int64_t>(639, int64_t(cx) + last);
  for (int64_t x = std::max<int64_t>(0, cx); x <= rightEnd; ++x) drawColumn(x - cx, x, double(x - cx));
  const int64_t leftEnd = std::min<int64_t>(639, int64_t(cx) - 1);
  for (int64_t x = std::max<int64_t>(0, int64_t(cx) - last); x <= leftEnd; ++x) drawColumn(cx - x, x, double(x - cx));

  if (arc) {
    int x, y;
    endPoint(a0, x, y);
    plot(x, y, c);
    endPoint(a1, x, y);
    plot(x, y, c);
    if (startAngle && *startAngle < 0) {
      endPoint(a0, x, y);
      line(cx, cy, x, y, colour);
    }
    if (endAngle && *endAngle < 0) {
      endPoint(a1, x, y);
      line(cx, cy, x, y, colour);
    }
  }
  penX = cx;
  penY = cy;
}

void Screen::paint(int x, int y, int fillColour, int borderColour) {
  const uint8_t fill = uint8_t(shown(fillColour));
  const uint8_t border = uint8_t(shown(borderColour));
  penX = x;
  penY = y;
  const int h = height();
  if (x < 0 || x >= 640 || y < 0 || y >= h) return;
  settle();
  auto at = [&](int px, int py) -> uint8_t& { return pixels_[rowStart(py) + size_t(px)]; };
  if (at(x, y) == border) return;
  touch();
  std::fill(cellKey_.begin(), cellKey_.end(), 0u);

  // Scan-line fill over a stack of seeds; `done` keeps pixels that already
  // have the fill colour from being visited again.
  std::vector<uint8_t> done(pixels_.size(), 0);
  std::vector<std::pair<int, int>> seeds{{x, y}};
  auto open = [&](int px, int py) { return at(px, py) != border && !done[size_t(py) * 640 + size_t(px)]; };
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < 639 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      at(px, sy) = fill;
      done[size_t(sy) * 640 + size_t(px)] = 1;
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !inRun) seeds.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
}

// ---- text ----

void Screen::locate(int row, int col) {
  cursorRow_ = std::clamp(row, 1, textRows);
  cursorCol_ = std::clamp(col, 1, textCols);
  wrapPending_ = false;
}

void Screen::setColour(int foreground, int background) {
  fg_ = foreground & 15;
  bg_ = background & 15;
}

void Screen::drawChar(int row, int col, unsigned char ch, int fg, int bg) {
  if (row < 1 || row > textRows || col < 1 || col > textCols) return;
  const uint8_t f = uint8_t(shown(fg)), b = uint8_t(shown(bg));
  const size_t cell = size_t(row - 1) * textCols + size_t(col - 1);
  const uint32_t want = 0x10000u | uint32_t(ch) | uint32_t(f) << 8 | uint32_t(b) << 12;
  // The cell shows just this already, but for the lines drawn over since.
  const uint16_t lines = cellKey_[cell] == want ? cellDirty_[cell] : uint16_t(0xFFFF);
  if (lines == 0) return;
  cellKey_[cell] = want;
  cellDirty_[cell] = 0;
  cellPending_[cell] |= lines;
  pending_ = true;
  text_[size_t(row - 1)][size_t(col - 1)] = char(ch);
  textColour_[size_t(row - 1)][size_t(col - 1)] = int8_t(f);
}

void Screen::drawGlyphLines(size_t cell, uint16_t lines) const {
  const int ch_h = cellHeight();
  const uint32_t key = cellKey_[cell];
  const unsigned char ch = static_cast<unsigned char>(key & 0xFF);
  const uint8_t f = uint8_t(key >> 8 & 15), b = uint8_t(key >> 12 & 15);
  const uint8_t* glyph = ch_h == 14 ? glyph14(ch) : glyph8(ch);
  const uint64_t fgRow = 0x0101010101010101ULL * f, bgRow = 0x0101010101010101ULL * b;
  const int top = int(cell / textCols) * ch_h;
  const size_t x0 = cell % textCols * 8;
  lines &= uint16_t((1u << ch_h) - 1);  // a printed cell pends all 16 bits
  // Scrolling turns the rows round by whole text rows, so a cell's pixel
  // rows always lie one after the other.
  const size_t start = rowStart(top) + x0;
  for (; lines != 0; lines &= uint16_t(lines - 1)) {
    const int gy = std::countr_zero(lines);
    const uint64_t m = glyphMasks[glyph[gy]];
    const uint64_t px = (fgRow & m) | (bgRow & ~m);
    std::memcpy(&pixels_[start + size_t(gy) * 640], &px, 8);
  }
}

void Screen::unturnRows() const {
  std::rotate(pixels_.begin(), pixels_.begin() + std::ptrdiff_t(size_t(topRow_) * 640), pixels_.end());
  topRow_ = 0;
}

void Screen::drawPendingCells() const {
  pending_ = false;
  for (size_t cell = 0; cell < cellPending_.size(); ++cell) {
    const uint16_t lines = cellPending_[cell];
    if (lines == 0) continue;
    cellPending_[cell] = 0;
    drawGlyphLines(cell, lines);
  }
}

void Screen::settleAt(int x, int y, bool whole) const {
  const size_t cell = size_t(cellRowOf_[size_t(y)]) * textCols + size_t(x >> 3);
  const uint16_t bit = cellLineBit_[size_t(y)];
  if (!(cellPending_[cell] & bit)) return;
  cellPending_[cell] &= uint16_t(~bit);
  if (!whole) drawGlyphLines(cell, bit);
}

void Screen::scrollUp() {
  // The top text row's pixels become the new bottom row, blank.
  const size_t rowBytes = size_t(cellHeight()) * 640;
  std::fill_n(pixels_.begin() + std::ptrdiff_t(rowStart(0)), rowBytes, uint8_t(0));
  topRow_ += cellHeight();
  if (topRow_ >= height()) topRow_ -= height();
  // The cells move up with their pixels; the new bottom row is blank pixels.
  std::move(cellKey_.begin() + textCols, cellKey_.end(), cellKey_.begin());
  std::fill(cellKey_.end() - textCols, cellKey_.end(), 0u);
  std::move(cellDirty_.begin() + textCols, cellDirty_.end(), cellDirty_.begin());
  std::move(cellPending_.begin() + textCols, cellPending_.end(), cellPending_.begin());
  std::fill(cellPending_.end() - textCols, cellPending_.end(), uint16_t(0));
  text_.erase(text_.begin());
  text_.emplace_back(textCols, ' ');
  textColour_.erase(textColour_.begin());
  textColour_.emplace_back(textCols, int8_t(0));
}

void Screen::newLine() {
  wrapPending_ = false;
  cursorCol_ = 1;
  if (cursorRow_ >= textRows) {
    cursorRow_ = textRows;
    if (!scrollLocked_) scrollUp();
  } else {
    ++cursorRow_;
  }
}

void Screen::print(std::string_view text, bool lineEnd) {
  // What drawChar does, a row's run at a time with the colours worked out once.
  const uint8_t f = uint8_t(shown(fg_)), b = uint8_t(shown(bg_));
  const uint32_t colours = 0x10000u | uint32_t(f) << 8 | uint32_t(b) << 12;
  size_t i = 0;
  while (i < text.size()) {
    if (wrapPending_) newLine();
    const size_t row = size_t(cursorRow_ - 1), col0 = size_t(cursorCol_ - 1);
    const size_t n = std::min(text.size() - i, size_t(textCols) - col0);
    const size_t cell0 = row * textCols + col0;
    uint32_t* key = &cellKey_[cell0];
    uint16_t* dirty = &cellDirty_[cell0];
    uint16_t* pendingLines = &cellPending_[cell0];
    char* rowText = &text_[row][col0];
    int8_t* rowColour = &textColour_[row][col0];
    const char* from = text.data() + i;
    uint16_t anyLines = 0;
    for (size_t k = 0; k < n; ++k) {
      const unsigned char ch = static_cast<unsigned char>(from[k]);
      const uint32_t want = colours | ch;
      if (key[k] == want) {
        // Shown already, text and colour too: only the lines drawn over since
        // are due, OR-ed in without testing for none.
        anyLines |= dirty[k];
        pendingLines[k] |= dirty[k];
        dirty[k] = 0;
        continue;
      }
      key[k] = want;
      dirty[k] = 0;
      pendingLines[k] = 0xFFFF;
      anyLines = 0xFFFF;
      rowText[k] = char(ch);
      rowColour[k] = int8_t(f);
    }
    if (anyLines) pending_ = true;
    i += n;
    if (col0 + n == size_t(textCols)) {
      cursorCol_ = textCols;
      wrapPending_ = true;
    } else {
      cursorCol_ = int(col0 + n) + 1;
    }
  }
  if (lineEnd) newLine();
  touch();
}

void Screen::printFramedRow(int row, std::string_view text, int boxColour) {
  locate(row, 1);
  print(text, false);
  const int h = cellHeight();
  box(0, (row - 1) * h, 639, row * h - 1, boxColour);
}

void Screen::printAt(int row, int col, std::string_view text, int foreground, int background) {
  touch();
  if (row < 1 || row > textRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t c = int64_t(col) + int64_t(i);
    if (c > textCols) break;
    if (c >= 1) drawChar(row, int(c), static_cast<unsigned char>(text[i]), foreground, background);
  }
}

std::string Screen::textAt(int row, int col, int len) const {
  len = std::clamp(len, 0, textCols);
  std::string out(size_t(len), ' ');
  if (row < 1 || row > textRows) return out;
  for (int i = 0; i < len; ++i) {
    const int64_t c = int64_t(col) + i;
    if (c >= 1 && c <= textCols) out[size_t(i)] = text_[size_t(row - 1)][size_t(c - 1)];
  }
  return out;
}

int Screen::textColourAt(int row, int col) const {
  if (row < 1 || row > textRows || col < 1 || col > textCols) return -1;
  return textColour_[size_t(row - 1)][size_t(col - 1)];
}

}  // namespace kivo
