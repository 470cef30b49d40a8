#pragma once
// Storing a position record as a P-list entry: the movement filter and the
// track memory. The store reports what it did; showing the station and
// writing the files it calls for is its caller's part.
#include <string>

namespace kivo {

struct Kivo;

// What storing a record did.
struct StoredPosition {
  int index = -1;                // the P-list entry written, -1 when none was
  double moved = 0;              // PositionMoved's answer for the record
  bool trackPoint = false;       // a move: the record joins the track memory
  bool trackMemoryFull = false;  // ... which is written out before it does
  bool writeStreets = false;     // STREETS.GPS wants writing afresh
};

// Stores `record` (blank-padded or cut to 80) as P-list entry `index`; other
// indices change nothing. The track memory is not touched here: a full one
// has to be written out first (keepTrackPoint then adds the record).
StoredPosition storePosition(Kivo& kivo, int index, const std::string& record);
// Adds P-list entry `index` to the end of the track memory.
void keepTrackPoint(Kivo& kivo, int index);
// 2 when `record` moved from the stored P-list record `index`, otherwise the
// threshold (below 1). A move of the alarm station sounds the alarm.
double PositionMoved(Kivo& kivo, int index, const std::string& record);

}  // namespace kivo
