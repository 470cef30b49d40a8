#pragma once
// One station on the map: its derived fields and its plot.
namespace kivo {

struct Kivo;

// Derives colour, age, position, course and speed of P-list entry `index`.
void LoadStationFields(Kivo& kivo, int index);
// Plots the station whose fields were loaded last (P-list entry `index`).
void PlotStation(Kivo& kivo, int index);

}  // namespace kivo
