#pragma once
// SIGINT, SIGTERM and SIGHUP ask the station to stop the way closing the window
// does: it restores the TNC and saves what it knows before it ends.
namespace kivo {

void installStopSignals();
bool stopSignalled();
// Tests and the window use this to ask for the same stop.
void raiseStopSignal();
void clearStopSignal();

}  // namespace kivo
