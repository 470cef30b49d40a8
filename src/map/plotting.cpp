#include "map/plotting.h"

// Placeholders until station plotting and the symbol set are written; the
// map redraw and the "$" map labels already call them.
namespace kivo {

void PlotAllStations(Kivo&) {}
void DrawTitleScreen(Kivo&) {}
void DrawSymbol(Kivo&, double, double, char, int) {}

}  // namespace kivo
