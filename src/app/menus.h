#pragma once
// The one-line menus on row 25. Each shows its prompt through menuPrompt,
// acts on the letter chosen and returns it ("" when none was chosen within
// 15 seconds, or Enter). Letters a menu does not list do nothing.
#include <string>

namespace kivo {

struct Kivo;

std::string fileMenu(Kivo& kivo);
std::string inputPositionMenu(Kivo& kivo);
std::string mapMenu(Kivo& kivo);
std::string operationsMenu(Kivo& kivo);
std::string wxMenu(Kivo& kivo);
std::string controlsMenu(Kivo& kivo);
std::string setupMenu(Kivo& kivo);
std::string gpsOptionsMenu(Kivo& kivo);

// FILE menu D: the operator's command interpreter, then back to graphics.
void dosShell(Kivo& kivo);

}  // namespace kivo
