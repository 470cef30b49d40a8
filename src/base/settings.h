#pragma once
// The operator's settings that survive a restart (the configuration file).
// Booleans are numbers: -1 true, 0 false; any non-zero value counts as true.
// Defaults are the start-up values; the first-run dialogue sets its own.
#include <array>
#include <string>

namespace kivo {

struct MapViewSlot {
  double lat = 0, lon = 0, range = 0;
};

struct Settings {
  std::string myCallPadded = "NOCALL   ";  // the callsign padded or cut to 9
  std::string tncPort;        // "COM1:", "COM2:" or "NONE" (first run: "COM1:")
  std::string linkType = "TNC";
  int tncIsAea = 0;
  int tncIsKam = 0;
  int tncEnabled = 0;
  std::string tncBaud;        // "9600", ... (first run: "9600")
  int port2At600Baud = 0;     // sensor port at 600 baud as a position source
  double maxTxPeriod = 750;   // seconds, longest period between own packets
  std::string unprotoPath = "RELAY";  // digipeater path after "VIA"
  int hfBand = 0;
  int gpsAttached = 0;
  std::string port2Name;      // "COM1:", "COM2:" or "NONE" (first run: "COM2:")
  int spmMode = 0;            // single port: NMEA arrives on the TNC port
  int hspMode = 0;            // hybrid single port: DTR switches the cable
  std::string port2Baud;      // first run: "4800", "2400" or "300" by device
  int wxAttached = 0;
  int rainGaugeUnits = 0;     // 100, 10 or 0 (none)
  int dfAttached = 0;         // -1 X9DFU, 99 Doppler Systems, 0 none
  int streetsOutput = 0;      // write STREETS.GPS
  double sensorPeriod = 30;   // sensor poll and refresh, seconds
  double sensorTxPeriod = 600;  // sensor packet period, never below 10
  int dgpsEnabled = 0;
  int modernFormats = 0;  // also decode today's position formats (line 29)
  double utcOffset = 0;       // hours, local minus UTC (first run: -5)
  int beaconsOnly = -1;
  int quiet = 0;
  int screenSaverEnabled = 0;
  int dxClusterMode = 0;
  // Numbered map views 3, 5, 7 and 9.
  std::array<MapViewSlot, 4> savedViews{};

  // Kept in the station file beside the configuration file (see
  // app/station_file.h), which has no line for them.
  std::string com1Device;      // what COM1: is, in any form --com1 takes; empty: the default
  std::string com2Device;      // the same for COM2:
  std::string aprsisPasscode;  // never shown or logged; the file is the owner's only
  int windowScale = 0;         // whole-number window scale; 0: chosen from the screen size
  bool fullScreen = false;
  int listCapacity = 5000;     // today's mode: LATEST, P-list and heard counts
  double logBudgetMb = 2048;   // beacon logs and track histories together
  int logKeepMonths = 0;       // months of logs kept; 0: no age limit
  double diskFloorMb = 200;    // warn when the station disk has less free

  // Station switches set at start-up and from the menus (not saved).
  int txEnabled = -1;
  int uplinksEnabled = -1;
  int drEnabled = -1;
  int logEnabled = -1;
  int filterOff = 0;
  int cwIdEnabled = 0;  // announce new entries in Morse
};

}  // namespace kivo
