// Printing what a cell already shows draws nothing again; anything else
// that drew into the cell since (lines, boxes, fills, scrolling, a mode
// change) makes the next print draw it whole.
#include <gtest/gtest.h>

#include "platform/screen.h"

namespace kivo {
namespace {

// The pixels of text `t` printed at row 3, column 10 on a blank screen.
std::vector<uint8_t> reference(ScreenMode mode, const char* t, int fg, int bg) {
  Screen s;
  s.setMode(mode);
  s.printAt(3, 10, t, fg, bg);
  return s.pixels();
}

TEST(ScreenCells, GraphicsOverACellAreRepaintedByTheNextPrint) {
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200, ScreenMode::Mono640x200}) {
    Screen s;
    s.setMode(mode);
    const int ch = s.cellHeight();
    const std::vector<uint8_t> want = reference(mode, "KIVO", 14, 1);
    struct Scribble {
      const char* what;
      void (*draw)(Screen&, int);
    } scribbles[] = {
        {"pset", [](Screen& sc, int h) { sc.pset(74, 2 * h + 3, 4); }},
        {"line", [](Screen& sc, int h) { sc.line(0, 2 * h + 5, 639, 2 * h + 5, 12); }},
        {"box", [](Screen& sc, int h) { sc.box(70, 2 * h, 90, 3 * h - 1, 10); }},
        {"fill", [](Screen& sc, int h) { sc.fillBox(72, 2 * h + 1, 100, 2 * h + 4, 2); }},
        {"circle", [](Screen& sc, int h) { sc.circle(80, 2 * h + h / 2, 6, 13, 1); }},
        {"paint", [](Screen& sc, int) { sc.paint(600, 0, 5, 15); }},
    };
    for (const Scribble& sc : scribbles) {
      s.printAt(3, 10, "KIVO", 14, 1);
      const std::vector<uint8_t> before = s.pixels();
      s.printAt(3, 10, "KIVO", 14, 1);  // the same again: nothing changes
      EXPECT_EQ(s.pixels(), before);
      sc.draw(s, ch);
      s.printAt(3, 10, "KIVO", 14, 1);
      // Only the four cells matter; the scribble may reach beyond them.
      for (int y = 2 * ch; y < 3 * ch; ++y)
        for (int x = 72; x < 104; ++x)
          ASSERT_EQ(s.point(x, y), want[size_t(y) * 640 + x]) << sc.what << " at " << x << "," << y;
    }
    // Another colour is another picture.
    s.printAt(3, 10, "KIVO", 15, 1);
    EXPECT_NE(s.pixels(), want);
  }
}

TEST(ScreenCells, ScrollingCarriesTheCellsWithTheirPixels) {
  Screen s;
  s.locate(24, 1);
  s.print("ROW24");
  s.print("ROW25", false);
  s.print("");  // scrolls: ROW24 to row 23, ROW25 to row 24
  s.locate(24, 1);
  s.print("ROW24", false);  // row 24 shows ROW25 now, not what was printed there
  s.locate(23, 1);
  s.print("ROW24", false);  // already shown there
  Screen want;
  want.locate(23, 1);
  want.print("ROW24");
  want.print("ROW24", false);
  EXPECT_EQ(s.pixels(), want.pixels());
  EXPECT_EQ(s.textAt(24, 1, 5), "ROW24");
  EXPECT_EQ(s.textAt(25, 1, 5), "     ");
}

}  // namespace
}  // namespace kivo
