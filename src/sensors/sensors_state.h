#pragma once
// State of the local sensors: the NMEA reader and its pending fix, the
// position-entry answers kept between entries, the weather station's rain
// history and the beam heading waiting to be cancelled.
#include <array>
#include <string>

namespace kivo {

struct Sensors {
  double pendingFixTime = 0;     // non-zero while a GPS fix is buffered
  int weatherDisplayIndex = -1;  // P-list index shown on the weather line, -1 none

  // NMEA sentences (shared by the sensor port, the TNC port and packets).
  int nmeaOffset = 0;                 // column just before the sentence's "$"
  int nmeaCursor = 0;                 // parse cursor, 1-based column of the line
  std::string nmeaOwner;              // padded call of the station the sentence belongs to
  int nmeaOwnerLatest = -1;           // its LATEST index when the sentence came in a packet
  bool positionSentenceSeen = false;  // GGA, GLL or RMC handled in this read
  bool fixTaken = false;              // a complete fix was taken; ends the port read
  std::string altitudeText;           // "'545.4 Altitude" from the last GGA carrying one
  bool infoGgaEnabled = false;        // echo each GGA on row 24
  bool timeSyncRequested = false;     // the next GGA or RMC time sets the program clock
  std::string pendingFix;             // fix record waiting for a VTG
  int pendingFixIndex = 0;            // P-list index of its station
  std::string gpsLineBuffer;          // sensor-port characters not yet parsed as a line

  // Position entry: the last answers, kept for any station.
  std::string entryPositionText;  // "/" + latitude + "/" + longitude
  int entryLatestIndex = 0;       // LATEST index reserved for a new object
  std::string lastCourse = "000";
  std::string lastSpeed = "000";
  std::string lastComment;

  // Weather station rain history: scaled counter per 10-minute slot (entries
  // 0-5, entry 7 the slot last seen, 9 = never) and per hour (entries 0-23,
  // entry 26 the hour last seen).
  std::array<int, 8> rainSlots{0, 0, 0, 0, 0, 0, 0, 9};
  std::array<int, 27> rainHours{};

  std::string wxBuffer;  // weather-station characters after the last line read
  std::string dfBuffer;  // sensor-port characters of a DF unit not yet read

  // A temporary typed beam heading: when it was entered, 0 for none.
  double beamHeadingTime = 0;
};

}  // namespace kivo
