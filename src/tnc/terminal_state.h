#pragma once
// Terminal (COMM) mode: the operator types straight to the TNC or sensor.
#include <string>

namespace kivo {

struct Terminal {
  std::string terminalHeader;  // the connect notice, or empty
  // The operator left the TNC terminal with Alt-X: the TNC may still be
  // connected, and every key says so.
  bool stillConnected = false;
  double idleDeadline = 0;      // the TNC terminal closes by itself then
  bool afterBackspace = false;  // the last key sent was a backspace
  int sensorColumn = 1;         // next echo column on row 25
  // The sensor terminal talks to the sensor port itself: the background
  // step leaves it.
  bool sensorPortHeld = false;
};

}  // namespace kivo
