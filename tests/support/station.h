#pragma once
// A whole station on fake devices: virtual clock, in-memory serial ports with
// a scripted far end, scripted keys, the screen read back as text and
// pixels, a recording speaker and a temporary station directory.
#include <filesystem>
#include <memory>
#include <string>

#include "base/kivo.h"

namespace kivo::test {

// A fresh temporary folder, removed when it goes away.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (creating folders); text is written as given.
  void write(const std::string& relative, const std::string& text) const;
  std::string read(const std::string& relative) const;

private:
  std::filesystem::path path_;
};

struct TestStation {
  // Starts the virtual clock at the given local date and time.
  explicit TestStation(const std::string& start = "2026-12-21 12:00:00");

  TempDir dir;
  Devices dev;
  VirtualClock* clock = nullptr;
  FakeSerialPort* com1 = nullptr;
  FakeSerialPort* com2 = nullptr;
  ScriptKeyboard* keys = nullptr;
  RecordingSpeaker* speaker = nullptr;
  FakeShell* shell = nullptr;
  std::unique_ptr<Kivo> kivo;

  // Queues keys in script syntax ("Q", "{Enter}", "{wait 2}").
  void type(const std::string& script);
  // Screen text at a 1-based row and column.
  std::string textAt(int row, int col, int len) const { return dev.screen.textAt(row, col, len); }
  std::string row(int r) const { return dev.screen.textAt(r, 1, 80); }
  // Writes the screen to a PNG under the build's test output folder and
  // returns its path (for looking at what a test drew).
  std::string snapshot(const std::string& name) const;
};

}  // namespace kivo::test
