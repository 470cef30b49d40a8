#pragma once
// Where the framebuffer is shown: an SDL2 window, or nothing when headless.
#include <memory>
#include <string>

namespace kivo {

class Screen;
class Keyboard;

// The window's size and mode: a whole-number multiple of 640x480 (0:
// chosen from the screen size) or the whole screen.
struct WindowOptions {
  int scale = 0;
  bool fullScreen = false;
  bool operator==(const WindowOptions&) const = default;
};

class Display {
public:
  virtual ~Display() = default;
  // Shows the screen if it changed since the last call and handles window
  // events (keys go to the keyboard, F12 writes a screenshot). Cheap to call
  // often.
  virtual void pump(const Screen& screen) = 0;
  // Waits up to `seconds` for a window event (a key, a resize, closing);
  // returns at once when one is there. Headless, it does nothing.
  virtual void waitEvent(double seconds) = 0;
  // True once the operator closed the window.
  virtual bool closeRequested() const = 0;
  // The window as the operator left it (Alt+Enter switches full screen;
  // a window resized by hand gives the nearest scale).
  virtual WindowOptions windowState() const { return {}; }
};

// A display that shows nothing (--headless, tests).
class HeadlessDisplay final : public Display {
public:
  void pump(const Screen&) override {}
  void waitEvent(double) override {}
  bool closeRequested() const override { return false; }
};

// The SDL2 window. Keys typed into it are handed to `keys` (may be null).
// screenshotDir is where F12 writes KIVOnnnn.PNG. A changed screen is shown
// at most once every `minFrameSeconds` (a change that comes sooner is shown
// when its turn comes). Returns null with a reason in `error` when no
// window can be opened.
class SdlKeyboard;
std::unique_ptr<Display> openSdlDisplay(SdlKeyboard* keys, const std::string& screenshotDir, std::string& error,
                                        double minFrameSeconds = 1.0 / 30, WindowOptions options = {});

}  // namespace kivo
