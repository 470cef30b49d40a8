// The SDL window: PC keys from SDL key presses, the 4:3 picture, and the
// window itself under an off-screen video driver (skipped where none works).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl_window.h"
#include "platform/speaker.h"
#include "support/station.h"

namespace kivo {
namespace {

std::string ext(int code) { return extendedKey(code); }
std::string chr(int c) { return std::string(1, char(c)); }

TEST(PcKeyFor, ControlAndAltLetters) {
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  const int altCodes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                          33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (size_t i = 0; i < letters.size(); ++i) {
    const char upper = letters[i];
    const int sym = SDLK_a + (upper - 'A');
    SCOPED_TRACE(std::string(1, upper));
    EXPECT_EQ(pcKeyFor(sym, KMOD_NONE), "");  // comes as text input
    EXPECT_EQ(pcKeyFor(sym, KMOD_LSHIFT), "");
    EXPECT_EQ(pcKeyFor(sym, KMOD_LCTRL), chr(upper - 'A' + 1));
    EXPECT_EQ(pcKeyFor(sym, KMOD_RCTRL | KMOD_NUM), chr(upper - 'A' + 1));
    EXPECT_EQ(pcKeyFor(sym, KMOD_LALT), ext(altCodes[i]));
    EXPECT_EQ(pcKeyFor(sym, KMOD_LALT | KMOD_LCTRL), ext(altCodes[i]));
    // Right Alt is AltGr on many layouts: it types characters.
    EXPECT_EQ(pcKeyFor(sym, KMOD_RALT), "");
  }
}

TEST(PcKeyFor, NamedKeys) {
  struct Case {
    int sym;
    int mod;
    std::string key;
  };
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, chr(13)},
      {SDLK_KP_ENTER, KMOD_NONE, chr(13)},
      {SDLK_ESCAPE, KMOD_NONE, chr(27)},
      {SDLK_BACKSPACE, KMOD_NONE, chr(8)},
      {SDLK_TAB, KMOD_NONE, chr(9)},
      {SDLK_F1, KMOD_NONE, ext(59)},
      {SDLK_F3, KMOD_NONE, ext(61)},
      {SDLK_F4, KMOD_NONE, ext(62)},
      {SDLK_F9, KMOD_NONE, ext(67)},
      {SDLK_F10, KMOD_NONE, ext(68)},
      {SDLK_F11, KMOD_NONE, ext(133)},
      {SDLK_HOME, KMOD_NONE, ext(71)},
      {SDLK_UP, KMOD_NONE, ext(72)},
      {SDLK_PAGEUP, KMOD_NONE, ext(73)},
      {SDLK_LEFT, KMOD_NONE, ext(75)},
      {SDLK_RIGHT, KMOD_NONE, ext(77)},
      {SDLK_END, KMOD_NONE, ext(79)},
      {SDLK_DOWN, KMOD_NONE, ext(80)},
      {SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
      {SDLK_INSERT, KMOD_NONE, ext(82)},
      {SDLK_DELETE, KMOD_NONE, ext(83)},
      {SDLK_PAGEDOWN, KMOD_LCTRL, ext(118)},
      {SDLK_PAGEUP, KMOD_RCTRL, ext(132)},
      {SDLK_UP, KMOD_LSHIFT, ext(72)},
      // The keypad: digits with NumLock, the cursor keys without.
      {SDLK_KP_8, KMOD_NUM, "8"},
      {SDLK_KP_8, KMOD_NONE, ext(72)},
      {SDLK_KP_0, KMOD_NUM, "0"},
      {SDLK_KP_0, KMOD_NONE, ext(82)},
      {SDLK_KP_1, KMOD_NONE, ext(79)},
      {SDLK_KP_2, KMOD_NONE, ext(80)},
      {SDLK_KP_3, KMOD_NONE, ext(81)},
      {SDLK_KP_3, KMOD_LCTRL, ext(118)},
      {SDLK_KP_4, KMOD_NONE, ext(75)},
      {SDLK_KP_6, KMOD_NONE, ext(77)},
      {SDLK_KP_7, KMOD_NONE, ext(71)},
      {SDLK_KP_9, KMOD_NONE, ext(73)},
      {SDLK_KP_9, KMOD_LCTRL, ext(132)},
      {SDLK_KP_5, KMOD_NONE, ""},
      {SDLK_KP_5, KMOD_NUM, "5"},
      {SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
      {SDLK_KP_PERIOD, KMOD_NUM, "."},
      {SDLK_KP_PLUS, KMOD_NONE, "+"},
      {SDLK_KP_MINUS, KMOD_NUM, "-"},
      // Not keys of their own.
      {SDLK_LSHIFT, KMOD_LSHIFT, ""},
      {SDLK_LALT, KMOD_LALT, ""},
      {SDLK_1, KMOD_NONE, ""},
      {SDLK_SPACE, KMOD_NONE, ""},
      {SDLK_F12, KMOD_NONE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym));
    EXPECT_EQ(pcKeyFor(c.sym, c.mod), c.key) << "mod " << c.mod;
  }
}

TEST(FitFourByThree, LargestCentredRectangle) {
  struct Case {
    int w, h, x, y, rw, rh;
  };
  const Case cases[] = {
      {640, 480, 0, 0, 640, 480},
      {1280, 960, 0, 0, 1280, 960},
      {800, 480, 80, 0, 640, 480},
      {640, 600, 0, 60, 640, 480},
      {1920, 1080, 240, 0, 1440, 1080},
      {641, 480, 0, 0, 640, 480},
      {0, 0, 0, 0, 0, 0},
      {-5, 100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PictureRect r = fitFourByThree(c.w, c.h);
    EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.rw) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.rh) << c.w << "x" << c.h;
  }
}

// Where no display can be reached, SDL would draw into memory; the station
// must hear "no window" instead, so it can go on headless.
TEST(SdlDisplay, NoDisplayMeansNoWindow) {
  std::map<std::string, std::string> saved;
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  for (const char* name : names)
    if (const char* v = std::getenv(name)) saved[name] = v;
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":31999", 1);  // an X display that is not there
  SdlKeyboard keys;
  std::string error;
  EXPECT_EQ(openSdlDisplay(&keys, ".", error), nullptr);
  EXPECT_NE(error.find("no window"), std::string::npos) << error;
  for (const char* name : names) {
    if (saved.count(name)) setenv(name, saved[name].c_str(), 1);
    else unsetenv(name);
  }
}

// The window under SDL's off-screen video driver.
class SdlWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // The software renderer: an off-screen GL surface does not follow a
    // resized window, a real window's does.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"})
      if (const char* old = std::getenv(name)) oldEnv_[name] = old;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("kivo-sdl-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    std::string error;
    // No frame pacing: every pump here shows what changed at once.
    display_ = openSdlDisplay(&keys_, dir_.string(), error, 0);
    if (!display_) GTEST_SKIP() << "no off-screen SDL video driver: " << error;
    display_->pump(screen_);
    while (!keys_.empty()) keys_.inkey();
  }
  void TearDown() override {
    display_.reset();
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"}) {
      if (oldEnv_.count(name)) setenv(name, oldEnv_[name].c_str(), 1);
      else unsetenv(name);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void keyDown(SDL_Keycode sym, int mod = KMOD_NONE) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = Uint16(mod);
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
  }
  static void text(const char* utf8) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
  }
  std::vector<std::string> typed() {
    std::vector<std::string> out;
    for (std::string k = keys_.inkey(); !k.empty(); k = keys_.inkey()) out.push_back(k);
    return out;
  }
  // The one window this test opened, and the colour at a point of what it
  // last presented.
  static uint32_t windowPixel(int x, int y) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    if (!window) return 0xDEADBEEF;
    SDL_Renderer* r = SDL_GetRenderer(window);
    uint32_t px = 0;
    SDL_Rect at{x, y, 1, 1};
    if (!r || SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_RGB888, &px, 4) != 0) return 0xDEADBEEF;
    return px & 0xFFFFFF;
  }
  static SDL_Window* window() {
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }

  std::map<std::string, std::string> oldEnv_;
  std::filesystem::path dir_;
  Screen screen_;
  SdlKeyboard keys_;
  std::unique_ptr<Display> display_;
};

TEST_F(SdlWindow, EveryKeyArrivesOnceInOrder) {
  keyDown(SDLK_h);  // a printable key: its press and then its text
  text("h");
  text("i");
  keyDown(SDLK_RETURN);
  keyDown(SDLK_x, KMOD_LALT);  // Alt-X may bring an "x" text as well
  text("x");
  keyDown(SDLK_c, KMOD_LCTRL);
  keyDown(SDLK_F1);
  keyDown(SDLK_KP_8, KMOD_NUM);
  text("8");
  text("\xC3\xA9~");  // e-acute is no PC key here; the tilde is
  keyDown(SDLK_KP_PLUS);
  text("+");
  keyDown(SDLK_LSHIFT, KMOD_LSHIFT);
  keyDown(SDLK_q, KMOD_RALT);  // AltGr-Q on a German layout types "@"
  text("@");
  display_->pump(screen_);
  const std::vector<std::string> want = {"h", "i", "\r", ext(45), "\x03", ext(59), "8", "~", "+", "@"};
  EXPECT_EQ(typed(), want);
}

TEST_F(SdlWindow, WaitEventTakesAKeyThatIsThere) {
  keyDown(SDLK_F3);
  display_->waitEvent(5);  // returns at once: the key is there
  EXPECT_EQ(keys_.inkey(), ext(61));
  EXPECT_FALSE(display_->closeRequested());
}

TEST_F(SdlWindow, AltEnterSwitchesFullScreenAndTypesNothing) {
  EXPECT_FALSE(display_->windowState().fullScreen);
  keyDown(SDLK_RETURN, KMOD_LALT);
  text("\r");
  display_->pump(screen_);
  EXPECT_TRUE(display_->windowState().fullScreen);
  EXPECT_TRUE(typed().empty());
  keyDown(SDLK_RETURN, KMOD_LALT);
  display_->pump(screen_);
  EXPECT_FALSE(display_->windowState().fullScreen);
  keyDown(SDLK_RETURN);
  display_->pump(screen_);
  EXPECT_EQ(typed(), std::vector<std::string>{"\r"});
}

TEST_F(SdlWindow, WindowCloseRequestsClosing) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&ev);
  display_->pump(screen_);
  EXPECT_TRUE(display_->closeRequested());
}

TEST_F(SdlWindow, QuitEventRequestsClosing) {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
  display_->pump(screen_);
  EXPECT_TRUE(display_->closeRequested());
}

TEST_F(SdlWindow, F12WritesNumberedScreenshotsAndIsNoKey) {
  // A picture already there under a lower-case name is not overwritten.
  std::ofstream(dir_ / "kivo0002.png") << "old";
  screen_.fillBox(0, 0, 99, 99, 4);
  for (int i = 0; i < 3; ++i) keyDown(SDLK_F12);
  display_->pump(screen_);
  EXPECT_TRUE(keys_.empty());
  for (const char* name : {"KIVO0001.PNG", "KIVO0003.PNG", "KIVO0004.PNG"}) {
    std::ifstream in(dir_ / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG") << name;
  }
  std::ifstream old(dir_ / "kivo0002.png");
  std::string oldText;
  old >> oldText;
  EXPECT_EQ(oldText, "old");
}

TEST_F(SdlWindow, ShowsTheScreenLetterboxedAndOnlyRedrawsOnChange) {
  const uint32_t red = egaPalette[4], blue = egaPalette[1];
  screen_.fillBox(0, 0, 639, screen_.height() - 1, 4);
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(320, 240), red);
  EXPECT_EQ(windowPixel(2, 2), red);

  // Wider window: black bars left and right, the picture 4:3 in the middle.
  SDL_Window* w = window();
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 800, 480);
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;  // as the window system reports it
  ev.window.windowID = SDL_GetWindowID(w);
  ev.window.data1 = 800;
  ev.window.data2 = 480;
  SDL_PushEvent(&ev);
  display_->pump(screen_);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(w), &ow, &oh);
  const PictureRect r = fitFourByThree(ow, oh);
  ASSERT_GT(r.x, 2);
  EXPECT_EQ(windowPixel(r.x / 2, oh / 2), 0u);
  EXPECT_EQ(windowPixel(r.x + 2, oh / 2), red);
  EXPECT_EQ(windowPixel(ow - 1 - r.x / 2, oh / 2), 0u);

  // Paint over the window behind the display's back: an unchanged screen
  // is not drawn again, a changed one is.
  SDL_Renderer* renderer = SDL_GetRenderer(w);
  SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(ow / 2, oh / 2), 0x00FF00u);
  // Drawn again just as it was: the picture is the same, so nothing is shown.
  screen_.fillBox(0, 0, 639, screen_.height() - 1, 4);
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(ow / 2, oh / 2), 0x00FF00u);
  screen_.pset(0, 0, 1);
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(ow / 2, oh / 2), red);
  EXPECT_EQ(windowPixel(r.x, r.y), blue);
}

TEST_F(SdlWindow, ANewBackgroundColourRecoloursTheWholePicture) {
  screen_.fillBox(0, 0, 639, screen_.height() - 1, 0);
  screen_.pset(320, 175, 14);
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(2, 2), 0u);
  screen_.setPaletteColour(0, egaDisplayColour(1));  // no pixel changes, every one looks different
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(2, 2), egaPalette[1]);
  EXPECT_EQ(windowPixel(638, 478), egaPalette[1]);
  EXPECT_EQ(windowPixel(320, 240), egaPalette[14]);
}

TEST_F(SdlWindow, FollowsAModeChange) {
  ASSERT_TRUE(screen_.setMode(ScreenMode::Cga640x200));
  screen_.fillBox(0, 100, 639, 199, 14);  // lower half yellow
  display_->pump(screen_);
  EXPECT_EQ(windowPixel(320, 120), 0u);
  EXPECT_EQ(windowPixel(320, 360), egaPalette[14]);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

TEST(WindowScale, FromTheScreenSizeAndFromAWindowResizedByHand) {
  struct Case {
    int w, h, scale;
  } fromScreen[] = {{1366, 768, 1},  {1920, 1080, 2},  {2560, 1440, 2}, {3840, 2160, 4},
                    {7680, 4320, 8}, {15360, 8640, 8}, {800, 600, 1},   {0, 0, 1}};
  for (const Case& c : fromScreen) EXPECT_EQ(chooseWindowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
  Case fromWindow[] = {{640, 480, 1},   {1280, 960, 2}, {1300, 1000, 2},  {1900, 1100, 2},
                       {1950, 1460, 3}, {100, 100, 1},  {99999, 99999, 8}};
  for (const Case& c : fromWindow) EXPECT_EQ(scaleOfWindow(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(SoundCheck, ACardOrASoundServerOrNothing) {
  for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER"}) unsetenv(name);
  test::TempDir devices, runtime;
  EXPECT_FALSE(soundPossible(devices.path().string(), runtime.path().c_str()));
  EXPECT_FALSE(soundPossible("/nonexistent/snd", ""));
  devices.write("controlC0", "");
  EXPECT_FALSE(soundPossible(devices.path().string(), runtime.path().c_str()));  // a mixer alone plays nothing
  devices.write("pcmC0D0p", "");
  EXPECT_TRUE(soundPossible(devices.path().string(), runtime.path().c_str()));
  test::TempDir none;
  runtime.write("pipewire-0", "");
  EXPECT_TRUE(soundPossible(none.path().string(), runtime.path().c_str()));
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  EXPECT_TRUE(soundPossible("/nonexistent/snd", ""));
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kivo
