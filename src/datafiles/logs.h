#pragma once
// The beacon log (LOGS\BLddhhmm.LOG) and the track history (HSTS\TKddhhmm.HST).
namespace kivo {

struct Kivo;

// Writes ALL entries 1..count to the beacon log and remembers the newest.
void WriteBeaconLog(Kivo& kivo);
// Writes the track memory to the track history and restarts it.
void WriteTrackHistory(Kivo& kivo);

}  // namespace kivo
