#pragma once
// A test station with a small map loaded and the TNC port open, for tests
// that drive the keyboard: keys are typed, then the dispatcher runs until
// they are all taken. A keyboard probe remembers row 25 each time a key is
// handed over, so a test can see the menu that was waiting for it.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/keys.h"
#include "base/kivo.h"
#include "map/map_fixture.h"
#include "map/map_list.h"
#include "support/station.h"

namespace kivo::test {

class ProbeKeyboard final : public Keyboard {
public:
  explicit ProbeKeyboard(const Screen& screen) : screen_(screen) {}
  std::string inkey() override {
    if (keys.empty()) return {};
    std::string k = keys.front();
    keys.pop_front();
    // An empty entry is a pause: one poll that finds no key.
    if (k.empty()) {
      if (atPause) atPause();
      return k;
    }
    row25.push_back(screen_.textAt(25, 1, 80));
    std::string page;
    for (int r = 1; r <= 25; ++r) page += screen_.textAt(r, 1, 80) + "\n";
    screens.push_back(page);
    return k;
  }
  std::deque<std::string> keys;
  // Called at each pause, while whatever waits for a key is on the screen.
  std::function<void()> atPause;
  // Row 25, and the whole screen, as they were when each key was taken.
  std::vector<std::string> row25;
  std::vector<std::string> screens;

private:
  const Screen& screen_;
};

struct ConsoleStation : TestStation {
  explicit ConsoleStation(const std::string& start = "2026-12-21 12:00:00") : TestStation(start), probe(dev.screen) {
    dir.write("MAPLIST.kvo", mapListText(40, 75, 64, {"TEST.MAP,40,75,900"}));
    dir.write("MAPS/TEST.MAP", mapFileText(40, 75, 60, {{2, 10, 10, 50, 50}}));
    dev.keyboard = &probe;
    fillKeyLabels(*kivo);
    LoadMapList(*kivo);
    kivo->map.homeLat = kivo->map.centerLat;
    kivo->map.homeLon = kivo->map.centerLon;
    kivo->map.homeRange = kivo->map.range;
    SelectMapForView(*kivo);
    std::string error;
    EXPECT_EQ(openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
    kivo->settings.tncEnabled = true;
    kivo->settings.tncBaud = "9600";
  }

  // Types keys in key-script syntax (no waits).
  void pause(int polls = 1) {
    for (int i = 0; i < polls; ++i) probe.keys.push_back("");
  }
  void press(const std::string& script) {
    std::vector<KeyStep> steps;
    std::string error;
    if (!parseKeyScript(script, steps, error)) throw std::runtime_error(error);
    for (auto& s : steps)
      if (s.kind == KeyStep::Key) probe.keys.push_back(s.key);
  }
  // Runs the dispatcher until no key is left; returns the keys taken by it.
  int run() {
    int n = 0;
    for (int guard = 0; guard < 100000; ++guard) {
      if (dispatchKey(*kivo)) ++n;
      else if (probe.keys.empty()) break;
    }
    return n;
  }
  void keysThenRun(const std::string& script) {
    press(script);
    run();
  }
  // The first screen row that contains `text`, or 0.
  int findRow(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return 0;
  }
  // Colour of the pixel at the left edge of a text row's box.
  int boxColourAt(int row) const { return dev.screen.point(0, (row - 1) * dev.screen.cellHeight()); }

  ProbeKeyboard probe;
};

}  // namespace kivo::test
