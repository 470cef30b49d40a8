// The station's window: the framebuffer shown at 4:3 in an SDL2 window, and
// the window's key presses turned into PC keys.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/display.h"
#include "platform/input_wake.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl_window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kivo {

namespace {
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#endif
};
}  // namespace

namespace {

class SdlDisplay final : public Display {
public:
  SdlDisplay(SdlKeyboard* keys, std::string screenshotDir, double minFrameSeconds, WindowOptions options)
      : keys_(keys), screenshotDir_(std::move(screenshotDir)), minFrameSeconds_(minFrameSeconds), options_(options) {}
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  bool open(std::string& error);
  void pump(const Screen& screen) override;
  void waitEvent(double seconds) override;
  bool closeRequested() const override { return closed_; }
  WindowOptions windowState() const override;

private:
  void handle(const SDL_Event& ev);
  void key(const SDL_KeyboardEvent& ev);
  void text(const char* utf8);
  void show(const Screen& screen);
  void screenshot(const Screen& screen);

  using Steady = std::chrono::steady_clock;

  SdlKeyboard* keys_;
  std::string screenshotDir_;
  const double minFrameSeconds_;
  WindowOptions options_;  // as asked for
  int openedScale_ = 1;    // the scale the window opened at
  bool fullScreen_ = false;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureHeight_ = 0;
  uint64_t shownGeneration_ = 0;             // 0: the texture holds nothing yet
  std::vector<uint8_t> shownPixels_;         // what the texture holds
  std::array<uint32_t, 16> shownPalette_{};  // the palette it was converted with
  bool needPresent_ = true;
  Steady::time_point lastPresent_{};
  Steady::time_point lastPump_{};
  bool framePending_ = false;  // a change waits for its turn to be shown
  const Screen* lastScreen_ = nullptr;
  bool closed_ = false;
  // A key press already handed on may bring its own text input next; that
  // text is the same key and must not arrive a second time.
  bool dropNextText_ = false;
  int screenshotsPending_ = 0;
};

// Bytes received on another thread wake the window's event wait.
void pushWake() {
  SDL_Event ev{};
  ev.type = SDL_USEREVENT;
  SDL_PushEvent(&ev);
}

SdlDisplay::~SdlDisplay() {
  [[maybe_unused]] LeakCheckPause pause;
  if (videoUp_) setWindowWaker(nullptr);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDisplay::open(std::string& error) {
  // Stop signals belong to the station's own handler, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The class the desktop entry matches the window by (unless the user
  // chose one for SDL).
  ::setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
  // The desktop libraries SDL loads for video keep some memory for good and
  // unload themselves on shutdown, so a sanitizer build's leak checker looks
  // away from what is taken inside the window calls (here and below).
  [[maybe_unused]] LeakCheckPause pause;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  videoUp_ = true;
  // With no display SDL falls back to drawing into memory, a window nobody
  // sees; then the station is better off headless. Asked for by name (as
  // the tests do), that driver is fine.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strstr(asked, driver))) {
    error = "no window: no display to show it on";
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 640x350 picture needs no GPU: SDL's own software renderer shows it
  // for a fraction of the CPU and memory of a GL driver (software GL under
  // a virtual X server costs a whole LLVM). SDL_RENDER_DRIVER still wins.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // ...and its window surface straight through the window system (X11
  // shared memory), not through a GL texture SDL would probe GL for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // As large as the screen sensibly takes unless a scale was chosen.
  SDL_DisplayMode desktop{};
  openedScale_ = options_.scale > 0                            ? std::min(options_.scale, 8)
                 : SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? chooseWindowScale(desktop.w, desktop.h)
                                                               : 1;
  fullScreen_ = options_.fullScreen;
  window_ =
      SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * openedScale_,
                       480 * openedScale_, SDL_WINDOW_RESIZABLE | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    error = std::string("no renderer for the window: ") + SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  setWindowWaker(pushWake);
  return true;
}

void SdlDisplay::pump(const Screen& screen) {
  [[maybe_unused]] LeakCheckPause pause;
  // The station pumps at every turn of its loop, often twice in a row;
  // the window system is asked for news at the picture rate, which keys
  // and window changes wait for unnoticed.
  const Steady::time_point now = Steady::now();
  if (std::chrono::duration<double>(now - lastPump_).count() >= minFrameSeconds_) {
    lastPump_ = now;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
  }
  for (; screenshotsPending_ > 0; --screenshotsPending_) screenshot(screen);
  lastScreen_ = &screen;
  show(screen);
}

void SdlDisplay::waitEvent(double seconds) {
  [[maybe_unused]] LeakCheckPause pause;
  if (!(seconds > 0)) return;
  if (framePending_) {
    // A change waits to be shown: wake in time for it.
    const double due = minFrameSeconds_ - std::chrono::duration<double>(Steady::now() - lastPresent_).count();
    seconds = std::max(0.001, std::min(seconds, due));
  }
  const int ms = seconds >= 86400 ? 86400000 : int(std::ceil(seconds * 1000));
  SDL_Event ev;
  // Handled here rather than put back, so keys keep their order.
  if (SDL_WaitEventTimeout(&ev, ms)) handle(ev);
  if (framePending_ && lastScreen_) show(*lastScreen_);
}

void SdlDisplay::handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          needPresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      shownGeneration_ = 0;
      shownPixels_.clear();
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device; make a new one.
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      shownGeneration_ = 0;
      shownPixels_.clear();
      break;
    case SDL_KEYDOWN:
      key(ev.key);
      break;
    case SDL_TEXTINPUT:
      text(ev.text.text);
      break;
    case SDL_USEREVENT:
      windowWakeSeen();
      break;
    default:
      break;
  }
}

void SdlDisplay::key(const SDL_KeyboardEvent& ev) {
  const int sym = ev.keysym.sym;
  // Alt+Enter: full screen and back, as in most programs with a window.
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (ev.keysym.mod & KMOD_ALT)) {
    fullScreen_ = !fullScreen_;
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    needPresent_ = true;
    dropNextText_ = true;
    return;
  }
  if (sym == SDLK_F12) {
    ++screenshotsPending_;
    dropNextText_ = true;
    return;
  }
  std::string pc = pcKeyFor(sym, ev.keysym.mod);
  dropNextText_ = !pc.empty();
  if (!pc.empty() && keys_) {
    keys_->push(std::move(pc));
    wakeForInput();
  }
}

void SdlDisplay::text(const char* utf8) {
  if (dropNextText_) {
    dropNextText_ = false;
    return;
  }
  // The station knows only the PC's printable ASCII; anything else (every
  // byte of a multi-byte character) is left out.
  for (const char* p = utf8; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c <= 126 && keys_) {
      keys_->push(std::string(1, char(c)));
      wakeForInput();
    }
  }
}

void SdlDisplay::show(const Screen& screen) {
  [[maybe_unused]] LeakCheckPause pause;
  const bool changed = shownGeneration_ != screen.generation();
  if (!changed && !needPresent_) return;
  // At most so many pictures a second: a burst of drawing shows as one.
  const Steady::time_point now = Steady::now();
  if (std::chrono::duration<double>(now - lastPresent_).count() < minFrameSeconds_) {
    framePending_ = true;
    return;
  }
  framePending_ = false;
  const int h = screen.height();
  const int w = screen.width();
  if (texture_ && textureHeight_ != h) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) return;  // tried again on the next pump
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureHeight_ = h;
    shownGeneration_ = 0;
    shownPixels_.clear();
  }
  if (shownGeneration_ != screen.generation()) {
    const std::vector<uint8_t>& px = screen.pixels();
    const size_t frame = size_t(w) * size_t(h);
    // A new palette changes every row, whatever the pixels hold.
    if (shownPalette_ != screen.palette()) shownPixels_.clear();
    shownPalette_ = screen.palette();
    // Drawing often puts back what was there (the clock, a redrawn row):
    // only rows that really differ are converted, and an unchanged picture
    // is not presented at all.
    int first = 0, last = h - 1;
    if (shownPixels_.size() == frame && px.size() >= frame) {
      while (first < h && std::memcmp(&px[size_t(first) * w], &shownPixels_[size_t(first) * w], size_t(w)) == 0)
        ++first;
      while (last > first && std::memcmp(&px[size_t(last) * w], &shownPixels_[size_t(last) * w], size_t(w)) == 0)
        --last;
    }
    if (first < h) {
      void* dst = nullptr;
      int pitch = 0;
      const SDL_Rect rows{0, first, w, last - first + 1};
      if (SDL_LockTexture(texture_, &rows, &dst, &pitch) != 0) return;
      for (int y = first; y <= last; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + size_t(y - first) * pitch);
        for (int x = 0; x < w; ++x) {
          const size_t i = size_t(y) * w + x;
          row[x] = 0xFF000000u | (i < px.size() ? shownPalette_[px[i] & 15] : 0u);
        }
      }
      SDL_UnlockTexture(texture_);
      shownPixels_.assign(px.begin(), px.begin() + std::min(px.size(), frame));
      shownPixels_.resize(frame, 0);
      needPresent_ = true;
    }
    shownGeneration_ = screen.generation();
  }
  if (!needPresent_) return;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) SDL_GetWindowSize(window_, &ow, &oh);
  const PictureRect r = fitFourByThree(ow, oh);
  const SDL_Rect dstRect{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dstRect);
  SDL_RenderPresent(renderer_);
  lastPresent_ = Steady::now();
  needPresent_ = false;
}

void SdlDisplay::screenshot(const Screen& screen) {
  namespace fs = std::filesystem;
  const fs::path dir = screenshotDir_.empty() ? fs::path(".") : fs::path(screenshotDir_);
  // Names already there, whatever their case, so no picture is overwritten.
  std::set<std::string> taken;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    taken.insert(name);
  }
  for (int n = 1; n <= 9999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "KIVO%04d.PNG", n);
    if (taken.count(name)) continue;
    const fs::path path = dir / name;
    if (!writePng(screen, path.string(), true))
      std::fprintf(stderr, "KIVO: cannot write the screenshot %s\n", path.string().c_str());
    return;
  }
  std::fprintf(stderr, "KIVO: no free screenshot name left in %s\n", dir.string().c_str());
}

}  // namespace

WindowOptions SdlDisplay::windowState() const {
  WindowOptions now{options_.scale, fullScreen_};
  if (!window_ || fullScreen_) return now;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const int scale = scaleOfWindow(w, h);
  if (scale != openedScale_) now.scale = scale;  // resized by hand
  return now;
}

std::unique_ptr<Display> openSdlDisplay(SdlKeyboard* keys, const std::string& screenshotDir, std::string& error,
                                        double minFrameSeconds, WindowOptions options) {
  auto display = std::make_unique<SdlDisplay>(keys, screenshotDir, minFrameSeconds, options);
  if (!display->open(error)) return nullptr;
  return display;
}

}  // namespace kivo
