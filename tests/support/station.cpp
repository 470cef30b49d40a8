/*
 * Builds the temporary folder and the fake-device station that tests run on. The constructor
 * parses the start time, installs the fakes into the device set, keeps pointers to them for the
 * test to drive, and then creates the Kivo object on those devices.
 */
#include "support/station.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "app/station.h"
#include "platform/fake_devices.h"
#include "tncsim/tncsim.h"

namespace kivo::test {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("kivo-test-" + std::to_string(rd()));
    std::error_code ec;
    // This returns false when the name already exists or on an error, so another random name is
    // tried.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const std::string& text) const {
  auto p = path_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string TempDir::read(const std::string& relative) const {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path_ / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TestStation::TestStation(const std::string& start) {
  int y, mo, d, h, mi;
  double s;
  if (!VirtualClock::parse(start, y, mo, d, h, mi, s)) throw std::runtime_error("bad start time " + start);
  FakeDeviceSet fakes = installFakeDevices(dev, dir.path(), y, mo, d, h, mi, s);
  clock = fakes.clock;
  keys = fakes.keys;
  speaker = fakes.speaker;
  shell = fakes.shell;
  com1 = fakes.com1;
  com2 = fakes.com2;
  dev.simulator = makeSimulatorPort;
  // Members are destroyed in reverse order of declaration, so this object goes before the devices
  // and the folder.
  kivo = std::make_unique<Kivo>(dev);
  kivo->core.housekeeping = housekeeping;
}

void TestStation::type(const std::string& script) {
  std::vector<KeyStep> steps;
  std::string error;
  if (!parseKeyScript(script, steps, error)) throw std::runtime_error("bad key script: " + error);
  for (auto& st : steps)
    if (st.kind == KeyStep::Key) keys->push(st.key);
}

std::string TestStation::snapshot(const std::string& name) const {
  std::filesystem::path out = KIVO_TEST_OUTPUT_DIR;
  // The environment variable, when set, replaces the folder compiled in.
  if (const char* env = std::getenv("KIVO_TEST_OUTPUT")) out = env;
  std::filesystem::create_directories(out);
  auto p = (out / (name + ".png")).string();
  writePng(dev.screen, p);
  return p;
}

}  // namespace kivo::test
