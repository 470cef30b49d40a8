#pragma once
// The beacon log: the ALL list written to LOGS\BLddhhmm.LOG when it fills
// and on a named backup save.
namespace kivo {

struct Kivo;

// Writes ALL entries 1..count to the beacon log (when logging is on or the
// write is forced) and remembers the newest as lastLoggedEntry; beeps.
void WriteBeaconLog(Kivo& kivo);
// Raises the ALL count and returns the index to write next; a full list
// drops entry 1 (asking for the beacon log first).
int AdvanceAllList(Kivo& kivo);

}  // namespace kivo
