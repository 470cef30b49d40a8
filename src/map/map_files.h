#pragma once
// Map files: reading one into a slot, the four-slot cache, and drawing a
// slot's lines, place labels and the map-centre marks and outlines.
#include <string>
#include <string_view>
#include <vector>

#include "map/map_state.h"

namespace kivo {

struct Kivo;

// Path of a map list name: "MAPS\" + name, unless the name carries its own
// drive (second character ":") or starts with "\" or ".".
std::string mapFilePath(std::string_view listName);

// Reads map file lines into a slot (name and use count untouched). Reads as
// far as the file is sound; the first fault or limit reached is described in
// `problem` (empty when the whole file was taken).
void readMapFile(const std::vector<std::string>& lines, double verticalScale, MapSlot& slot, std::string& problem);

// Finds or loads the map of list entry `listIndex` and sets displayedSlot.
void EnsureMapLoaded(Kivo& kivo, int listIndex);

// The colour a map polyline of file colour `colour` is drawn in under the
// feature switches, or -1 when it is hidden.
int featureColour(const MapView& map, int colour);

void DrawMapLines(Kivo& kivo, int slot);
void DrawMapLabels(Kivo& kivo, int slot);
// Writes text so that it ends just left of pixel (x, y); a "$" prefix draws
// a symbol there first ("$" + symbol + hexadecimal colour digit).
void DrawMapTextLabel(Kivo& kivo, double x, double y, std::string text, int rowOffset);
// Map-centre crosses and, in borders mode, the outlines of listed maps.
void DrawMapMarks(Kivo& kivo);

}  // namespace kivo
