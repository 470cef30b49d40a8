#pragma once
// Start-up, the main loop and the housekeeping pass.
#include <string>

#include "base/clock_fields.h"
#include "tnc/tnc_state.h"
namespace kivo {

struct Kivo;

// What the command line says before the station starts: the text of the
// configuration switch and --modern-formats.
void takeCommandLine(Kivo& kivo, const std::string& configSwitch, bool modernFormats);
// --list-capacity, given after the station file, which may hold its own.
void takeListCapacity(Kivo& kivo, int capacity);
// Runs the start-up sequence; returns false when the station cannot start.
bool startUp(Kivo& kivo);
// The title screen and its bottom line, which tells what the station does
// while a dialogue is open (79 columns in either formats mode).
const char* titleNotice(bool modern);
void showTitle(Kivo& kivo);
// Runs until the operator quits (or the window closes, or a signal).
void mainLoop(Kivo& kivo);
// One iteration of the main loop; returns false once the station is to stop.
bool mainLoopStep(Kivo& kivo);
void housekeeping(Kivo& kivo);
// One pass of the transmit schedule, the one place scheduled frames leave
// from: the scheduler's own steps, then the message step, with `force`
// (the X command's, or what a menu asked for), which the pass then spends.
void transmitPass(Kivo& kivo, Force force);
// For measuring runs (KIVO_STATS): the lines classified, the stations the
// lists hold, and the time of one full map redraw with them, shown.
std::string runStatistics(Kivo& kivo);
}  // namespace kivo
