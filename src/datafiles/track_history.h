#pragma once
// The track history: the track memory written to HSTS\TKddhhmm.HST when it
// fills and on a named backup save, and the choice of a file to replay.
namespace kivo {

struct Kivo;

// Writes the track memory 1..count to a track history file (when logging is
// on or the write is forced), restarts the memory from the P-list, beeps.
void WriteTrackHistory(Kivo& kivo);
// FILES menu ReplayFile: lists HSTS\*.HST, asks for a name, opens it and
// replays it on the map ("FILE ERROR!" when it cannot be opened).
void ChooseHistoryFile(Kivo& kivo);

}  // namespace kivo
