#pragma once
// The operator's settings that survive a restart (the configuration file).
// Booleans are numbers: -1 true, 0 false; any non-zero value counts as true.
#include <array>
#include <string>

namespace kivo {

struct MapViewSlot {
  double lat = 0, lon = 0, range = 0;
};

struct Settings {
  std::string myCallPadded = "NOCALL   ";  // the callsign padded or cut to 9
  std::string tncPort;        // "COM1:", "COM2:" or "NONE"
  std::string linkType = "TNC";
  int tncIsAea = 0;
  int tncIsKam = 0;
  int tncEnabled = 0;
  std::string tncBaud;        // "9600", ...
  int port2At600Baud = 0;
  int maxTxPeriod = 750;      // seconds
  std::string unprotoPath = "RELAY";
  int hfBand = 0;
  int gpsAttached = 0;
  std::string port2Name;      // "COM1:", "COM2:" or "NONE"
  int spmMode = 0;
  int hspMode = 0;
  std::string port2Baud;
  int wxAttached = 0;
  int rainGaugeUnits = 0;
  int dfAttached = 0;         // -1 X9DFU, 99 Doppler Systems, 0 none
  int streetsOutput = 0;
  double sensorPeriod = 30;
  double sensorTxPeriod = 600;
  int dgpsEnabled = 0;
  double utcOffset = 0;       // hours, local minus UTC
  int beaconsOnly = -1;
  int quiet = 0;
  int screenSaverEnabled = 0;
  int dxClusterMode = 0;
  // Numbered map views 3, 5, 7 and 9.
  std::array<MapViewSlot, 4> savedViews{};

  // Station switches set at start-up and from the menus.
  int txEnabled = -1;
  int uplinksEnabled = -1;
  int drEnabled = -1;
  int logEnabled = -1;
  int filterOff = 0;
};

}  // namespace kivo
