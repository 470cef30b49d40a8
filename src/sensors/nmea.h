#pragma once
// NMEA-0183 sentences from a receiver or inside received packets.
#include <string>

namespace kivo {

struct Kivo;

// One sentence starting after column `offset` of the line, belonging to the
// station `owner` (padded call). Returns the 3-letter sentence name.
std::string ParseNmeaSentence(Kivo& kivo, const std::string& line, int offset, const std::string& owner);
// Adds course and speed from a VTG sentence to the pending fix.
void HandleVtg(Kivo& kivo, const std::string& line, int cursor, const std::string& owner);

}  // namespace kivo
