/*
 * Turns SDL key codes and modifier bits into key text, and works out the size and place of a 4:3
 * picture in a window. pcKeyFor tries letters, then F1 to F10, then a switch of single keys and
 * last a keypad table; the first match decides, and an empty string means the press has no text
 * here. scaleOfWindow measures the rectangle that fitFourByThree returns, while chooseWindowScale
 * works from the screen size alone.
 */
#include "platform/sdl_window.h"

#include <SDL.h>

#include <cstdint>

#include "platform/keyboard.h"

namespace kivo {

namespace {

std::string ch(int c) { return std::string(1, char(c)); }

}  // namespace

std::string pcKeyFor(int key, int mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Only the left Alt: on many layouts the right one is AltGr and types
  // characters such as '@', which must stay characters.
  const bool alt = (mod & KMOD_LALT) != 0;
  const bool numLock = (mod & KMOD_NUM) != 0;

  if (key >= SDLK_a && key <= SDLK_z) {
    // Alt is tested before Ctrl, so a letter with both held gives the Alt key.
    if (alt) return extendedKey(scan::altLetter(char('A' + (key - SDLK_a))));
    // Ctrl with a letter gives its place in the alphabet as a control character: Ctrl+C is 2 + 1 =
    // 3.
    if (ctrl) return ch(key - SDLK_a + 1);
    return "";
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return extendedKey(scan::F1 + (key - SDLK_F1));

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return ch(13);
    case SDLK_ESCAPE:
      return ch(27);
    case SDLK_BACKSPACE:
      return ch(8);
    case SDLK_TAB:
      return ch(9);
    case SDLK_F11:
      return extendedKey(scan::F11);
    case SDLK_HOME:
      return extendedKey(ctrl ? 119 : scan::Home);
    case SDLK_END:
      return extendedKey(ctrl ? 117 : scan::End);
    case SDLK_LEFT:
      return extendedKey(ctrl ? 115 : scan::Left);
    case SDLK_RIGHT:
      return extendedKey(ctrl ? 116 : scan::Right);
    case SDLK_UP:
      return extendedKey(scan::Up);
    case SDLK_DOWN:
      return extendedKey(scan::Down);
    case SDLK_PAGEUP:
      return extendedKey(ctrl ? scan::CtrlPgUp : scan::PgUp);
    case SDLK_PAGEDOWN:
      return extendedKey(ctrl ? scan::CtrlPgDn : scan::PgDn);
    case SDLK_INSERT:
      return extendedKey(scan::Ins);
    case SDLK_DELETE:
      return extendedKey(scan::Del);
    case SDLK_KP_PLUS:
      return "+";
    case SDLK_KP_MINUS:
      return "-";
    case SDLK_KP_MULTIPLY:
      return "*";
    case SDLK_KP_DIVIDE:
      return "/";
    default:
      break;
  }

  // The keypad: digits with NumLock, the cursor block without, as on a PC.
  struct Pad {
    int key;
    char digit;
    int scanCode;  // 0: nothing without NumLock
  };
  static constexpr Pad pad[] = {
      {SDLK_KP_0, '0', scan::Ins},   {SDLK_KP_1, '1', scan::End},      {SDLK_KP_2, '2', scan::Down},
      {SDLK_KP_3, '3', scan::PgDn},  {SDLK_KP_4, '4', scan::Left},     {SDLK_KP_5, '5', 0},
      {SDLK_KP_6, '6', scan::Right}, {SDLK_KP_7, '7', scan::Home},     {SDLK_KP_8, '8', scan::Up},
      {SDLK_KP_9, '9', scan::PgUp},  {SDLK_KP_PERIOD, '.', scan::Del},
  };
  for (const Pad& p : pad) {
    if (p.key != key) continue;
    // NumLock wins over Ctrl: the digit comes back even when Ctrl is held.
    if (numLock) return std::string(1, p.digit);
    if (p.scanCode == 0) return "";
    if (ctrl && p.scanCode == scan::PgUp) return extendedKey(scan::CtrlPgUp);
    if (ctrl && p.scanCode == scan::PgDn) return extendedKey(scan::CtrlPgDn);
    return extendedKey(p.scanCode);
  }
  return "";
}

PictureRect fitFourByThree(int w, int h) {
  PictureRect r;
  // A window without area gets the all-zero rectangle. The products below are 64-bit so that large
  // sizes cannot overflow.
  if (w <= 0 || h <= 0) return r;
  // Wider than 4:3: bars left and right; otherwise above and below.
  if (int64_t(w) * 3 > int64_t(h) * 4) {
    // For 1920x1080, 5760 > 4320, so the picture is 1440x1080 at x = 240, y = 0.
    r.h = h;
    r.w = int(int64_t(h) * 4 / 3);
  } else {
    r.w = w;
    r.h = int(int64_t(w) * 3 / 4);
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

int chooseWindowScale(int w, int h) {
  // Starts at 1, so a screen too small for 640x480 still gets a scale. On 1920x1080 scale 2 passes
  // (12800 <= 17280 and 9600 <= 9720) and 3 fails on the width.
  int scale = 1;
  while (scale < 8 && int64_t(640) * (scale + 1) * 10 <= int64_t(w) * 9 &&
         int64_t(480) * (scale + 1) * 10 <= int64_t(h) * 9)
    ++scale;
  return scale;
}

int scaleOfWindow(int w, int h) {
  const PictureRect r = fitFourByThree(w, h);
  // Adding half of 640 rounds to nearest: a picture 959 wide gives 1, 960 gives 2.
  const int scale = (r.w + 320) / 640;
  return scale < 1 ? 1 : scale > 8 ? 8 : scale;
}

}  // namespace kivo
