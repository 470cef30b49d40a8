#pragma once
// What every fuzz target starts from: stand-in devices in a station
// directory of its own (per process, so parallel runs keep apart), and a
// check that stops the run on a broken invariant.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    if (channel == 1) openSerialChannel(dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error);
    if (channel == 2) openSerialChannel(dev, 2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, error);
  }
};

}  // namespace kivo::fuzz
