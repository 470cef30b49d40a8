#pragma once
// Start-up, the main loop, the housekeeping pass, the clock fields and waits.
namespace kivo {

struct Kivo;

// Runs the start-up sequence; returns false when the station cannot start.
bool startUp(Kivo& kivo);
// Runs until the operator quits (or the window closes, or a signal).
void mainLoop(Kivo& kivo);
// One iteration of the main loop; returns false once the station is to stop.
bool mainLoopStep(Kivo& kivo);
void housekeeping(Kivo& kivo);
// Reads the clock into kivo.core.now and returns it.
double now(Kivo& kivo);
void updateClock(Kivo& kivo);
// Sleeps until more than `seconds` have passed; safe across midnight.
void waitSeconds(Kivo& kivo, double seconds);
// Handles window events while a dialogue blocks the loop.
void keepWindowAlive(Kivo& kivo);

}  // namespace kivo

namespace kivo {
// True once the station has to stop: the window was closed, a stop signal
// came, or the operator quit.
bool stopRequested(Kivo& kivo);
}  // namespace kivo
