#pragma once
// Replay of the track memory or of a track history file on the map.
#include "platform/files.h"

namespace kivo {

struct Kivo;

// Replays the track history file opened in `file` (FILES menu ReplayFile):
// the replay source becomes the file, entries come every 0.15 s, and the
// track memory is replayed again next time.
void replayTrackFile(Kivo& kivo, TextReader file);

}  // namespace kivo
