#pragma once
// Station plotting and symbols.
namespace kivo {

struct Kivo;

void PlotAllStations(Kivo& kivo);
void DrawTitleScreen(Kivo& kivo);
// Draws symbol character `symbol` centred on pixel (x, y) in a colour.
void DrawSymbol(Kivo& kivo, double x, double y, char symbol, int colour);

}  // namespace kivo
