#pragma once
// Typed positions: the own position, objects at a typed position or at the
// map cursor, and the questions that finish any station's entry. The entry
// points the menus call (FixOwnPosition, EnterObjectPosition,
// AddObjectAtPosition, EditStationEntry) are declared in sensors/gps.h.
#include <string>

namespace kivo {

struct Kivo;

// Asks for a latitude and a longitude until their text is 19 characters
// ("/DDMM.mmN/DDDMM.mmW"); false when both answers were empty. The text is
// left in sensors.entryPositionText.
bool PromptPosition(Kivo& kivo);

}  // namespace kivo
