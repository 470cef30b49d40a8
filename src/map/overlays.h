#pragma once
// Overlays drawn over the current map: range rings with the bearing and
// distance to the cursor, Maidenhead grid squares, and the CAP grid charts.
#include <string>

namespace kivo {

struct Kivo;

// Bearing (whole degrees) and distance (whole miles, 73 to the degree) from
// the map centre to the cursor, as the range rings report them.
int rangeRingBearing(double dx, double dy);
void rangeRings(Kivo& kivo);
// MAP CMDS G: grid lines and the cursor's locator.
void gridSquares(Kivo& kivo);
// The cursor's locator read-out " Grid-SQ FM29aa" in its green box.
void gridSquareReadout(Kivo& kivo);
// The own grid-square report text "[FM29aa]" ("@" first after the cutover).
std::string gridReportText(const Kivo& kivo, double lat, double lon);
// MAP CMDS C: CAP graticule and chart outlines from CAPGRID.dat.
void DrawCapGrid(Kivo& kivo);

}  // namespace kivo
