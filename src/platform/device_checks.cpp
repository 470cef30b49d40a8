/*
 * Lists a folder's entries in sorted order, and tests a device text by building its port and
 * throwing it away.
 */
#include "platform/device_checks.h"

#include <algorithm>
#include <filesystem>

#include "platform/clock.h"

namespace kivo {

std::vector<std::string> serialPortsById(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  // With `ec` given, a folder that cannot be opened yields no entries instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) found.push_back(e.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

bool checkDeviceText(const std::string& device, std::string& error, SimulatorPortMaker simulator) {
  if (device.empty()) {
    error = "no device given";
    return false;
  }
  // A port is only made, never opened: making one connects nothing.
  SystemClock clock;
  return makeSerialPort(device, clock, error, simulator) != nullptr;
}

}  // namespace kivo
