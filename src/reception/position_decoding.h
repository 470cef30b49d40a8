#pragma once
// Position reports: from a payload to an 80-column P-list record, the
// movement filter, the track memory and the display of the new position.
#include <string>

namespace kivo {

struct Kivo;

// "[" and "@" payloads carrying a Maidenhead grid.
void DecodeGridBeacon(Kivo& kivo);
// Time-stamped, object and raw-weather payloads.
void DecodePositionReport(Kivo& kivo);
// A "!" position at column `bang` of the line.
void DecodeBangPosition(Kivo& kivo, int bang);

struct GridPosition {
  std::string positionString;  // "/" + position text, or empty
  int sizeCode = 0;            // 128 four-character grid, 8 six-character
  std::string symbolComment;   // symbol character and comment
};
GridPosition GridToPosition(Kivo& kivo, const std::string& line, int colonPosition,
                            const std::string& paddedCall);

// A position already in text form (grid beacons, DX location replies).
void StoreDerivedPosition(Kivo& kivo, const std::string& positionString, const std::string& enteredField,
                          const std::string& symbolComment);
// The common tail of every decoder.
void FinishPositionRecord(Kivo& kivo);
// Stores `record` (blank-padded or cut to 80) as P-list entry `index`:
// movement filter, track memory, display. Other indices change nothing.
void StorePositionRecord(Kivo& kivo, int index, const std::string& record);
// 2 when `record` moved from the stored P-list record `index`, otherwise the
// threshold (below 1).
double PositionMoved(Kivo& kivo, int index, const std::string& record);

}  // namespace kivo
