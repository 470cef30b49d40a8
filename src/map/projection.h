#pragma once
// The map view: positions to pixels, the redraw sequence, the cursor and its
// read-out, position and locator texts, and the small drawing helpers every
// map overlay shares (they keep far-off coordinates off the screen).
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;

double ScreenX(const Kivo& kivo, double lon);
double ScreenY(const Kivo& kivo, double lat);

// Paints the whole map screen; entered through SelectMapForView.
void RedrawMap(Kivo& kivo);
// Moves the cursor circle to cursorLat/cursorLon and refreshes the read-out
// (deferred while keys come quickly; readoutPending then stays set).
void DrawCursor(Kivo& kivo);

struct LatLonText {
  std::string lat;  // DDMM.mmN
  std::string lon;  // DDDMM.mmW
};
LatLonText FormatLatLon(double lat, double lon);
// Six-character Maidenhead locator; longitude west positive.
std::string GridSquareOf(double lat, double lon);

// Pixel height of one text row (14 on the 640x350 screen).
double rowHeight(const Kivo& kivo);
// Circle aspect that keeps circles round on this screen.
double circleAspect(const Kivo& kivo);
// A number as the station converts it to text: leading blank when not
// negative, no trailing blank (" 256", "-1", " .125").
std::string numberString(double x);

// Line and box in real pixel coordinates: rounded to the nearest pixel and
// cut to a margin around the screen first, so that positions thousands of
// screens away neither overflow nor cost time.
void mapLine(Kivo& kivo, double x1, double y1, double x2, double y2, int colour,
             uint16_t pattern = 0xFFFF);
void mapBox(Kivo& kivo, double x1, double y1, double x2, double y2, int colour);
// Text at a row and column in the screen's current colours.
void mapText(Kivo& kivo, int row, int col, std::string_view text);

}  // namespace kivo
