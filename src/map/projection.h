#pragma once
// The map view: positions to pixels, the redraw sequence, the cursor and its
// read-out.

namespace kivo {

struct Kivo;

double ScreenX(const Kivo& kivo, double lon);
double ScreenY(const Kivo& kivo, double lat);

// Paints the whole map screen; entered through SelectMapForView.
void RedrawMap(Kivo& kivo);
// Moves the cursor circle to cursorLat/cursorLon and refreshes the read-out
// (deferred while keys come quickly; readoutPending then stays set).
void DrawCursor(Kivo& kivo);

}  // namespace kivo
