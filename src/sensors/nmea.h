#pragma once
// NMEA-0183 sentences from a receiver or inside received packets.
#include <string>

namespace kivo {

struct Kivo;

// One sentence starting after column `offset` of the line, belonging to the
// station `owner` (padded call). Returns the 3-letter sentence name ("LOR"
// for a LORAN-C GLL), from which the classifier makes the receive tag.
// Offset 1 is the sensor port, 0 a single-port line on the TNC port (both
// start a fresh read), anything else the colon of a received packet, whose
// sender's LATEST index is `ownerLatest`.
std::string ParseNmeaSentence(Kivo& kivo, const std::string& line, int offset, const std::string& owner,
                              int ownerLatest = -1);
// Adds course and speed from a VTG sentence to the pending fix.
void HandleVtg(Kivo& kivo, const std::string& line, int cursor, const std::string& owner);

// The field steps every sentence handler uses.
// Moves the cursor past the next comma; error is set when there is none,
// when the field reached is empty, or when the cursor is outside 1-99.
void FindNextComma(Kivo& kivo, const std::string& line, int& cursor, bool& error);
// "z" + day + HHMM of the UTC field (the day follows the station's time
// zone); "*******" when no comma leads to the field. Sets the program clock
// when a time sync was asked for. The cursor is left at the time field.
void ParseNmeaTime(Kivo& kivo, const std::string& line, int& cursor, std::string& timeText);
// "/" + 7 latitude characters + hemisphere + "/" + 8 longitude characters +
// hemisphere, cut by width; error when a field is empty or missing.
void ParseNmeaLatLon(Kivo& kivo, const std::string& line, int& cursor, std::string& positionText, bool& error);
void HandleGga(Kivo& kivo, const std::string& line);
void HandleGll(Kivo& kivo, const std::string& line);
void HandleRmc(Kivo& kivo, const std::string& line);
// The symbol of a fix: from the call's SSID, a "{x}" beacon of the packet's
// sender (sensors.nmeaOwnerLatest), or for the own station (index 0) its
// configured symbol.
char SymbolForStation(Kivo& kivo, const std::string& owner, int index);

// Received text made fit for a record: control characters and bytes above
// "~" become blanks, so nothing a sensor or a packet sends can reach the
// TNC's command mode or break a file line.
std::string printableText(const std::string& text);

}  // namespace kivo
