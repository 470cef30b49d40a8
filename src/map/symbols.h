#pragma once
// The symbol set: the turtle-graphics shape strings, the small vector font
// of the numbered and lettered symbols, and the symbol menus.
#include <string>
#include <string_view>

namespace kivo {

class Screen;

// Draws a shape string from the screen's pen position (penX, penY), in
// `colour` until a "c" changes it; on return the pen is at the end of the
// string and `colour` is the last colour used. u d l r e f g h move by
// their number (1 when absent), m x,y moves to a point (by an offset when
// x has a sign), b makes the next move a jump. Unknown letters are skipped;
// every move is clipped by the screen.
void drawShape(Screen& screen, std::string_view shape, int& colour);

// The 21 glyph strings: 0-9 the digits, 11-20 the letters A-J (10 is empty).
std::string_view glyphShape(int index);

// The symbol menus' letter tables: the symbol for a reply, or "/" when the
// reply is not in `letters`.
char symbolForReply(std::string_view letters, std::string_view symbols, const std::string& reply);

}  // namespace kivo
