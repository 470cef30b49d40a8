#pragma once
// The station's graphics screen: a 4-bit framebuffer with the 16 EGA colours,
// the drawing verbs the station uses, and a 25x80 text grid kept beside the
// pixels so that what was printed where can be read back.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

enum class ScreenMode {
  Ega640x350,   // 16 colours, 8x14 text cells
  Cga640x200,   // 16 colours, 8x8 text cells
  Mono640x200,  // two colours, 8x8 text cells
};

// The 16 EGA colours as 0xRRGGBB, by colour number.
extern const uint32_t egaPalette[16];
// Colour n (0-63) of the EGA's 64-colour set as 0xRRGGBB: bits 0-2 blue,
// green and red at two thirds, bits 3-5 the same at one third.
uint32_t egaDisplayColour(int n);

class Screen {
public:
  static constexpr int textRows = 25;
  static constexpr int textCols = 80;

  Screen();

  // Modes the display accepts; setMode of another mode fails with false,
  // as the old display did with "illegal function call". Default: all.
  void setSupportedModes(std::vector<ScreenMode> modes);
  bool setMode(ScreenMode mode);
  ScreenMode mode() const { return mode_; }
  int width() const { return 640; }
  int height() const { return mode_ == ScreenMode::Ega640x350 ? 350 : 200; }
  int cellHeight() const { return mode_ == ScreenMode::Ega640x350 ? 14 : 8; }
  // The aspect that makes a circle look round when the screen is shown at
  // 4:3: 350/480 on 640x350, 200/480 on 640x200.
  double defaultAspect() const { return height() / 480.0; }

  void clear();  // all pixels colour 0, text grid blank, cursor to 1,1, scrolling on

  // The palette: what each colour number shows as (0xRRGGBB), the 16 EGA
  // colours after a mode change. A new background colour is colour 0 shown
  // differently, so the whole screen takes it at once, as on the EGA.
  void setPaletteColour(int colour, uint32_t rgb);
  uint32_t rgb(int colour) const { return palette_[size_t(colour & 15)]; }
  const std::array<uint32_t, 16>& palette() const { return palette_; }

  // Pixels. Off-screen coordinates are clipped silently.
  void pset(int x, int y, int colour);
  int point(int x, int y) const;  // -1 when off screen
  // Line with a 16-bit pattern: bit 15 first, a set bit is drawn.
  void line(int x1, int y1, int x2, int y2, int colour, uint16_t pattern = 0xFFFF);
  void box(int x1, int y1, int x2, int y2, int colour);
  void fillBox(int x1, int y1, int x2, int y2, int colour);
  // Circle of radius r (in x pixels); aspect is y radius / x radius as on
  // the old display (so 350/480 makes a round circle at 4:3). With start
  // and end angles (radians, counter-clockwise from east) an arc is drawn.
  // Above aspect 1, r is the y radius and the x radius is r / aspect. A
  // negative angle also draws the radius line to that end of the arc.
  void circle(int cx, int cy, int r, int colour, double aspect, std::optional<double> startAngle = std::nullopt,
              std::optional<double> endAngle = std::nullopt);
  // Flood fill from (x, y) with fill colour, stopping at borderColour.
  void paint(int x, int y, int fillColour, int borderColour);

  // Pen position used by shape strings (draw commands).
  int penX = 0;
  int penY = 0;

  // Text. Rows and columns are 1-based; out-of-range positions are clipped.
  void locate(int row, int col);
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  void setColour(int foreground, int background = 0);
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  // Print at the cursor in the current colours; with lineEnd the cursor
  // moves to column 1 of the next row. Printing past row 25 scrolls the
  // whole screen up by one text row, unless scrolling is locked: then the
  // text goes on at column 1 of row 25 and the picture above stays put.
  void print(std::string_view text, bool lineEnd = true);
  // A page drawn in graphics (the map) locks scrolling until the next clear.
  void setScrollLock(bool locked) { scrollLocked_ = locked; }
  bool scrollLocked() const { return scrollLocked_; }
  // Print at a position in given colours without moving the cursor.
  void printAt(int row, int col, std::string_view text, int foreground, int background = 0);
  // locate(row, 1), print(text, false) and a box in boxColour round the row.
  void printFramedRow(int row, std::string_view text, int boxColour);
  std::string textAt(int row, int col, int len) const;  // blanks where nothing is
  int textColourAt(int row, int col) const;             // -1 off grid

  // The framebuffer, one byte per pixel holding the colour number.
  const std::vector<uint8_t>& pixels() const {
    settle();
    if (topRow_ != 0) unturnRows();
    return pixels_;
  }
  // Grows every time something changes; the display redraws when it moves.
  uint64_t generation() const { return generation_; }

private:
  void drawChar(int row, int col, unsigned char ch, int fg, int bg);
  void scrollUp();
  void newLine();
  void touch() { ++generation_; }
  int shown(int colour) const;  // the colour number a pixel really gets
  // Printed cells get their pixels only when pixels are next read or drawn
  // on: text that scrolls by or is overwritten before then costs no glyphs.
  void settle() const {
    if (pending_) drawPendingCells();
  }
  void drawPendingCells() const;
  void unturnRows() const;
  // Before pixel (x, y) is read or drawn on: its cell's glyph row is drawn
  // if still pending, or only forgotten when the caller overwrites all 8
  // pixels of it (`whole`).
  void settleAt(int x, int y, bool whole = false) const;
  // Draws the glyph rows of a cell whose bits are set in `lines`.
  void drawGlyphLines(size_t cell, uint16_t lines) const;
  // Where pixel row y starts in pixels_: a text scroll turns the rows
  // round instead of moving them; reading the framebuffer puts them back.
  size_t rowStart(int y) const {
    int r = y + topRow_;
    if (r >= height()) r -= height();
    return size_t(r) * 640;
  }
  void plot(int x, int y, uint8_t colour) {
    if (x >= 0 && x < 640 && y >= 0 && y < height()) {
      if (pending_) settleAt(x, y);
      pixels_[rowStart(y) + size_t(x)] = colour;
      cellDirty_[cellRowOf_[size_t(y)] * textCols + size_t(x >> 3)] |= cellLineBit_[size_t(y)];
    }
  }
  void layoutCells();                                  // after a mode change
  void span(int x1, int x2, int y, uint8_t colour);    // clipped row of pixels
  void column(int x, int y1, int y2, uint8_t colour);  // clipped column of pixels

  ScreenMode mode_ = ScreenMode::Ega640x350;
  std::vector<ScreenMode> supported_;
  mutable std::vector<uint8_t> pixels_;
  std::vector<std::string> text_;  // 25 rows of 80 characters
  // What each text cell's pixels show, as drawn by drawChar: character and
  // colours (0: unknown), and the cell's pixel lines anything else drew on
  // since. Printing what a cell already shows redraws only those lines.
  std::vector<uint32_t> cellKey_;
  std::vector<uint16_t> cellDirty_;
  // Pixel lines of each cell still to be drawn from its key, and whether
  // any cell has some.
  mutable std::vector<uint16_t> cellPending_;
  mutable bool pending_ = false;
  mutable int topRow_ = 0;             // the pixel row of pixels_ that shows row 0
  std::vector<uint8_t> cellRowOf_;     // pixel row -> text row (0-based)
  std::vector<uint16_t> cellLineBit_;  // pixel row -> its line's bit within the cell
  std::vector<std::vector<int8_t>> textColour_;
  int cursorRow_ = 1, cursorCol_ = 1;
  // Set after a character went into column 80: the next character starts
  // the next row, but a line end right after it does not add a blank row.
  bool wrapPending_ = false;
  bool scrollLocked_ = false;
  int fg_ = 15, bg_ = 0;
  std::array<uint32_t, 16> palette_{};
  uint64_t generation_ = 1;
};

// The 8x14 and 8x8 glyphs of the PC character set (code page 437), one byte
// a row, most significant bit on the left.
const uint8_t* glyph14(unsigned char ch);
const uint8_t* glyph8(unsigned char ch);

// Writes the screen as a PNG picture, stretched to 4:3 (640x480) when
// stretch is set. Returns false when the file cannot be written.
bool writePng(const Screen& screen, const std::string& path, bool stretch = true);

}  // namespace kivo
