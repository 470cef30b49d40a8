#pragma once
// The clock fields (now, dtg, the entry stamp, day, hour, minute) and the
// waits that keep the window alive.
#include <cstdint>

namespace kivo {

struct Kivo;

// Reads the clock into kivo.core.now and returns it.
double now(Kivo& kivo);
void updateClock(Kivo& kivo);
// Sleeps until more than `seconds` have passed; safe across midnight.
void waitSeconds(Kivo& kivo, double seconds);
// Handles window events while a dialogue blocks the loop.
void keepWindowAlive(Kivo& kivo);
// True once the station has to stop: the window was closed, a stop signal
// came, or the operator quit.
bool stopRequested(Kivo& kivo);
// The main loop's housekeeping pass, for the long waits that hold the loop
// up (a GPS fix, a track replay); nothing until the application sets it.
void runHousekeeping(Kivo& kivo);
// While a dialogue waits for the operator: one pass of the loop's own work,
// then a sleep until input arrives (since `inputMark`) or something falls
// due. Before the application sets it, a short sleep.
void runBackgroundStep(Kivo& kivo, uint64_t inputMark, double maxSleep = 0.5);
// Waits like waitSeconds while the station's own work goes on (a track
// replay between its steps).
void waitSecondsListening(Kivo& kivo, double seconds);

}  // namespace kivo
