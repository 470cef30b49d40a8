#pragma once
// The prompt-line conventions every dialogue uses: the one-key wait, the
// menu on row 25, the blue-boxed typed answer on row 23, and a typed-line
// reader. While any of these waits, the window stays alive and the station
// goes on with its own work beneath (runBackgroundStep): received lines are
// stored, messages acknowledged, the schedule kept.
#include <string>

namespace kivo {

struct Kivo;

// Waits for one key (upper-cased) for at most `giveUpSeconds`; Enter counts
// as no answer. The answer is also kept in core.lastAnswer.
std::string waitKey(Kivo& kivo, double giveUpSeconds = 15);
// Shows " " + text + " ? _" on row 25 in a colour-11 box, waits for a key,
// blanks row 25; returns the upper-cased key or "".
std::string menuPrompt(Kivo& kivo, const std::string& text);
void openPrompt(Kivo& kivo);
void closePrompt(Kivo& kivo);
void clearRow25(Kivo& kivo);
// Prints `question` at the cursor and reads a typed line with echo and
// backspace until Enter; Esc gives an empty answer, and so do
// inputGiveUpSeconds without a key. At most maxLen characters are taken.
// The answer is left in lineText too.
constexpr double inputGiveUpSeconds = 300;
// A secret answer (a passcode) is echoed as "*" and not left in lineText,
// so neither the screen nor the fatal page ever shows it.
std::string inputLine(Kivo& kivo, const std::string& question, int maxLen = 78, bool secret = false);
// Asks a question on the blue-boxed prompt row and returns the typed line.
std::string askOnPromptRow(Kivo& kivo, const std::string& question);
// One key if one waits (PC key text), else "". Keeps the window alive.
std::string pollKey(Kivo& kivo);
// Box around a text row in a colour (rows 1-based).
void rowBox(Kivo& kivo, int row, int colour);
// Row-1 notice at column 60 with its box from x 404 in `boxColour`.
void showNotice(Kivo& kivo, const std::string& text, int boxColour = -1);

}  // namespace kivo
