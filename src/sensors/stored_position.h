#pragma once
// A position stored as a P-list entry, shown and written out: the track
// memory's file, the echo of the list row or the station on the map (which
// follows a tracked station), and STREETS.GPS. Every decoder and sensor that
// stores a position comes through here.
#include <string>

namespace kivo {

struct Kivo;
struct StoredPosition;

// Stores `record` (blank-padded or cut to 80) as P-list entry `index`
// (storePosition) and carries out what the store reports
// (showStoredPosition). Other indices change nothing.
void StorePositionRecord(Kivo& kivo, int index, const std::string& record);
// What follows a store, in this order: a full track memory is written out
// and the record joins it; off the map the list row is echoed, on the map
// the station is plotted (the view first moved after a tracked station);
// then STREETS.GPS.
void showStoredPosition(Kivo& kivo, const StoredPosition& stored);
// Screen echo of a stored entry: kind "Bcn" for LATEST entry `index`,
// "Pos" for P-list entry `index`. A `repeated` text (a beacon heard again)
// changes a list screen's row but leaves the row-24 echo alone.
void ShowReceivedEntry(Kivo& kivo, const std::string& text, const std::string& kind, int index, bool repeated = false);

}  // namespace kivo
