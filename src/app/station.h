#pragma once
// Start-up, the main loop and the housekeeping pass.
#include <string>

#include "base/clock_fields.h"
namespace kivo {

struct Kivo;

// Runs the start-up sequence; returns false when the station cannot start.
bool startUp(Kivo& kivo);
// Runs until the operator quits (or the window closes, or a signal).
void mainLoop(Kivo& kivo);
// One iteration of the main loop; returns false once the station is to stop.
bool mainLoopStep(Kivo& kivo);
void housekeeping(Kivo& kivo);
// For measuring runs (KIVO_STATS): the lines classified, the stations the
// lists hold, and the time of one full map redraw with them, shown.
std::string runStatistics(Kivo& kivo);
}  // namespace kivo
