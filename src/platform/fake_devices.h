#pragma once
// A whole set of stand-in devices for running a station without a machine
// behind it: a virtual clock, no window, scripted keys, a recording speaker,
// a shell that is never run, a station directory, and in-memory COM1: and
// COM2: ports. Tests, benchmarks and fuzz targets start from it.
#include <filesystem>

#include "platform/devices.h"

namespace kivo {

struct FakeDeviceSet {
  VirtualClock* clock = nullptr;
  ScriptKeyboard* keys = nullptr;
  RecordingSpeaker* speaker = nullptr;
  FakeShell* shell = nullptr;
  FakeSerialPort* com1 = nullptr;
  FakeSerialPort* com2 = nullptr;
};

// Fills `dev` with the stand-ins; the clock starts at the given local time
// and the station directory `dir` gets its folders.
FakeDeviceSet installFakeDevices(Devices& dev, const std::filesystem::path& dir, int year = 2026, int month = 12,
                                 int day = 21, int hour = 12, int minute = 0, double second = 0);

}  // namespace kivo
