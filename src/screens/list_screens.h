#pragma once
// The list screens: full-screen text pages of the station lists (ALL,
// LATEST, HEARD log, digipeaters or DX mail, POSITIONS), their windows and
// paging, the selection bar, and the hooked commands of the LATEST and
// POSITIONS screens.
#include <string>

namespace kivo {

struct Kivo;

// Puts `top` back inside the list (16 back when past the count, 0 when
// below 0) and returns the bottom (at most 17 entries); prints the page
// indicator at row 5, column 71 when the list has more than 16 entries.
int SetListWindow(Kivo& kivo, int& top, int count);
// PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn and Home (scan codes as the dispatcher
// holds them): page the list on a list screen, zoom on the map. Returns
// false for any other key.
bool PageList(Kivo& kivo, int scanCode);

// "/" on the LATEST, HEARD, digipeater and POSITIONS screens with the
// modern formats switch on: asks for a callsign and shows the page that
// starts with its entry, the bar on it. False (nothing done) otherwise.
bool JumpToCallsign(Kivo& kivo);

void ShowAllList(Kivo& kivo, bool header = true);
// Every ALL entry from one station (LATEST hooked command A).
void ShowOnlyFrom(Kivo& kivo, const std::string& name);
void ShowLatestList(Kivo& kivo);
void ShowHeardLog(Kivo& kivo);
// Raw headers, or the DX mail directory in DX-cluster mode.
void ShowDigipeaters(Kivo& kivo);
void ShowPositionList(Kivo& kivo);
// The P-list entries with one symbol character (key J on the POSITIONS screen).
void ShowSymbolOnly(Kivo& kivo, char symbol);
// Rewrite the rows of entries first..last of the shown window.
void DrawLatestRows(Kivo& kivo, int first, int last);
void DrawPositionRows(Kivo& kivo, int first, int last);

// True when the current screen is one of the list screens above.
bool onListScreen(const Kivo& kivo);
// Shows the list screen of the current screen name again (after paging,
// a hooked command, or a mode change).
void reshowListScreen(Kivo& kivo);

// The selection bar: Up/Down move it one row within rows 6-22.
void moveListCursor(Kivo& kivo, int rows);
void drawListCursor(Kivo& kivo);
// Enter on a list screen: the hooked commands for the entry under the bar.
void listEnter(Kivo& kivo);
void LatestHookedCommand(Kivo& kivo, int index);
void PositionHookedCommand(Kivo& kivo, int index);

// The DX cluster's state as the list screens show it: the spot filter (0
// ALL, 1 HF, 2 VHF) and the number of mail-directory lines (raw-header
// entries 1..count in DX-cluster mode).
int dxSpotFilter(const Kivo& kivo);
int dxMailCount(const Kivo& kivo);

}  // namespace kivo
