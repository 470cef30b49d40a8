#pragma once
// The map list and the map files.
namespace kivo {

struct Kivo;

void LoadMapList(Kivo& kivo);
// Chooses the map for the current view, loads it and redraws the screen.
void SelectMapForView(Kivo& kivo);
void ShowDefaultMapNotice(Kivo& kivo);

}  // namespace kivo
