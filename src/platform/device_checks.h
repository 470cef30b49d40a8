#pragma once
// Looking at device texts and serial devices without opening anything.
#include <string>
#include <vector>

#include "platform/serial.h"

namespace kivo {

// The serial devices plugged in, by their lasting names under
// /dev/serial/by-id (a USB adapter keeps its name across re-plugging and
// reboots, unlike /dev/ttyUSB0), sorted. Empty when there are none.
std::vector<std::string> serialPortsById(const std::string& folder = "/dev/serial/by-id");

// True when `device` is a device text makeSerialPort understands; else
// the reason in `error`. Nothing is opened or connected.
bool checkDeviceText(const std::string& device, std::string& error, SimulatorPortMaker simulator = nullptr);

}  // namespace kivo
