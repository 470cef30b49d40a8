// Printed glyphs reach the pixels only when pixels are next read or drawn
// on. Whatever is drawn in between (spans, columns, single pixels, fills,
// scrolling, clears), the framebuffer must read exactly as if every glyph
// had been drawn at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace kivo {
namespace {

// One step of a random drawing session; `look` reads the pixels after it,
// which settles every pending glyph on the spot.
void step(Screen& s, std::mt19937& rng, bool look) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int h = s.height();
  switch (pick(0, 9)) {
    case 0:
    case 1: {
      std::string text(size_t(pick(1, 90)), ' ');
      for (char& c : text) c = char(pick(32, 126));
      s.setColour(pick(0, 15), pick(0, 15));
      s.locate(pick(1, 25), pick(1, 80));
      s.print(text, pick(0, 1) == 1);  // may wrap and scroll
      break;
    }
    case 2:
      s.printAt(pick(1, 25), pick(-3, 80), "A mix of TEXT", pick(0, 15), pick(0, 15));
      break;
    case 3:
      s.line(pick(-10, 650), pick(-10, h + 10), pick(-10, 650), pick(-10, h + 10), pick(0, 15));
      break;
    case 4:
      s.box(pick(0, 639), pick(0, h - 1), pick(0, 639), pick(0, h - 1), pick(0, 15));
      break;
    case 5:
      s.fillBox(pick(0, 639), pick(0, h - 1), pick(0, 639), pick(0, h - 1), pick(0, 15));
      break;
    case 6:
      s.pset(pick(0, 639), pick(0, h - 1), pick(0, 15));
      break;
    case 7:
      s.circle(pick(0, 639), pick(0, h - 1), pick(1, 60), pick(0, 15), 0.73);
      break;
    case 8:
      if (pick(0, 20) == 0) s.paint(pick(0, 639), pick(0, h - 1), pick(0, 15), pick(0, 15));
      else (void)s.point(pick(0, 639), pick(0, h - 1));
      break;
    default:
      if (pick(0, 30) == 0) s.clear();
      else s.setScrollLock(pick(0, 3) == 0);
      break;
  }
  if (look) (void)s.pixels();
}

TEST(ScreenDeferredGlyphs, FramebufferMatchesGlyphsDrawnAtOnce) {
  for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200, ScreenMode::Mono640x200}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      Screen eager, deferred;
      eager.setMode(mode);
      deferred.setMode(mode);
      std::mt19937 a(seed), b(seed);
      for (int i = 0; i < 300; ++i) {
        step(eager, a, true);
        step(deferred, b, false);
      }
      ASSERT_EQ(deferred.pixels(), eager.pixels()) << "mode " << int(mode) << " seed " << seed;
      for (int row = 1; row <= 25; ++row) EXPECT_EQ(deferred.textAt(row, 1, 80), eager.textAt(row, 1, 80));
    }
  }
}

}  // namespace
}  // namespace kivo
