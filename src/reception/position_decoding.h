#pragma once
// Position reports: from a payload to an 80-column P-list record, stored
// through StorePositionRecord (sensors/stored_position.h).
#include <string>

#include "reception/received_line.h"

namespace kivo {

struct Kivo;

// The decoders of the received line `line`. Each returns true when the line
// is done with, false when it is not: nothing was stored, or the station's
// first report was, whose comment then becomes line.payload for the beacon
// handling.
// "[" and "@" payloads carrying a Maidenhead grid: true when the grid
// placed the station (its comment still goes on to the beacon handling).
bool DecodeGridBeacon(Kivo& kivo, ReceivedLine& line);
// Time-stamped, object and raw-weather payloads.
bool DecodePositionReport(Kivo& kivo, ReceivedLine& line);
// A "!" position at column `bang` of the line; the line's colon position
// moves to just before it.
bool DecodeBangPosition(Kivo& kivo, ReceivedLine& line, int bang);

struct GridPosition {
  std::string positionString;  // "/" + position text, or empty
  int sizeCode = 0;            // 128 four-character grid, 8 six-character
  std::string symbolComment;   // symbol character and comment
};
GridPosition GridToPosition(Kivo& kivo, const std::string& line, int colonPosition, const std::string& paddedCall);

// A position already in text form (grid beacons, DX location replies),
// stored under line.paddedCall; the comment starts `commentStart` after the
// line's colon. Nothing is stored for an empty position string.
void StoreDerivedPosition(Kivo& kivo, ReceivedLine& line, const std::string& positionString,
                          const std::string& enteredField, const std::string& symbolComment, int commentStart = 0);
// The common tail of every decoder: files `record` as line.paddedCall's
// P-list entry. False when this was the station's first packet: its comment
// is then line.payload, for the beacon handling.
bool FinishPositionRecord(Kivo& kivo, ReceivedLine& line, const PositionRecord& record);

}  // namespace kivo
