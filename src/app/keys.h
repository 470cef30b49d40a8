#pragma once
// The key dispatcher, the on-screen key labels, VIEW mode and the quit key.
namespace kivo {

struct Kivo;

// Takes at most one key and acts on it; returns whether a key was taken.
bool dispatchKey(Kivo& kivo);
void fillKeyLabels(Kivo& kivo);
// The Q command: the quit dialogue; when confirmed the station stops.
void quitCommand(Kivo& kivo);
// Ends the run without the dialogue (window closed, stop signal): the TNC
// gets its own settings back and every list is saved.
void stopStation(Kivo& kivo);

// V: raw monitored packets on a cleared screen, with the banner on row 25.
void viewMode(Kivo& kivo);
void showViewBanner(Kivo& kivo);

}  // namespace kivo
