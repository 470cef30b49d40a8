#pragma once
// The map commands: panning the cursor, zoom and re-centre, the home and
// numbered views, the alternate map, fit to all stations, the borders
// overlay keys and the Features menu. The keyboard dispatcher calls these.
#include <string>
#include <vector>

namespace kivo {

struct Kivo;

enum class PanDirection { West, East, North, South };

// Arrows move 5 pixels, the shifted keypad arrows 20.
void panMap(Kivo& kivo, PanDirection direction, int pixels = 5);
// PgUp 2, PgDn 1/2, ctrl-PgUp 8, ctrl-PgDn 1/8, Home 1: range times the
// factor, the centre moves to the cursor, and the map is chosen again.
void zoomMap(Kivo& kivo, double factor);
void zoomOut(Kivo& kivo);   // PgUp
void zoomIn(Kivo& kivo);    // PgDn
void recenter(Kivo& kivo);  // Home
// End: back to the home view.
void goHome(Kivo& kivo);
// 1, 3, 5, 7, 9: recall a saved view; an empty one (latitude 0) does nothing.
void recallView(Kivo& kivo, int n);
// Stores the current centre and range in view 3, 5, 7 or 9; other numbers
// do nothing. Returns whether it stored.
bool saveView(Kivo& kivo, int n);
// MAP CMDS S: asks which view to save into.
void saveMap(Kivo& kivo);
// MAP CMDS A: back to the map chosen before this one.
void altMap(Kivo& kivo);
// Space bar: symbol filter and borders off, redraw.
void redrawPlain(Kivo& kivo);
// "#" or "*": show only the stations marked on the position list.
void showMarkedOnly(Kivo& kivo);
// DX-cluster mode switched on (15 N, 36 W, range 4096) or off (home view).
void setDxView(Kivo& kivo, bool on);

// F9 over the position-list records 1..count (80-character records).
// Returns false, leaving the view as it was, when no station lies in the
// window the fit looks at.
bool fitView(Kivo& kivo, const std::vector<std::string>& records);
void fitAll(Kivo& kivo, const std::vector<std::string>& records);
// F9 over the station's own position list.
void fitAll(Kivo& kivo);

// MAP CMDS B, F3, F4.
void toggleBorders(Kivo& kivo);
void smallerBorders(Kivo& kivo);
void largerBorders(Kivo& kivo);

// The Features menu: the reply letter toggles its switch and the screen is
// brought up to date.
void featuresCommand(Kivo& kivo, const std::string& letter);
void featuresMenu(Kivo& kivo);

}  // namespace kivo
