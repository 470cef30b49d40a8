#pragma once
// Everything the station reaches the machine through, in one place.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/background_work.h"
#include "platform/clock.h"
#include "platform/coast_source.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/shell.h"
#include "platform/speaker.h"

namespace kivo {

struct Devices {
  Screen screen;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Display> display;
  Keyboard* keyboard = nullptr;  // owned below or by the caller
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<Files> files;
  std::unique_ptr<Shell> shell;

  // What COM1: and COM2: are (device texts for makeSerialPort).
  std::map<std::string, std::string> comDevice{{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}};
  // The ports whose device the command line named: those override what
  // the station file saved, for this run.
  std::set<std::string> comGiven;
  // The saved APRS-IS passcode, used by an aprsis: device that names none
  // (and no KIVO_APRSIS_PASSCODE is set). Never shown or logged.
  std::string aprsisPasscode;
  // The serial devices plugged in, offered by the first-run dialogue
  // (serialPortsById for the program; unset: none).
  std::function<std::vector<std::string>()> listSerialPorts;
  // Makes "sim:" ports; the program hands over the TNC simulator's maker.
  SimulatorPortMaker simulator = nullptr;
  // Ports made ahead of time (tests) or on first open, by DOS name.
  std::map<std::string, std::unique_ptr<SerialPort>> ports;
  // Serial channels 1 (TNC) and 2 (sensor) of the station, once opened.
  std::array<SerialPort*, 3> channel{nullptr, nullptr, nullptr};

  // Where messages for the operator go besides the screen: damaged files,
  // refused settings, ports and links, a backup that could not be written.
  // The program sets standard error; tests may collect them. Unset: nowhere.
  std::function<void(const std::string&)> report;

  // Keyboards kept alive for the run.
  std::vector<std::unique_ptr<Keyboard>> ownedKeyboards;

  // Full-resolution shore data for the local maps (unset: none are made).
  std::unique_ptr<CoastSource> coast;
  // The local maps being made. Last, so that it stops (and lets go of the
  // files and the coast source) before anything else goes away.
  std::unique_ptr<BackgroundWork> localMapWork;
};

// Opens serial channel 1 or 2 with a parameter text such as
// "COM1:9600,N,8,1,CS0,DS0,CD0". Returns 0 or an error number.
[[nodiscard]] int openSerialChannel(Devices& dev, int channel, const std::string& paramText, size_t bufferSize,
                                    std::string& error);

}  // namespace kivo
