/*
 * Draws the text list screens and runs the keys that page, jump, move the cursor and act on the
 * chosen entry. A screen is built in a fixed order: the header clears the display and sets the
 * screen name, the window is fitted to the entry count, then rows are printed and, where there is
 * one, the cursor box is drawn. Paging, cursor and Enter handling later go by that screen name.
 * They turn rows into entries through the stored window top, so name, top and cursor row must stay
 * in step with what is displayed. Hook commands either edit the list in place or leave for the
 * map.
 */
#include "screens/list_screens.h"

#include <algorithm>
#include <cstdint>

#include "base/colours.h"
#include "base/core_fields.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/map_list.h"
#include "map/navigation.h"
#include "map/plotting.h"
#include "map/view.h"
#include "stations/list_edits.h"
#include "stations/lists.h"
#include "base/position_text.h"

namespace kivo {

namespace {

// Rows 6 to 22 hold 17 entries, which matches a window running from top to top + 16. The two
// limits and the 16 in SetListWindow have to change together.
constexpr int firstListRow = 6;
constexpr int lastListRow = 22;

const char* const pListLegend1 = " ! fixed site,   @/z Local/Zulu time,   #Markd for special display,  T Tracking ";
const char* const pListLegend2 = " * objects(violet),    + Your UPLINKs(yellow),     - Killed,     A Alarm is set ";

void printRow(Kivo& kivo, int row, int col, const std::string& text) {
  Screen& s = kivo.dev.screen;
  s.locate(row, col);
  s.print(text, false);
}

// The frame every list screen shares: title on row 2, heading on row 4,
// rule on row 5, and the box around the title in the screen's colour.
void listHeader(Kivo& kivo, std::string_view mode, int boxColour, int titleCol, const std::string& title,
                const std::string& heading, const std::string& rule) {
  Screen& s = kivo.dev.screen;
  s.clear();
  setScreenName(kivo.core, mode);
  setMessageWindowShown(kivo.core, false);
  s.box(0, 0, 639, static_cast<int>(32 * kivo.core.verticalScale), boxColour);
  printRow(kivo, 2, titleCol, title);
  printRow(kivo, 4, 1, heading);
  printRow(kivo, 5, 1, rule);
}

void allHeader(Kivo& kivo) {
  if (kivo.settings.dxClusterMode) {
    listHeader(kivo, screenAll, 12, 3, " ALL DX SPOTS, ANNOUNCEMENTS & WEATHER  ",
               "DX de SPOTTER    FREQ     DX STATION   COMMENTS                       TIME       ",
               "---------------  -------  ------------ ------------------------------ -----      ");
    // Filter values other than 1 and 2 add no notice. Both labels are four characters wide, so the
    // text after them stays in the same columns.
    int filter = dxSpotFilter(kivo);
    if (filter == 1 || filter == 2) printRow(kivo, 2, 21, std::string(filter == 1 ? " HF " : " VHF") + " spots only! ");
  } else {
    listHeader(kivo, screenAll, 12, 4, " ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT ",
               "STATION   RECVED BEACON TEXT                      ",
               "--------  ------ ---------------------------------------------------------------");
    if (!kivo.settings.beaconsOnly) printRow(kivo, 3, 30, "[*** While OTHERpkts is on, LOG is not updated ***]");
  }
}

void positionHeader(Kivo& kivo) {
  bool off = kivo.settings.filterOff;
  listHeader(kivo, screenPositions, off ? 1 : 3, 3,
             off ? " P-Filter = 30 ft  (all WX/DF data will be saved) " : " POSITIONS  (80 yard Pos filter is on)  ",
             "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments ",
             "--------- ------ ------- ------------------$--- --- ----------------------------");
  printRow(kivo, 2, 54, " Hook with cursr & Enter ");
  // Drawn after the shared header because it overwrites the left part of that title and its box.
  if (kivo.map.gridMode) {
    kivo.dev.screen.box(0, 0, 200, static_cast<int>(32 * kivo.core.verticalScale), colours::lightRed);
    printRow(kivo, 2, 2, "  POSIT VIA GRIDSQUARE  (");
  }
}

// The mark letter takes column 10, between the nine-column call and the received time.
// PositionHookedCommand reprints a row from that column and depends on this layout.
std::string positionRowText(Kivo& kivo, int index) {
  const std::string& r = kivo.lists.pList[static_cast<size_t>(index)];
  return field(r, plist::call) + std::string(1, positionMarkLetter(kivo, index)) +
         field(r, span(plist::received, plist::comment));
}

std::string name9(const std::string& record) { return field(record, plist::call); }

void printAllEntriesFrom(Kivo& kivo, const std::string& name, bool trimmed) {
  Screen& s = kivo.dev.screen;
  const StationLists& l = kivo.lists;
  // The name is padded to the full call width so that a short call does not match a longer one
  // beginning with the same letters. Entry 0 is left out of the search.
  std::string key = padTo(name, 9);
  for (int i = 1; i <= l.allCount && i <= allLastIndex; ++i) {
    const std::string& e = l.all[static_cast<size_t>(i)];
    if (name9(e) != key) continue;
    if (trimmed) {
      s.print(rtrim(e), true);
    } else {
      s.print(left(e, 80), false);
      s.print("", true);
    }
  }
}

int clampIndex(int i, int last) { return std::clamp(i, 0, last); }

}  // namespace

// Corrects top in place, prints the page number over the rule on row 5 and leaves the cursor on
// the first list row, so callers may print entries straight away. The header has to be drawn
// first. Returns the last entry of the window, at most top + 16. Windows are 17 rows but pages
// step by 16, so neighbouring pages share one entry.
int SetListWindow(Kivo& kivo, int& top, int count) {
  // Takes back a page step that ran past the end. With 40 entries, top 49 becomes 33 and the
  // window is 33 to 40.
  if (top > count) top -= 16;
  // With today's list sizes a top far past the end goes to the last page.
  if (kivo.settings.modernFormats && top > count) top = std::max(count - 15, 0);
  // Paging up from entry 1 gives -15, which becomes 0, so entry 0 can be shown too. An empty list
  // also ends up with the window 0 to 0.
  if (top < 0) top = 0;
  int bottom = std::min(top + 16, count);
  if (count > 16) {
    // NOLINTNEXTLINE(bugprone-integer-division): whole page numbers
    const std::string page = "Pg" + numberText((top + 14) / 16 + 1) + "of" + numberText(count / 16 + 1);
    // Page numbers of four digits and more end at the right edge.
    printRow(kivo, 5, std::min(71, 81 - static_cast<int>(page.size())), page);
  }
  kivo.dev.screen.locate(firstListRow, 1);
  return bottom;
}

namespace {

// The windows of the LATEST list and the P-list fitted to `count` entries.
void fitLatestWindow(Kivo& kivo, int count) {
  int top = kivo.lists.latestTop;
  const int bottom = SetListWindow(kivo, top, count);
  setLatestWindow(kivo.lists, top, bottom);
}

void fitPositionWindow(Kivo& kivo, int count) {
  int top = kivo.lists.positionTop;
  const int bottom = SetListWindow(kivo, top, count);
  setPositionWindow(kivo.lists, top, bottom);
}

}  // namespace

void ShowAllList(Kivo& kivo, bool header) {
  const StationLists& l = kivo.lists;
  ListScreens& w = kivo.screens;
  if (header) allHeader(kivo);
  int count = std::min(l.allCount, allLastIndex);
  w.allBottom = SetListWindow(kivo, w.allTop, count);
  Screen& s = kivo.dev.screen;
  // While a station is hooked, the window is passed over and that station's entries are printed
  // instead. The index is clamped because it selects an element of the P-list directly.
  if (l.hooked) {
    printAllEntriesFrom(kivo, name9(l.pList[static_cast<size_t>(clampIndex(l.hookedPosition, l.pListLast()))]), false);
    return;
  }
  for (int i = w.allTop; i <= w.allBottom; ++i) {
    s.print(left(l.all[static_cast<size_t>(i)], 80), false);
    s.print("", true);
  }
  // Blanks the row below the last entry, where older text could remain when the list is drawn
  // without its header.
  s.print(repeat(' ', 80), false);
}

// The header sets the name of the full list screen, so a page key pressed here brings back the
// complete list. Rows start at 5, over the rule, and are printed at full length without a limit on
// their number.
void ShowOnlyFrom(Kivo& kivo, const std::string& name) {
  allHeader(kivo);
  printRow(kivo, 3, 30, " ONLY FROM  " + name);
  kivo.dev.screen.locate(5, 1);
  printAllEntriesFrom(kivo, name, true);
  kivo.dev.screen.print("", true);
}

namespace {

// Keeps entries first..last to those in the window from `top` and puts the
// cursor on the row of the first; false when none of them is on screen.
bool startListRows(Screen& s, int& first, int& last, int count, int top) {
  first = std::max(first, top);
  last = std::min(last, count);
  // first may be one past last, an empty range that still places the cursor. After the final
  // entry, say 11, is deleted, the caller asks for 11 onwards with a count of 10; no entry is
  // printed, but the old row can still be blanked.
  if (first > last + 1) return false;
  int row = first - top + firstListRow;
  // Row 23 is let through for the same reason: it is the row just below a full window.
  if (row < firstListRow || row > lastListRow + 1) return false;
  s.locate(row, 1);
  return true;
}

}  // namespace

// Redraws entries first to last in their rows without touching the header, so it serves both a
// full screen and the rows below a deleted entry. With ">" as the current key the entries are
// printed at full length instead of being cut at 80 columns.
void DrawLatestRows(Kivo& kivo, int first, int last) {
  const StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  int count = std::min(l.latestCount, l.latestLast());
  if (!startListRows(s, first, last, count, l.latestTop)) return;
  bool full = kivo.core.keyText == ">";
  for (int i = first; i <= last; ++i) {
    const std::string& e = l.latest[static_cast<size_t>(i)];
    if (full) {
      s.print(rtrim(e), true);
    } else {
      s.print(left(e, 80), false);
      s.print("", true);
    }
  }
  // After a deletion the entries move up by one, and this wipes the row that the former last entry
  // occupied.
  if (last >= count) s.print(repeat(' ', 80), false);
}

void ShowLatestList(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  listHeader(
      kivo, screenLatest, 2, 5,
      kivo.settings.dxClusterMode ? " LATEST  packet  from  each  station  " : " LATEST BCNS time of latest receipt ",
      "UNIT      RECVED BEACON  TEXT               (Use > key to see full length lines)",
      "--------  ------ ---------------------------------------------------------------");
  printRow(kivo, 2, 54, " Hook with cursr & Enter ");
  fitLatestWindow(kivo, std::min(l.latestCount, l.latestLast()));
  DrawLatestRows(kivo, l.latestTop, l.latestBottom);
  drawListCursor(kivo);
}

// Prints one line per station and one three-character column per hour, from hourColumn back to
// older columns. Station i of the LATEST list owns element i in each hour's counts, and element 0
// holds the hour's label for the heading.
void ShowHeardLog(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  listHeader(kivo, screenHeardLog, 4, 5, " HEARD LOG (per hour for last 24 hrs) ", "",
             "--------- ----------------------------------------------------------------------");
  printRow(kivo, 2, 60, " Use F1 for HELP ");
  int count = std::min(l.latestCount, l.heardLastRow());
  fitLatestWindow(kivo, count);
  int h = std::clamp(l.hourColumn, 0, heardLastHour);
  // At most 23 hours are shown: 23 times 3 characters plus the 10 for the call make 79 columns.
  // Column 0 is never used, so an hourColumn of 0 gives no hour columns at all.
  int oldest = std::max(1, h - 22);
  // Keeps the last two characters, so 7 becomes " 7 ". A count of 100 would come out as "00 ",
  // which is why counts are limited to 99 before they get here.
  auto twoWide = [](int n) { return right("  " + intText(n), 2) + " "; };
  std::string heading = "Time(Hrs) ";
  for (int c = h; c >= oldest; --c) heading += twoWide(l.heard[static_cast<size_t>(c)][0]);
  printRow(kivo, 4, 1, heading);
  int first = l.latestTop;
  int row = firstListRow;
  // Entry 0 has no counts because its element holds the label. Starting at entry 1 on row 7 leaves
  // the other stations on the same rows as in the LATEST window.
  if (first == 0) {
    first = 1;
    row = firstListRow + 1;
  }
  s.locate(row, 1);
  for (int i = first; i <= l.latestBottom; ++i) {
    std::string line = field(l.latest[static_cast<size_t>(i)], latestRecord::paddedCall);
    for (int c = h; c >= oldest; --c) {
      int n = l.heard[static_cast<size_t>(c)][static_cast<size_t>(i)];
      // Counts stop at 99; a larger one (a damaged backup) shows as 99.
      line += n == 0 ? " . " : twoWide(std::min(n, 99));
    }
    s.print(line, true);
  }
  s.print("", true);
}

void ShowDigipeaters(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  const std::string dashes = repeat('-', 80);
  int top, bottom;
  if (kivo.settings.dxClusterMode) {
    listHeader(kivo, screenDxMail, 6, 5, " DX Active MAIL MESSAGES accumulated  ",
               "MSG     SIZE      TO        FROM  DATE   TIME  SUBJECT    ", dashes);
    ListScreens& w = kivo.screens;
    // Mail lines are read from rawHeaders too, so the mail count is also limited by that list's
    // last index. This screen keeps its own window, apart from the LATEST one used in the other
    // mode.
    w.dxMailBottom = SetListWindow(kivo, w.dxMailTop, std::min(dxMailCount(kivo), l.latestLast()));
    top = w.dxMailTop;
    bottom = w.dxMailBottom;
  } else {
    listHeader(kivo, screenDigipeaters, 6, 5, " DIGIPEATERS USED (raw packet headers) ",
               "FROM>TO..,DIGI-1,DIGI-2*,DIGI-3....:      (* shows last digi heard by you)", dashes);
    fitLatestWindow(kivo, std::min(l.latestCount, l.latestLast()));
    top = l.latestTop;
    bottom = l.latestBottom;
  }
  for (int i = top; i <= bottom; ++i) s.print(rtrim(left(l.rawHeaders[static_cast<size_t>(i)], 80)), true);
}

void DrawPositionRows(Kivo& kivo, int first, int last) {
  const StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  int count = std::min(l.pCount, l.pListLast());
  if (!startListRows(s, first, last, count, l.positionTop)) return;
  for (int i = first; i <= last; ++i) {
    s.print(positionRowText(kivo, i), false);
    s.print("", true);
  }
  if (last >= count) s.print(repeat(' ', 80), false);
}

// The legend has to follow the rows: when a full window reaches the end of the list,
// DrawPositionRows blanks row 23, which is the first legend row.
void ShowPositionList(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  positionHeader(kivo);
  fitPositionWindow(kivo, std::min(l.pCount, l.pListLast()));
  DrawPositionRows(kivo, l.positionTop, l.positionBottom);
  printRow(kivo, 23, 1, pListLegend1);
  printRow(kivo, 24, 1, pListLegend2);
  int h = kivo.dev.screen.cellHeight();
  kivo.dev.screen.box(0, 22 * h, 639, 24 * h - 1, colours::yellow);
  drawListCursor(kivo);
}

// Goes through the whole P-list from entry 0, not just the current window, and leaves the stored
// window as it was. Output ends after 17 matches.
void ShowSymbolOnly(Kivo& kivo, char symbol) {
  const StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  positionHeader(kivo);
  s.locate(firstListRow, 1);
  int shown = 0;
  for (int i = 0; i <= l.pCount && i <= l.pListLast(); ++i) {
    if (field(l.pList[static_cast<size_t>(i)], plist::symbol) != std::string(1, symbol)) continue;
    // Rows past the selection area would scroll the header away.
    if (firstListRow + shown > lastListRow) break;
    s.print(positionRowText(kivo, i), false);
    s.print("", true);
    ++shown;
  }
  printRow(kivo, 24, 1, "Just the selected station or object types are shown...                          ");
  rowBox(kivo, 24, colours::yellow);
}

bool onListScreen(const Kivo& kivo) {
  const std::string& n = kivo.core.screenName;
  return n == screenAll || n == screenLatest || n == screenHeardLog || n == screenDigipeaters || n == screenDxMail ||
         n == screenPositions;
}

// Rebuilds whichever list screen is named as current, fitting its window again, so callers may
// store a top that is out of range and rely on this call to correct it. Does nothing when the name
// is not a list screen.
void reshowListScreen(Kivo& kivo) {
  const std::string& n = kivo.core.screenName;
  if (n == screenLatest) ShowLatestList(kivo);
  else if (n == screenHeardLog) ShowHeardLog(kivo);
  else if (n == screenDigipeaters || n == screenDxMail) ShowDigipeaters(kivo);
  else if (n == screenPositions) ShowPositionList(kivo);
  else if (n == screenAll) ShowAllList(kivo);
}

// Each paging key has two meanings: lines moves a list window, and factor zooms the map when no
// list is showing. Returns false for other keys, so the caller can handle them. Keys that leave
// lines at 0 simply redraw a list.
bool PageList(Kivo& kivo, int scanCode) {
  int lines = 0;
  double factor = 1;
  switch (scanCode) {
    case scan::PgUp:
      lines = -16;
      factor = 2;
      break;
    case scan::PgDn:
      lines = 16;
      factor = 0.5;
      break;
    case scan::CtrlPgUp:
      factor = 8;
      break;
    case 'V':
      factor = 0.125;
      break;  // Ctrl-PgDn, its code 118 upper-cased
    case scan::Home:
      factor = 1;
      break;
    default:
      return false;
  }
  const std::string& n = kivo.core.screenName;
  // With today's list sizes Ctrl-PgUp and Ctrl-PgDn go to the first and
  // the last page of a list screen.
  if (kivo.settings.modernFormats && onListScreen(kivo) && (scanCode == scan::CtrlPgUp || scanCode == 'V')) {
    const bool first = scanCode == scan::CtrlPgUp;
    // Deliberately far beyond the list; SetListWindow brings it back to the last page. Half of the
    // integer maximum leaves room for adding or subtracting a page without overflow.
    const int top = first ? 1 : INT32_MAX / 2;
    if (n.rfind("LS", 0) == 0) setLatestTop(kivo.lists, top);
    else if (n == screenDxMail) kivo.screens.dxMailTop = top;
    else if (n == screenPositions) setPositionTop(kivo.lists, top);
    else kivo.screens.allTop = top;
    reshowListScreen(kivo);
    return true;
  }
  if (n.rfind("LS", 0) == 0) {
    setLatestTop(kivo.lists, kivo.lists.latestTop + lines);
  } else if (n == screenDxMail) {
    kivo.screens.dxMailTop += lines;
  } else if (n == screenPositions) {
    setPositionTop(kivo.lists, kivo.lists.positionTop + lines);
  } else if (n == screenAll) {
    kivo.screens.allTop += lines;
  } else {
    zoomMap(kivo, factor);
    return true;
  }
  reshowListScreen(kivo);
  return true;
}

// Returns false only when the key does not apply here, with the setting off or on another screen.
// An empty entry or an unknown call still counts as handled. The found entry becomes the window's
// top, so its row is the first one and the cursor goes there.
bool JumpToCallsign(Kivo& kivo) {
  const std::string& n = kivo.core.screenName;
  const bool positions = n == screenPositions;
  if (!kivo.settings.modernFormats ||
      !(positions || n == screenLatest || n == screenHeardLog || n == screenDigipeaters))
    return false;
  openPrompt(kivo);
  const std::string call = upper(trim(inputLine(kivo, "Jump to callsign", 9)));
  closePrompt(kivo);
  if (call.empty()) {
    reshowListScreen(kivo);
    return true;
  }
  const int index = positions ? LookupPosition(kivo, padTo(call, 10)) : LookupLatest(kivo, padTo(call, 10));
  if (index >= 0) {
    if (positions) setPositionTop(kivo.lists, index);
    else setLatestTop(kivo.lists, index);
    kivo.screens.cursorRow = firstListRow;
  }
  reshowListScreen(kivo);
  // The message must come after the redraw, which clears the screen.
  if (index < 0) {
    kivo.dev.screen.locate(25, 1);
    kivo.dev.screen.print(padTo(call + " is not on this list", 79), false);
    rowBox(kivo, 25, colours::lightRed);
  }
  return true;
}

void drawListCursor(Kivo& kivo) {
  const std::string& n = kivo.core.screenName;
  if (n != screenLatest && n != screenPositions) return;
  int& row = kivo.screens.cursorRow;
  // The clamped value is written back, so a cursor row that was out of range is repaired the first
  // time the box is drawn.
  row = std::clamp(row, firstListRow, lastListRow);
  int h = kivo.dev.screen.cellHeight();
  // Rows count from 1 and pixels from 0: with a cell height of 16, row 6 covers pixels 80 to 95.
  kivo.dev.screen.box(0, (row - 1) * h, 639, row * h - 1, colours::yellow);
}

void moveListCursor(Kivo& kivo, int rows) {
  int& row = kivo.screens.cursorRow;
  int h = kivo.dev.screen.cellHeight();
  // The old box is erased while cursorRow still holds its place; changing the row first would
  // leave a yellow box behind. At the top or bottom row the cursor stays put and the list does not
  // scroll.
  kivo.dev.screen.box(0, (row - 1) * h, 639, row * h - 1, colours::black);
  row = std::clamp(row + rows, firstListRow, lastListRow);
  drawListCursor(kivo);
}

void listEnter(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  int row = kivo.screens.cursorRow;
  if (row < firstListRow || row > lastListRow) return;
  if (kivo.core.screenName == screenLatest) {
    // With top 17 and the cursor on row 8 this gives entry 17 + 8 - 6 = 19. A short list leaves
    // rows without an entry below it, so an index past the count is ignored.
    int index = l.latestTop + row - firstListRow;
    if (index < 0 || index > l.latestCount) return;
    hookLatest(kivo.lists, index);
    LatestHookedCommand(kivo, index);
  } else if (kivo.core.screenName == screenPositions) {
    int index = l.positionTop + row - firstListRow;
    if (index < 0 || index > l.pCount) return;
    hookPosition(kivo.lists, index);
    PositionHookedCommand(kivo, index);
  }
}

namespace {

// Centres the map on P-list entry `index`, with the range kept inside the
// band that suits its symbol.
void showStationOnMap(Kivo& kivo, int index) {
  const std::string& r = kivo.lists.pList[static_cast<size_t>(index)];
  std::string symbol = field(r, plist::symbol);
  double lo = 0.125, hi = 8192;
  // "q" and "?" are the symbols that GridToPosition gives to four- and six-character grids, and
  // the lower limits 128 and 8 equal its size codes. A range of 2 becomes 128 for "q", while 1000
  // becomes 512. Other symbols keep the current range within the wide default band.
  if (symbol == "c") lo = hi = 1024;
  else if (symbol == "q") lo = 128, hi = 512;
  else if (symbol == "?") lo = 8, hi = 64;
  const double range = std::clamp(kivo.map.range, lo, hi);
  std::string name;
  double lat = 0, lon = 0;
  PositionFromRecord(r, name, lat, lon);
  setView(kivo.map, lat, lon, range);
  setScreenName(kivo.core, screenMap);
  SelectMapForView(kivo);
}

// Unlike showStationOnMap, this keeps the map's present centre and range and marks the entry as
// hooked. The marker is drawn last because it belongs on top of the selected map.
void hookOnMap(Kivo& kivo, int index) {
  setScreenName(kivo.core, screenMap);
  SelectMapForView(kivo);
  setHooked(kivo.lists, true);
  hookPosition(kivo.lists, index);
  DrawHookMarker(kivo, colours::yellow);
}

// The hooked station's commands on row 25, boxed while the key is awaited.
std::string askHookedCommand(Kivo& kivo, const char* commands) {
  Screen& s = kivo.dev.screen;
  s.locate(25, 1);
  s.print(commands, false);
  rowBox(kivo, 25, colours::lightCyan);
  std::string key = waitKey(kivo);
  clearRow25(kivo);
  rowBox(kivo, 25, colours::black);
  return key;
}

}  // namespace

void LatestHookedCommand(Kivo& kivo, int index) {
  const StationLists& l = kivo.lists;
  std::string key =
      askHookedCommand(kivo, "*****|   HOOKED COMMANDS:   Show,  All beacons,  Create posit,  Delete   |*****");
  // The call is copied out before the command runs, so it stays valid if the entry is deleted.
  std::string name = name9(l.latest[static_cast<size_t>(index)]);
  int p = LookupPosition(kivo, name);
  if (key == "D") {
    // Entry 0 cannot be deleted. The rows from the deleted index down are redrawn because later
    // entries have moved up, and the cursor then goes up one row.
    if (index > 0 && kivo.core.screenName == screenLatest) {
      DeleteLatestEntry(kivo, index);
      DrawLatestRows(kivo, index, l.latestBottom);
      moveListCursor(kivo, -1);
    }
  } else if (key == "S") {
    if (p >= 0) showStationOnMap(kivo, p);
  } else if (key == "A") {
    ShowOnlyFrom(kivo, name);
  } else if (key == "C") {
    // A station without a P-list entry gets one and is hooked on the map as it stands; a station
    // that already has one is shown at its stored position instead, so no second entry is made.
    if (p < 0) {
      std::string tag;
      int added = AddPositionStation(kivo, padTo(name, 10), tag);
      hookOnMap(kivo, added);
    } else {
      showStationOnMap(kivo, p);
    }
  }
}

void PositionHookedCommand(Kivo& kivo, int index) {
  const StationLists& l = kivo.lists;
  std::string key =
      askHookedCommand(kivo, " CMDS:  Alarm, Change, Delete, Kill, Move, QuitXmit, Show, Track, Uplink, #Mark");
  if (key.size() != 1) return;
  char c = key[0];
  if (c == 'C' || c == 'M') {
    hookOnMap(kivo, index);
    return;
  }
  if (c == 'S') {
    showStationOnMap(kivo, index);
    return;
  }
  if (c == 'D') {
    // Entry 0 is the own station and is kept.
    if (index == 0) return;
    positionHookedChange(kivo, index, 'D');
    DrawPositionRows(kivo, index, l.positionBottom);
    return;
  }
  if (std::string("QKUTA#").find(c) == std::string::npos) return;
  char mark = positionHookedChange(kivo, index, c);
  // The change affects one entry, so its row alone is reprinted, from the mark in column 10
  // onwards; the call to its left stays. An entry outside the visible rows leads to a full redraw
  // instead.
  int row = index - l.positionTop + firstListRow;
  if (row < firstListRow || row > lastListRow) {
    ShowPositionList(kivo);
    return;
  }
  const std::string& r = l.pList[static_cast<size_t>(index)];
  printRow(kivo, row, 10, std::string(1, mark) + field(r, span(plist::received, plist::comment)));
}

int dxSpotFilter(const Kivo& kivo) { return kivo.dx.spotFilter; }
// The stored count is limited to 0 up to dxMailLimit, since ShowDigipeaters uses it as the last
// index to print.
int dxMailCount(const Kivo& kivo) { return std::clamp(kivo.dx.mailCount, 0, dxMailLimit); }

}  // namespace kivo
