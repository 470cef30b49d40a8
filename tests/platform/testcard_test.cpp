// The test card: every drawing verb in every colour, text on the first and
// last rows, in each screen mode, written to PNG for a person to look at.
// The pictures go to $KIVO_TESTCARD_DIR, else the build's test-output folder, as
// testcard-640x350.png, testcard-640x200.png and testcard-mono.png.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace kivo {
namespace {

constexpr double kPi = std::numbers::pi;

// Where the round-looking circle sits, for the checks below.
constexpr int kRoundX = 400, kRoundR = 60;
int roundY(const Screen& s) { return 17 * s.cellHeight(); }

void drawTestCard(Screen& s, const std::string& title) {
  const int cell = s.cellHeight();
  const double aspect = s.defaultAspect();
  s.clear();

  // Row 1: a title in the status-box style, with the degree sign.
  s.printAt(1, 1,
            " KIVO test card  " + title +
                "  72\xF8"
                "F  \xC9\xCD\xBB\xBA\xB3\xC4\xDB\xB0\xB1",
            14, 1);
  s.box(0, 0, 639, cell - 1, 9);

  // Colour bars 0-15 with their numbers under them.
  for (int c = 0; c < 16; ++c) {
    s.fillBox(c * 40, 2 * cell, c * 40 + 39, 4 * cell - 1, c);
    s.box(c * 40, 2 * cell, c * 40 + 39, 4 * cell - 1, 7);
    s.printAt(5, c * 5 + 2, std::to_string(c), c == 0 ? 8 : c);
  }

  // Lines in every colour: solid, dashed and dotted blocks.
  const int spacing = std::max(2, cell * 2 / 7);
  const uint16_t patterns[3] = {0xFFFF, 0x00FF, 0x1111};
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 16; ++c) {
      const int y = 6 * cell + c * spacing;
      s.line(8 + p * 212, y, 200 + p * 212, y, c == 0 ? 8 : c, patterns[p]);
    }

  // Concentric circles in every colour at the round-looking aspect.
  const int cy = 17 * cell;
  for (int c = 0; c < 16; ++c) s.circle(110, cy, 8 + c * 6, c == 0 ? 8 : c, aspect);

  // One white circle with a square frame round it: at 4:3 both look true.
  s.circle(kRoundX, cy, kRoundR, 15, aspect);
  const int half = int(std::lround(kRoundR * aspect));
  s.box(kRoundX - kRoundR - 4, cy - half - 2, kRoundX + kRoundR + 4, cy + half + 2, 8);
  // A filled disc inside it and a pie slice cut by negative angles.
  s.circle(kRoundX, cy, 20, 12, aspect);
  s.paint(kRoundX, cy, 4, 12);
  const int pieX = kRoundX + 28, pieY = cy - half / 3;
  s.circle(pieX, pieY, 16, 10, aspect, -0.3, -1.6);
  s.paint(pieX + int(9 * std::cos(0.9)), pieY - int(9 * std::sin(0.9) * aspect), 2, 10);

  // Ellipses and sixteen arcs, one colour each, round the clock.
  s.circle(262, cy, 50, 13, 0.3);
  s.circle(262, cy, 40, 11, 2.0);
  for (int c = 0; c < 16; ++c) s.circle(560, cy, 60, c == 0 ? 8 : c, aspect, c * kPi / 8, (c + 1) * kPi / 8 - 0.05);
  s.circle(560, cy, 40, 14, aspect, 3.2, 0.0);  // a "U"

  // Row 24: boxes in every colour with a dot of each colour in them.
  for (int c = 0; c < 16; ++c) {
    const int x = c * 40;
    s.box(x + 2, 23 * cell, x + 37, 24 * cell - 2, c == 0 ? 8 : c);
    s.fillBox(x + 6, 23 * cell + 2, x + 12, 24 * cell - 4, 15 - c);
    for (int d = 0; d < 16; ++d) s.pset(x + 16 + d, 23 * cell + cell / 2, d);
  }

  // Row 25: the last row, all 80 columns.
  std::string last = " Row 25: the status line. ";
  while (last.size() < 80) last += char('A' + last.size() % 26);
  last.back() = '|';
  s.printAt(25, 1, last, 0, 7);
}

std::filesystem::path outputDir() {
  const char* dir = std::getenv("KIVO_TESTCARD_DIR");
  std::filesystem::path out = dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KIVO_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(out);
  return out;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
  }
};

bool readPng(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

struct CardCase {
  ScreenMode mode;
  const char* file;
  const char* title;
};

TEST(TestCard, RendersEveryPrimitiveInEveryModeAndLooksRoundAt4By3) {
  const CardCase cards[] = {
      {ScreenMode::Ega640x350, "testcard-640x350.png", "640x350 16 colours"},
      {ScreenMode::Cga640x200, "testcard-640x200.png", "640x200 16 colours"},
      {ScreenMode::Mono640x200, "testcard-mono.png", "640x200 two colours"},
  };
  for (const auto& card : cards) {
    SCOPED_TRACE(card.file);
    Screen s;
    ASSERT_TRUE(s.setMode(card.mode));
    drawTestCard(s, card.title);
    const bool mono = card.mode == ScreenMode::Mono640x200;
    const int cell = s.cellHeight();

    // Text on the first and last rows, where it was asked for.
    EXPECT_EQ(s.textAt(1, 2, 14), "KIVO test card");
    EXPECT_EQ(s.textAt(25, 2, 7), "Row 25:");
    EXPECT_EQ(s.textAt(25, 80, 1), "|");
    EXPECT_EQ(s.textColourAt(1, 2), mono ? 15 : 14);
    // Colour bars, the white circle's east point, the painted disc.
    for (int c = 0; c < 16; ++c) EXPECT_EQ(s.point(c * 40 + 20, 3 * cell), mono ? (c ? 15 : 0) : c) << "bar " << c;
    EXPECT_EQ(s.point(kRoundX + kRoundR, roundY(s)), 15);
    EXPECT_EQ(s.point(kRoundX, roundY(s)), mono ? 15 : 4);
    // The dashed block really is dashed: 8 on, 8 off.
    int dashOn = 0;
    for (int x = 220; x <= 412; ++x) dashOn += s.point(x, 6 * cell) != 0;
    EXPECT_EQ(dashOn, 96);
    EXPECT_EQ(s.point(228, 6 * cell), mono ? 15 : 8);
    EXPECT_EQ(s.point(227, 6 * cell), 0);

    const std::string path = (outputDir() / card.file).string();
    ASSERT_TRUE(writePng(s, path, true)) << path;
    Picture pic;
    ASSERT_TRUE(readPng(path, pic));
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);
    // The white circle measured in the 640x480 picture: as tall as wide.
    if (!mono) {
      const int cyOut = int((roundY(s) + 0.5) * 480 / s.height());
      int left = 640, right = -1, top = 480, bottom = -1;
      for (int x = kRoundX - kRoundR - 2; x <= kRoundX + kRoundR + 2; ++x)
        if (pic.at(x, cyOut) == egaPalette[15]) left = std::min(left, x), right = std::max(right, x);
      for (int y = cyOut - 100; y <= cyOut + 100; ++y)
        if (pic.at(kRoundX, y) == egaPalette[15]) top = std::min(top, y), bottom = std::max(bottom, y);
      const int width = right - left, height = bottom - top;
      EXPECT_EQ(width, 2 * kRoundR);
      EXPECT_NEAR(height, width, 4) << "circle " << width << " wide, " << height << " tall at 4:3";
    }
    std::printf("test card written to %s\n", path.c_str());
  }
}

}  // namespace
}  // namespace kivo
