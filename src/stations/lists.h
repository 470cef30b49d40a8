#pragma once
// The station lists: P-list, LATEST, ALL, heard counts, track memory.
#include <string>

namespace kivo {

struct Kivo;

// P-list record 0: the own station record (80 characters).
std::string& ownStationRecord(Kivo& kivo);
// LATEST record 0: the own beacon record (120 characters).
std::string& ownBeaconRecord(Kivo& kivo);
// True when the hour differs from the one of the current heard-count column.
bool hourTickDue(Kivo& kivo);
// Advances the heard counts to the new hour.
void HourTick(Kivo& kivo);

}  // namespace kivo
