#include "platform/fake_devices.h"

namespace kivo {

FakeDeviceSet installFakeDevices(Devices& dev, const std::filesystem::path& dir, int year, int month, int day, int hour,
                                 int minute, double second) {
  FakeDeviceSet set;
  auto clock = std::make_unique<VirtualClock>(year, month, day, hour, minute, second);
  set.clock = clock.get();
  dev.clock = std::move(clock);
  dev.display = std::make_unique<HeadlessDisplay>();
  // Starts with no steps and takes the virtual clock by reference, so the clock must exist first.
  auto keys = std::make_unique<ScriptKeyboard>(*set.clock, std::vector<KeyStep>{});
  set.keys = keys.get();
  dev.keyboard = set.keys;
  dev.ownedKeyboards.push_back(std::move(keys));
  auto speaker = std::make_unique<RecordingSpeaker>();
  set.speaker = speaker.get();
  dev.speaker = std::move(speaker);
  auto shell = std::make_unique<FakeShell>();
  set.shell = shell.get();
  dev.shell = std::move(shell);
  dev.files = std::make_unique<Files>(dir);
  // Also clears stale temporary files left in `dir`; folder creation errors are not reported here.
  dev.files->ensureLayout();
  auto com1 = std::make_unique<FakeSerialPort>();
  auto com2 = std::make_unique<FakeSerialPort>();
  set.com1 = com1.get();
  set.com2 = com2.get();
  dev.ports["COM1"] = std::move(com1);
  dev.ports["COM2"] = std::move(com2);
  return set;
}

}  // namespace kivo
