#pragma once
// The operator's settings that survive a restart (the configuration file).
// Switches are bool; the configuration file holds them as numbers, -1 on
// and 0 off (any other number reads as on), and app/config.cpp converts.
// Defaults are the start-up values; the first-run dialogue sets its own.
#include <array>
#include <string>

namespace kivo {

struct MapViewSlot {
  double lat = 0, lon = 0, range = 0;
};

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): in the order of the configuration file; one per station
struct Settings {
  std::string myCallPadded = "NOCALL   ";  // the callsign padded or cut to 9
  std::string tncPort;                     // "COM1:", "COM2:" or "NONE" (first run: "COM1:")
  std::string linkType = "TNC";
  bool tncIsAea = false;
  bool tncIsKam = false;
  bool tncEnabled = false;
  std::string tncBaud;                // "9600", ... (first run: "9600")
  bool port2At600Baud = false;        // sensor port at 600 baud as a position source
  double maxTxPeriod = 750;           // seconds, longest period between own packets
  std::string unprotoPath = "RELAY";  // digipeater path after "VIA"
  bool hfBand = false;
  bool gpsAttached = false;
  std::string port2Name;  // "COM1:", "COM2:" or "NONE" (first run: "COM2:")
  bool spmMode = false;   // single port: NMEA arrives on the TNC port
  bool hspMode = false;   // hybrid single port: DTR switches the cable
  std::string port2Baud;  // first run: "4800", "2400" or "300" by device
  bool wxAttached = false;
  int rainGaugeUnits = 0;       // 100, 10 or 0 (none)
  int dfAttached = 0;           // -1 X9DFU, 99 Doppler Systems, 0 none
  bool streetsOutput = false;   // write STREETS.GPS
  double sensorPeriod = 30;     // sensor poll and refresh, seconds
  double sensorTxPeriod = 600;  // sensor packet period, never below 10
  bool dgpsEnabled = false;
  bool modernFormats = false;  // also decode today's position formats (line 29)
  double utcOffset = 0;        // hours, local minus UTC (first run: -5)
  bool beaconsOnly = true;
  bool quiet = false;
  bool screenSaverEnabled = false;
  bool dxClusterMode = false;
  // Numbered map views 3, 5, 7 and 9.
  std::array<MapViewSlot, 4> savedViews{};

  // Kept in the station file beside the configuration file (see
  // app/station_file.h), which has no line for them.
  std::string com1Device;      // what COM1: is, in any form --com1 takes; empty: the default
  std::string com2Device;      // the same for COM2:
  std::string aprsisPasscode;  // never shown or logged; the file is the owner's only
  int windowScale = 0;         // whole-number window scale; 0: chosen from the screen size
  bool fullScreen = false;
  int listCapacity = 5000;    // today's mode: LATEST, P-list and heard counts
  double logBudgetMb = 2048;  // beacon logs and track histories together
  int logKeepMonths = 0;      // months of logs kept; 0: no age limit
  double diskFloorMb = 200;   // warn when the station disk has less free

  // Station switches set at start-up and from the menus (not saved).
  bool txEnabled = true;
  bool uplinksEnabled = true;
  bool drEnabled = true;
  bool logEnabled = true;
  bool filterOff = false;
  bool cwIdEnabled = false;  // announce new entries in Morse
};

}  // namespace kivo
