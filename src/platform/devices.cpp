// Opening the station's serial channels by their DOS names.
#include "platform/devices.h"

namespace kivo {

int openSerialChannel(Devices& dev, int channel, const std::string& paramText, size_t bufferSize, std::string& error) {
  if (channel < 1 || channel >= static_cast<int>(dev.channel.size())) {
    error = "no serial channel " + std::to_string(channel);
    return errBadFileNumber;
  }
  SerialParams params;
  if (!parseSerialParams(paramText, params)) {
    error = "bad serial parameters \"" + paramText + "\"";
    return errBadFileNumber;
  }

  auto found = dev.ports.find(params.portName);
  if (found == dev.ports.end() || !found->second) {
    auto device = dev.comDevice.find(params.portName);
    if (device == dev.comDevice.end() || device->second.empty()) {
      error = params.portName + ": has no device";
      return errBadFileNumber;
    }
    if (!dev.clock) {
      error = params.portName + ": no clock for the port";
      return errBadFileNumber;
    }
    std::string why;
    auto port = makeSerialPort(device->second, *dev.clock, why, dev.simulator, dev.aprsisPasscode);
    if (!port) {
      error = params.portName + ": " + why;
      return errBadFileNumber;
    }
    found = dev.ports.insert_or_assign(params.portName, std::move(port)).first;
  }
  SerialPort* port = found->second.get();

  // In single-port modes both channels name the TNC's port: share it as it
  // is rather than reopening it and losing what it has buffered.
  for (size_t other = 1; other < dev.channel.size(); ++other) {
    if (static_cast<int>(other) != channel && dev.channel[other] == port && port->isOpen()) {
      dev.channel[channel] = port;
      return 0;
    }
  }

  if (dev.channel[channel] && dev.channel[channel] != port) dev.channel[channel] = nullptr;
  int rc = port->open(params, bufferSize);
  if (rc == 0) {
    dev.channel[channel] = port;
    return 0;
  }
  // A real device that is not there yet stays open and comes up by itself
  // when it appears; until then writes report the I/O error.
  if (rc == errDeviceIo && port->isOpen()) dev.channel[channel] = port;
  std::string why = port->errorText();
  error = params.portName + ": " + port->describe() + (why.empty() ? "" : " (" + why + ")") +
          (rc == errDeviceIo && port->isOpen() ? ", retrying" : " failed to open");
  return rc;
}

}  // namespace kivo
