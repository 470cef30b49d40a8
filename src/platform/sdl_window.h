#pragma once
// The decisions of the SDL window that need no window, kept apart so they
// can be checked without a display: which PC key an SDL key press is, and
// where the picture goes inside the window.
#include <string>

namespace kivo {

// The window's title and class (X11 WM_CLASS, Wayland app id), as the
// desktop entry names them.
constexpr const char* windowTitle = "KIVO";
constexpr const char* windowClass = "kivo";

// The PC key text for an SDL key press (keycode and modifier bits as SDL
// gives them), or "" when the press is not a key of its own. Ordinary
// printable characters come from the window's text input instead, so
// they are "" here unless Ctrl or Alt is held.
std::string pcKeyFor(int sdlKeycode, int sdlMod);

// The largest 4:3 rectangle centred in a window of w x h pixels.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PictureRect fitFourByThree(int windowWidth, int windowHeight);

// The window scale for a screen of w x h pixels: the largest whole number
// (1 to 8) whose 640x480 multiple takes at most 90% of the screen, so the
// window is as large as fits with the desktop's panels around it.
int chooseWindowScale(int screenWidth, int screenHeight);
// The nearest whole-number scale of a window resized by hand.
int scaleOfWindow(int windowWidth, int windowHeight);

}  // namespace kivo
