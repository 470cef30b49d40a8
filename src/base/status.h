#pragma once
// The status box on row 1, the status line on row 24 and the settings line
// on row 23.
#include <string>

namespace kivo {

struct Kivo;

// Countdowns to the next transmissions, the clock and the mode notices.
void drawStatusBox(Kivo& kivo);
// One label per switch; upper case means on.
void drawStatusLine(Kivo& kivo);
// Beeps, DGPS, screen saver, POSrate and alias; ends with the status line.
void drawSettingsLine(Kivo& kivo);
// Two-character countdown: "42", "2m", ">9" (an overdue -7 shows "7").
std::string formatCountdown(double seconds);

}  // namespace kivo
