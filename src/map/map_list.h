#pragma once
// The map list (MAPLIST.kvo) and the choice of the map for the current view.
#include <string>
#include <vector>

#include "map/map_state.h"

namespace kivo {

struct Kivo;

// Reads the map list once at start-up and sets the starting view. When the
// file is missing the station cannot run: the message is shown and
// quitRequested is set.
void LoadMapList(Kivo& kivo);
// The map list's lines into the map state (defaults, entries, starting view
// and saved view 1); faults are noted in lastListProblem.
void readMapList(const std::vector<std::string>& lines, MapView& map);

// Chooses the map for the current view, loads it and redraws the screen.
// Every command that changes the view comes here.
void SelectMapForView(Kivo& kivo);
// Whether a map list entry holds the whole of a view (the selection rule's test).
bool entryHoldsView(const MapListEntry& e, double lat, double lon, double range, double cosLat);
// The list entry the selection rule picks for the current view (sets
// currentMapIndex and previousMapIndex).
int chooseMapIndex(MapView& map);
// Loads (when needed) and draws the map of currentMapIndex without a new
// choice; false when no map file was ever found (the station then ends).
bool showChosenMap(Kivo& kivo);

void showDefaultMapNotice(Kivo& kivo);

}  // namespace kivo
