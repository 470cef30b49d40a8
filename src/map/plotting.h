#pragma once
// Station plotting and symbols.
namespace kivo {

struct Kivo;

void PlotAllStations(Kivo& kivo);
void DrawTitleScreen(Kivo& kivo);

}  // namespace kivo
