#pragma once
// The changes other folders ask of the lists: the hooked station, the one
// the map follows, emptying the lists, and the track memory starting again
// after it was written out.
#include "stations/lists_state.h"

namespace kivo {

struct Kivo;

inline void hookPosition(StationLists& l, int index) { l.hookedPosition = index; }
inline void stopTracking(StationLists& l) { l.trackedIndex = -1; }

// FILE menu ZeroMem: empties the LATEST, P-list and ALL lists and the heard
// counts; the own entries, the track memory and the messages stay.
void ZeroLists(Kivo& kivo);

// The track memory starts again from where every station is now. With
// today's list sizes that would leave no room for the moves, so the memory
// then starts empty (each station's last place is in the file written).
void restartTrackMemory(Kivo& kivo);

}  // namespace kivo
