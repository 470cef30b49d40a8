#pragma once
// Station plotting and symbols.
#include <string>

namespace kivo {

struct Kivo;

void PlotAllStations(Kivo& kivo);
void DrawTitleScreen(Kivo& kivo);
// Draws symbol character `symbol` centred on pixel (x, y) in a colour.
void DrawSymbol(Kivo& kivo, double x, double y, char symbol, int colour);

// Called by the keyboard commands.
// The SYMBOLS menus (key J): one symbol character, or "" for none.
std::string ChooseSymbol(Kivo& kivo);
// The filter banner shown while only one symbol type is displayed.
void ShowSymbolFilter(Kivo& kivo);
// The chart of every symbol (help menu S).
void DrawSymbolChart(Kivo& kivo);
// The marker around the current station and its panel on rows 22-25.
void DrawHookMarker(Kivo& kivo, int colour);
// Enter on the map: hooks the first station near the cursor, or shows
// "Nothing found...".
void HookAtCursor(Kivo& kivo);
// Puts the map cursor on P-list station `index` and draws its marker and
// panel, hooked (colour 14) or only selected.
void selectOnMap(Kivo& kivo, int index, bool hooked);
// OPERATIONS R: replays the track memory.
void ReplayTracks(Kivo& kivo);

}  // namespace kivo
