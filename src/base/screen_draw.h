#pragma once
// Screen metrics and the small drawing helpers every screen shares: the row
// height and circle aspect of this screen, numbers as the station writes
// them, and lines, boxes and text that keep far-off coordinates off the screen.
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;

// Pixel height of one text row (14 on the 640x350 screen).
double rowHeight(const Kivo& kivo);
// Circle aspect that keeps circles round on this screen.
double circleAspect(const Kivo& kivo);
// A number as the station converts it to text: leading blank when not
// negative, no trailing blank (" 256", "-1", " .125").
std::string numberString(double x);

// A drawing coordinate as a pixel: cut to a margin around a screen `hi`
// pixels wide (or high), then rounded to the nearest pixel.
int screenPixel(double v, double hi);
// Line and box in real pixel coordinates: rounded to the nearest pixel and
// cut to a margin around the screen first, so that positions thousands of
// screens away neither overflow nor cost time.
void mapLine(Kivo& kivo, double x1, double y1, double x2, double y2, int colour, uint16_t pattern = 0xFFFF);
void mapBox(Kivo& kivo, double x1, double y1, double x2, double y2, int colour);
// Text at a row and column in the screen's current colours.
void mapText(Kivo& kivo, int row, int col, std::string_view text);

}  // namespace kivo
