#pragma once
// Position reports: from a payload to an 80-column P-list record, stored
// through StorePositionRecord (sensors/stored_position.h).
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

}  // namespace kivo
