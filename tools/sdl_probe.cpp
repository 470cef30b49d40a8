// Opens the station's SDL window on a test picture and keeps it up for a
// few seconds, so the real window path can be looked at (for example under
// xvfb-run with a screenshot of the X display). Keys typed meanwhile are
// printed. With --sound it also plays a short Morse-like run of tones on the
// SDL speaker and prints how long it took.
//
// Not built by default:
//   g++ -std=c++20 -Isrc tools/sdl_probe.cpp BUILD/libkivo_platform.a
//       $(pkg-config --cflags --libs sdl2) -lpng -lutil -pthread -o sdl_probe
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

using namespace kivo;

static void drawCard(Screen& s) {
  s.clear();
  for (int c = 0; c < 16; ++c) s.fillBox(c * 40, 30, c * 40 + 39, 90, c);
  s.box(0, 0, 639, s.height() - 1, 15);
  s.circle(320, 220, 100, 14, s.height() / 480.0);
  s.line(0, s.height() - 1, 639, 0, 12, 0x00FF);
  s.printAt(1, 2, "KIVO SDL probe: 16 colours, a round circle, a dashed diagonal", 15, 1);
  s.printAt(25, 2, "row 25: the last text row", 10, 0);
}

int main(int argc, char** argv) {
  double seconds = 3;
  bool sound = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sound") == 0) sound = true;
    else seconds = std::atof(argv[i]);
  }
  SystemClock clock;
  Screen screen;
  drawCard(screen);
  SdlKeyboard keys;
  std::string error;
  auto display = openSdlDisplay(&keys, ".", error);
  if (!display) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (sound) {
    auto speaker = openSdlSpeaker(clock, error);
    if (!speaker) {
      std::printf("speaker: %s\n", error.c_str());
    } else {
      const auto t0 = std::chrono::steady_clock::now();
      // "K" at about 20 words a minute: dah dit dah, 20000 Hz rests between.
      for (int t : {3, 1, 3}) {
        speaker->tone(700, t * 1.1);
        speaker->tone(20000, 1.1);
      }
      const double fg = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      speaker->setBackground(true);
      const auto t1 = std::chrono::steady_clock::now();
      for (int i = 0; i < 100; ++i) speaker->tone(i % 2 ? 20000 : 900, 0.5);  // 100 tones, queue of 64
      const double bg = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
      std::printf("speaker: foreground K took %.3f s (should be %.3f); 100 background tones queued in %.3f s\n", fg,
                  12 * 1.1 / ticksPerSecond, bg);
      speaker->setBackground(false);
      speaker->beep();
    }
  }
  const double until = clock.now() + seconds;
  int frames = 0;
  while (clock.now() < until && !display->closeRequested()) {
    display->pump(screen);
    display->waitEvent(0.05);
    for (std::string k = keys.inkey(); !k.empty(); k = keys.inkey()) {
      if (k[0] == '\0' && k.size() == 2) std::printf("key: NUL %d\n", static_cast<unsigned char>(k[1]));
      else std::printf("key: %d\n", static_cast<unsigned char>(k[0]));
    }
    // Something moving, so redraws are seen to follow the screen.
    screen.printAt(12, 30, "frame " + std::to_string(++frames / 10), 11, 0);
  }
  std::printf("closed: %s\n", display->closeRequested() ? "yes" : "no");
  return 0;
}
