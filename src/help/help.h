#pragma once
// The help menu (F1 and "?"), its pages of operating help, and the
// on-screen key-label panel.
#include <string>
#include <vector>

namespace kivo {

struct Kivo;

// Opens the help menu and shows the page of the letter chosen.
void helpMenu(Kivo& kivo);
// Shows help page A, D, H, I, M, N or S ("O" opens the key-label panel).
// Returns false for a letter without a page.
bool showHelpPage(Kivo& kivo, char letter);
// The text lines of a page (empty for an unknown letter); with today's
// formats on, page D gives today's paths.
const std::vector<std::string>& helpPageLines(char letter, bool modern = false);

// The key-label panel at rows 1-3: open at the first label, move by three
// labels (Up -1, Down +1), close.
void openHelpPanel(Kivo& kivo);
void moveHelpPanel(Kivo& kivo, int direction);
void closeHelpPanel(Kivo& kivo);

}  // namespace kivo
