#pragma once
// SIGINT, SIGTERM and SIGHUP ask the station to stop the way closing the window
// does: it restores the TNC and saves what it knows before it ends.
namespace kivo {

void installStopSignals();
bool stopSignalled();
// Stop signals (and raiseStopSignal calls) since the last clear: a second
// one asks for a quicker stop.
int stopSignalCount();
// Tests and the window use this to ask for the same stop.
void raiseStopSignal();
void clearStopSignal();

}  // namespace kivo
