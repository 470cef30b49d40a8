#pragma once
// What every fuzz target starts from: stand-in devices in a station
// directory of its own (per process, so parallel runs keep apart), and a
// check that stops the run on a broken invariant.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_link.h"
#include "platform/fake_devices.h"

namespace kivo::fuzz {

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

struct Rig {
  Devices dev;
  FakeDeviceSet fakes;
  std::filesystem::path dir;

  // With channel 1 or 2, that serial channel is opened on its fake port
  // (COM1: at 9600 baud, COM2: at 4800).
  explicit Rig(const std::string& name, int channel = 0)
      : dir(std::filesystem::temp_directory_path() / ("kivo-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    fakes = installFakeDevices(dev, dir);
    std::string error;
    // A fake port that does not open would leave the target fuzzing nothing.
    if (channel == 1 && openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error) != 0) std::abort();
    if (channel == 2 && openSerialChannel(dev, 2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, error) != 0) std::abort();
  }
};

// A byte link that hands over what a target queues and keeps what is
// written, for the devices that play a TNC in front of a link.
class QueuedLink final : public ByteLink {
public:
  std::vector<LinkBytes> queued;
  std::string written;
  bool linkUp = true;
  bool overflow = false;

  void start() override {}
  void stop() override {}
  bool up() const override { return linkUp; }
  int write(std::string_view bytes) override {
    if (!linkUp) return errDeviceIo;
    written.append(bytes);
    return 0;
  }
  std::vector<LinkBytes> take() override { return std::exchange(queued, {}); }
  bool takeOverflow() override { return std::exchange(overflow, false); }
  void setGreeting(const std::string& bytes) override { written += bytes; }
  bool waitForFirstAttempt(double) override { return linkUp; }
  bool waitForData(double) override { return !queued.empty(); }
  bool waitForLink(bool wanted, double) override { return linkUp == wanted; }
  void setRetry(double, double) override {}
  std::string describe() const override { return "queued"; }
  std::string errorText() const override { return {}; }
};

// Splits what a device says into CR LF lines; every line must be one line
// of at most `longest` bytes. Returns the lines.
inline std::vector<std::string> monitorLines(const std::string& said, size_t longest) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t eol; (eol = said.find("\r\n", at)) != std::string::npos; at = eol + 2) {
    std::string line = said.substr(at, eol - at);
    check(line.find_first_of("\r\n") == std::string::npos, "line end inside a line");
    check(line.size() <= longest, "line length");
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kivo::fuzz
