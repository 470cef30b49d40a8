// The Screen keeps glyphs pending, remembers what each cell shows and skips
// what is drawn already, and draws the whole-cell runs of spans and the
// sides of boxes a cell row at a time. A plain model that draws every pixel
// at once, with none of that, must give the same pixels and text after any
// mix of text, row boxes, boxes with ends in mid-cell, scrolling and mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.h"

namespace kivo {
namespace {

class Model {
public:
  explicit Model(ScreenMode mode)
      : mono_(mode == ScreenMode::Mono640x200),
        h_(mode == ScreenMode::Ega640x350 ? 350 : 200),
        ch_(mode == ScreenMode::Ega640x350 ? 14 : 8) {
    clear();
  }
  int cellHeight() const { return ch_; }
  const std::vector<uint8_t>& pixels() const { return px_; }
  const std::string& text(int row) const { return text_[size_t(row - 1)]; }
  int colourAt(int row, int col) const { return colour_[size_t(row - 1)][size_t(col - 1)]; }

  void clear() {
    px_.assign(size_t(640) * size_t(h_), 0);
    text_.assign(25, std::string(80, ' '));
    colour_.assign(25, std::vector<int>(80, 0));
    row_ = col_ = 1;
    wrap_ = locked_ = false;
  }
  void setScrollLock(bool locked) { locked_ = locked; }
  void locate(int row, int col) {
    row_ = std::clamp(row, 1, 25);
    col_ = std::clamp(col, 1, 80);
    wrap_ = false;
  }
  void setColour(int fg, int bg) {
    fg_ = fg & 15;
    bg_ = bg & 15;
  }
  void print(const std::string& t, bool lineEnd) {
    for (char c : t) {
      if (wrap_) newLine();
      glyph(row_, col_, static_cast<unsigned char>(c), fg_, bg_);
      if (col_ == 80) wrap_ = true;
      else ++col_;
    }
    if (lineEnd) newLine();
  }
  void printAt(int row, int col, const std::string& t, int fg, int bg) {
    for (size_t i = 0; i < t.size(); ++i) {
      const int c = col + int(i);
      if (c > 80) break;
      if (c >= 1 && row >= 1 && row <= 25) glyph(row, c, static_cast<unsigned char>(t[i]), fg, bg);
    }
  }
  void pset(int x, int y, int colour) { set(x, y, shown(colour)); }
  void box(int x1, int y1, int x2, int y2, int colour) {
    const uint8_t c = shown(colour);
    for (int y : {y1, y2})
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) set(x, y, c);
    for (int x : {x1, x2})
      for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) set(x, y, c);
  }
  void fillBox(int x1, int y1, int x2, int y2, int colour) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) set(x, y, shown(colour));
  }

  void paint(int x, int y, int fillColour, int borderColour) {
    const uint8_t fill = shown(fillColour), border = shown(borderColour);
    auto at = [&](int px, int py) { return size_t(py) * 640 + size_t(px); };
    if (x < 0 || x >= 640 || y < 0 || y >= h_ || px_[at(x, y)] == border) return;
    // Every pixel joined to the seed by steps up, down, left or right that
    // do not cross the border colour.
    std::vector<bool> seen(px_.size(), false);
    std::vector<std::pair<int, int>> todo{{x, y}};
    seen[at(x, y)] = true;
    while (!todo.empty()) {
      const auto [px, py] = todo.back();
      todo.pop_back();
      for (auto [nx, ny] : {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
        if (nx < 0 || nx >= 640 || ny < 0 || ny >= h_ || seen[at(nx, ny)] || px_[at(nx, ny)] == border) continue;
        seen[at(nx, ny)] = true;
        todo.emplace_back(nx, ny);
      }
      px_[at(px, py)] = fill;
    }
  }

private:
  uint8_t shown(int colour) const {
    colour &= 15;
    return uint8_t(mono_ ? (colour ? 15 : 0) : colour);
  }
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && x < 640 && y >= 0 && y < h_) px_[size_t(y) * 640 + size_t(x)] = c;
  }
  void glyph(int row, int col, unsigned char ch, int fg, int bg) {
    const uint8_t* g = ch_ == 14 ? glyph14(ch) : glyph8(ch);
    for (int gy = 0; gy < ch_; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        set((col - 1) * 8 + gx, (row - 1) * ch_ + gy, (g[gy] & (0x80 >> gx)) ? shown(fg) : shown(bg));
    text_[size_t(row - 1)][size_t(col - 1)] = char(ch);
    colour_[size_t(row - 1)][size_t(col - 1)] = shown(fg);
  }
  void newLine() {
    wrap_ = false;
    col_ = 1;
    if (row_ < 25) {
      ++row_;
      return;
    }
    if (locked_) return;
    px_.erase(px_.begin(), px_.begin() + std::ptrdiff_t(640 * ch_));
    px_.resize(size_t(640) * size_t(h_), 0);
    text_.erase(text_.begin());
    text_.emplace_back(80, ' ');
    colour_.erase(colour_.begin());
    colour_.emplace_back(80, 0);
  }

  bool mono_;
  int h_, ch_;
  std::vector<uint8_t> px_;
  std::vector<std::string> text_;
  std::vector<std::vector<int>> colour_;
  int row_ = 1, col_ = 1, fg_ = 15, bg_ = 0;
  bool wrap_ = false, locked_ = false;
};

TEST(ScreenModel, TextAndBoxesMatchAScreenDrawnPixelByPixel) {
  const std::vector<std::string> texts = {
      "Pos:DL1ABC-9>APRS,WIDE2-1:!5230.00N/01320.00E>",
      "Pos:DL1ABC-9>APRS,WIDE2-1:!5230.00N/01320.00E-",
      "Bcn:OE3XYZ",
      "    ",
      std::string(80, 'M'),
      std::string(79, ' '),
      "Long",
  };
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200, ScreenMode::Mono640x200}) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
      Screen s;
      s.setMode(mode);
      Model m(mode);
      const int ch = m.cellHeight(), h = s.height();
      std::mt19937 rng(seed);
      auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      // Cell edges and the screen's edges are where the whole-cell runs start and stop.
      auto x = [&] { return pick(0, 1) ? pick(-20, 660) : pick(0, 80) * 8 + pick(-1, 1); };
      auto y = [&] { return pick(0, 1) ? pick(-20, h + 20) : pick(0, 25) * ch + pick(-1, 1); };
      for (int i = 0; i < 400; ++i) {
        switch (pick(0, 9)) {
          case 0:
          case 1:
          case 2: {  // the received-line rows, the same texts again and again
            const std::string& t = texts[size_t(pick(0, int(texts.size()) - 1))];
            const int row = pick(22, 25), col = pick(0, 3) ? 1 : pick(1, 80);
            const int fg = pick(0, 2) ? 10 : pick(0, 15), bg = pick(0, 3) ? 0 : pick(0, 15);
            const bool lineEnd = pick(0, 5) == 0;  // may wrap and scroll
            s.setColour(fg, bg);
            m.setColour(fg, bg);
            s.locate(row, col);
            m.locate(row, col);
            s.print(t, lineEnd);
            m.print(t, lineEnd);
            break;
          }
          case 3: {
            const int row = pick(-1, 26), col = pick(-5, 82), fg = pick(0, 15), bg = pick(0, 15);
            s.printAt(row, col, "KIVO kivo", fg, bg);
            m.printAt(row, col, "KIVO kivo", fg, bg);
            break;
          }
          case 4:
          case 5: {  // a row box, as round a status or received line
            const int row = pick(20, 25), colour = pick(0, 15);
            s.box(0, (row - 1) * ch, 639, row * ch - 1, colour);
            m.box(0, (row - 1) * ch, 639, row * ch - 1, colour);
            break;
          }
          case 6: {
            const int x1 = x(), y1 = y(), x2 = pick(0, 3) ? x() : x1, y2 = pick(0, 3) ? y() : y1 + pick(-2, 2);
            const int colour = pick(0, 15);
            s.box(x1, y1, x2, y2, colour);
            m.box(x1, y1, x2, y2, colour);
            break;
          }
          case 7: {  // thin fills are spans with ends anywhere
            const int x1 = x(), y1 = y(), x2 = x(), y2 = y1 + pick(-1, 1), colour = pick(0, 15);
            s.fillBox(x1, y1, x2, y2, colour);
            m.fillBox(x1, y1, x2, y2, colour);
            break;
          }
          case 8: {
            const int px = x(), py = y(), colour = pick(0, 15);
            s.pset(px, py, colour);
            m.pset(px, py, colour);
            break;
          }
          default:
            if (pick(0, 30) == 0) {  // a fill forgets what every cell shows
              const int px = x(), py = y(), fill = pick(0, 15), border = pick(0, 15);
              s.paint(px, py, fill, border);
              m.paint(px, py, fill, border);
            } else if (pick(0, 40) == 0) {
              s.clear();
              m.clear();
            } else {
              const bool locked = pick(0, 3) == 0;
              s.setScrollLock(locked);
              m.setScrollLock(locked);
            }
            break;
        }
        // Reading one pixel settles only its cell's glyph row.
        const int px = pick(0, 639), py = pick(0, h - 1);
        ASSERT_EQ(s.point(px, py), m.pixels()[size_t(py) * 640 + size_t(px)])
            << "mode " << int(mode) << " seed " << seed << " step " << i << " at " << px << "," << py;
        if (i % 50 == 49) {
          ASSERT_EQ(s.pixels(), m.pixels()) << "mode " << int(mode) << " seed " << seed << " step " << i;
        }
      }
      ASSERT_EQ(s.pixels(), m.pixels()) << "mode " << int(mode) << " seed " << seed;
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(s.textAt(row, 1, 80), m.text(row)) << "row " << row;
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(s.textColourAt(row, col), m.colourAt(row, col));
      }
    }
  }
}

// A framed row waits until the screen is next touched, and one that the
// next framed row covers is never drawn: runs of them with other drawing,
// colour changes and pen moves between, and the screen read only now and
// then, must leave what locate, print and a row box each time leave.
TEST(ScreenModel, FramedRowsLeaveWhatPrintAndBoxLeave) {
  const std::vector<std::string> texts = {
      "Pos:DL1ABC-9    211200 !5230.00N/01320.00E>" + std::string(35, ' '),
      "Bcn:DL1ABC-9    211200 >on the air" + std::string(45, ' '),
      "Msg:short",
      std::string(80, 'W'),
      "",
      std::string(85, 'X'),  // wraps onto the next row, and from row 25 scrolls
  };
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Mono640x200}) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
      Screen s;
      s.setMode(mode);
      Model m(mode);
      const int ch = m.cellHeight();
      int modelPenX = 0, modelPenY = 0;
      std::mt19937 rng(seed);
      auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      for (int i = 0; i < 300; ++i) {
        switch (pick(0, 9)) {
          case 5: {
            const int fg = pick(0, 15), bg = pick(0, 2) ? 0 : pick(0, 15);
            s.setColour(fg, bg);
            m.setColour(fg, bg);
            break;
          }
          case 6: {
            const int x = pick(0, 639), y = pick(0, s.height() - 1), colour = pick(0, 15);
            s.pset(x, y, colour);
            m.pset(x, y, colour);
            modelPenX = x;
            modelPenY = y;
            break;
          }
          case 7:  // the pen set by hand, as draw strings do
            s.penX = modelPenX = pick(0, 639);
            s.penY = modelPenY = pick(0, 349);
            break;
          case 8: {  // a notice at the cursor the echo left, or at a place of its own
            const int row = pick(1, 25);
            if (pick(0, 1)) {
              s.locate(row, 5);
              m.locate(row, 5);
            }
            s.print("| BEACON-LOG=BL211200.LOG", false);
            m.print("| BEACON-LOG=BL211200.LOG", false);
            break;
          }
          default: {  // mostly the echo row, now and then another
            const std::string& t = texts[size_t(pick(0, int(texts.size()) - 1))];
            const int row = pick(0, 5) ? 24 : pick(22, 25), colour = pick(0, 5) ? 10 : pick(0, 15);
            s.printFramedRow(row, t, colour);
            m.locate(row, 1);
            m.print(t, false);
            m.box(0, (row - 1) * ch, 639, row * ch - 1, colour);
            modelPenX = 639;
            modelPenY = row * ch - 1;
            break;
          }
        }
        if (pick(0, 20) == 0) {
          ASSERT_EQ(s.pixels(), m.pixels()) << "mode " << int(mode) << " seed " << seed << " step " << i;
          for (int row = 22; row <= 25; ++row) ASSERT_EQ(s.textAt(row, 1, 80), m.text(row)) << "row " << row;
        }
      }
      // Two that run past row 25 scroll twice, one after the other.
      for (int twice = 0; twice < 2; ++twice) {
        s.printFramedRow(25, texts.back(), 10);
        m.locate(25, 1);
        m.print(texts.back(), false);
        m.box(0, 24 * ch, 639, 25 * ch - 1, 10);
        modelPenX = 639;
        modelPenY = 25 * ch - 1;
      }
      EXPECT_EQ(s.penX, modelPenX);
      EXPECT_EQ(s.penY, modelPenY);
      ASSERT_EQ(s.pixels(), m.pixels()) << "mode " << int(mode) << " seed " << seed;
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(s.textAt(row, 1, 80), m.text(row)) << "row " << row;
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(s.textColourAt(row, col), m.colourAt(row, col));
      }
    }
  }
}

}  // namespace
}  // namespace kivo
