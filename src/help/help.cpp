/*
 * Holds the operating help as built-in text and draws it in two forms: full pages that take over
 * the screen, and a small panel of key labels in the top-left corner. The help menu turns the
 * operator's answer into one or the other. A page's text is looked up by its letter, with one page
 * swapped when today's formats are on, and then laid out in fixed text rows. The panel's whole
 * state is kivo.keys.helpLine, the index of the first label shown, with 0 meaning closed; opening,
 * moving and closing all work through that number.
 */
#include "help/help.h"

#include <map>

#include "base/colours.h"
#include "base/core_fields.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "messaging/messages.h"

namespace kivo {

namespace {

// The capital that starts each word is the answer that picks it, so this text has to stay in step
// with the letters in pages(), plus S and O, which are handled in code and have no entry there.
const char* const helpMenuText = "HELP:  Allkeys, Digipaths, Hooking, Info, Map, Notes, Onscreen, Symbols";

// Each page: a title line, then at most 19 lines of 79 columns.
const std::map<char, std::vector<std::string>>& pages() {
  // Built on the first call and kept until the program ends, which lets helpPageLines hand out
  // references into it instead of copies. The keys are capitals and the lookup is exact, so a
  // lower-case letter finds nothing.
  static const std::map<char, std::vector<std::string>> p = {
      {'A',
       {" ALL KEYS  (lower case works as well as capitals) ",
        "A ALL beacons in order of receipt    L or > LATEST beacon of each station",
        "H HEARD log, packets per hour        D DIGIPEATERS used (DX mode: DX mail)",
        "P POSITIONS list                     V VIEW raw packets as they arrive",
        "B Bulletins     R Read mail log      S Send a message     T Traffic, send now",
        "E Erase oldest sent message          K Kill oldest received message",
        "C CONTROLS menu  F FILE menu  I INPUT POSITION menu  M MAP menu  O OPS menu",
        "W WX menu   ALT-S SETUP menu   ALT-B new BEACON text   ALT-G GRID-square mode",
        "ALT-F DX spot filter    G Goto tracked station    J Just one symbol type",
        "N Next weather station  U Unproto path (digipeaters)  X Transmit everything now",
        "Q Quit: restores the TNC and saves BAKS\\BACKUP.BK",
        "SPACE redraw map, all symbols     # or * only the #Marked stations",
        "Arrows move the cursor 5 pixels, 8 2 4 6 move it 20; 1 3 5 7 9 recall views",
        "PgUp/PgDn: zoom out/in on the map, page 16 lines on a list screen",
        "Ctrl-PgUp/Ctrl-PgDn zoom x8 / x1/8    HOME centre on cursor    END home view",
        "F3/F4 halve/double the map-border range   F9 zoom to show all stations",
        "ENTER hooks the station under the cursor; + and - step through stations",
        "INS new course/speed/comment    TAB redraw status lines   Ctrl-N NETCON cycling",
        "F1 or ? this HELP menu.  Menus close by themselves after 15 seconds."}},
      {'D',
       {" DIGIPEATER PATHS ", "Every packet you send goes to APRS VIA the UNPROTO path (key U changes it).",
        "Use as few hops as reach your area: each hop repeats your packet on the",
        "channel and costs everyone air time.", "",
        "  RELAY         one hop through the nearest home station (the VHF default)",
        "  WIDE          one hop through a wide-area digipeater",
        "  RELAY,WIDE    a home station, then a wide-area digipeater",
        "  WIDE,WIDE     two wide-area hops: only where coverage really needs it",
        "  NONE          direct, no digipeaters (HF default)", "",
        "On HF (CONTROLS H) the path RELAY becomes NONE; VHF (CONTROLS V) brings it",
        "back. SETUP W sets your own TNC's alias to WIDE when you run a digipeater.",
        "The D screen shows the raw headers heard: the digipeater marked * is the last",
        "one that relayed the packet to you. Own packets decay: 8 s after new content,",
        "then twice as long plus 2 s each time, up to the maximum period."}},
      {'H',
       {" LIST SCREENS AND HOOKING ", "On the LATEST (L) and POSITIONS (P) lists move the bar with Up/Down arrows",
        "and hit ENTER to hook the station on that row.", "",
        "LATEST hooked commands:  S show it on the map   A all its beacons",
        "                         C create a position for it   D delete it",
        "POSITIONS hooked commands:", "  A alarm when it moves   C/M change or move it on the map (then INS)",
        "  D delete   K kill an own object   Q quit transmitting an own object",
        "  S show it on the map    T track it: the map follows it",
        "  U uplink: transmit it as your object   # mark it for special display",
        "Column 10 shows # marked, A alarm set, T tracked.", "",
        "On the map ENTER hooks the station under the cursor; while hooked INS moves",
        "an object to the cursor, D deletes it and ENTER unhooks.",
        "PgUp/PgDn page a list 16 lines; with a station hooked the ALL list (A) shows",
        "only that station's entries."}},
      {'I',
       {" FILES THE STATION KEEPS ", "\\CFIG506.KVO     settings (start with /XXX to use \\CFIG506.XXX instead)",
        "MAPLIST.kvo      the list of maps;  MAPS\\  the map files",
        "BAKS\\BACKUP.BK   every list, saved at quit and loaded with FILE Load",
        "BAKS\\BKddhhmm.BK other backups saved with FILE Save",
        "LOGS\\yyyy-mm\\BLddhhmm.LOG beacon logs as the ALL list fills (CONTROLS G)",
        "HSTS\\yyyy-mm\\TKddhhmm.HST track histories of moving stations (FILE Replay)",
        "RESTORE.TNC      your own TNC commands, sent when you quit",
        "dxcalls.dat      call prefix positions for DX spots", "CAPGRID.dat      CAP search grid charts (MAP CAP)",
        "NWSposns.dat, NWSDATA.TXT  weather service sites and data (WX menu)",
        "STREETS.GPS      your position for a street-atlas program", "",
        "FILE menu: Append or Load a backup, DOS shell (type EXIT to come back),",
        "OrderLists by time, ReplayFile, Save, ZeroMem (clear all lists)."}},
      {'M',
       {" THE MAP ", "The cursor (yellow circle) moves with the arrows (5 pixels) or 8 2 4 6 (20).",
        "Top left shows range and the cursor's latitude and longitude.",
        "PgUp doubles the range, PgDn halves it, HOME centres the map on the cursor,",
        "END returns to the home view, F9 fits every station on the screen.",
        "MAP CMDS (M):  A previous map   B map borders   C CAP grid   F features",
        "               G grid squares   R range rings  S save this view as 3,5,7,9",
        "Keys 1 3 5 7 9 recall the saved views (1 is the map list's default).", "",
        "Symbol colours: yellow your uplinked objects, violet received objects,",
        "dark grey stations not heard for two hours. Moving stations show a course",
        "line and are dead-reckoned (CONTROLS D) between reports.",
        "J shows just one symbol type, SPACE shows all again, G goes to the tracked",
        "station. INPUT POSITION (I): A add an object at the cursor, E enter an object",
        "by latitude/longitude, F fix your own position."}},
      {'N',
       {" MESSAGES AND BULLETINS ", "S  Send: give the callsign (BLN1..BLN9 for a bulletin) and one line of text.",
        "   The message is sent until the station acknowledges it, less often each",
        "   time; it is shown in the message window with *ACK* once answered.",
        "T  send pending messages now and show the traffic window.",
        "E  Erase the oldest (or first acknowledged) message you sent.", "K  Kill the oldest message you received.",
        "R  Read the mail log: traffic between other stations heard on the channel.",
        "B  Bulletins received, in order.", "", "Messages to you appear in the message window above the status line.",
        "A query \"?APRS?\" from anyone brings your beacon and position forward;",
        "OPERATIONS Q sends two queries of your own, P sends a ping test.",
        "Ctrl-N NETCON cycles your objects out one by one at the period you give:",
        "while it is on every key shows the CAUTION line; Ctrl-N again stops it."}},
  };
  return p;
}

// Draws three labels starting at helpLine. It changes no state, so callers set helpLine first and
// then call this to bring the screen into line with it.
void showPanel(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  int first = kivo.keys.helpLine;
  for (int i = 0; i < 3; ++i) {
    int n = first + i;
    // Index 0 is not shown as a label, and an index past the end of keyLabels gives a blank row
    // instead of a read out of bounds. With 33 entries, indexes 0 to 32, the row for label 33
    // stays blank.
    std::string label = n >= 1 && n < static_cast<int>(kivo.core.keyLabels.size())
                            ? kivo.core.keyLabels[static_cast<size_t>(n)]
                            : std::string();
    s.locate(i + 1, 1);
    // Padding to the full 16 columns overwrites what a longer label left in the same row before
    // the panel moved.
    s.print(padTo(label, 16), false);
  }
  // The frame's top and sides run through the label cells, so it is drawn after the text.
  // closeHelpPanel repeats these corners in black, and the two must be changed together.
  s.box(0, 0, 126, 3 * s.cellHeight(), colours::lightRed);
}

// Page D as today's digipeaters want it: the WIDEn-N paths.
const std::vector<std::string>& todaysPathsPage() {
  static const std::vector<std::string> p = {
      " DIGIPEATER PATHS ",
      "Every packet you send goes to APZKVO VIA the UNPROTO path (key U changes it).",
      "Use as few hops as reach your area: each hop repeats your packet on the",
      "channel and costs everyone air time.",
      "",
      "  WIDE1-1,WIDE2-1  a nearby fill-in digipeater, then one wide-area hop: the",
      "                   recommended path, and a new station's default",
      "  WIDE2-1          one wide-area hop, where a wide digipeater hears you",
      "  WIDE2-2          two wide-area hops: only where coverage really needs it",
      "  NONE             direct, no digipeaters (HF)",
      "",
      "Today's digipeaters act on WIDEn-N only: RELAY and WIDE are not repeated.",
      "CONTROLS M switches today's formats (this page) on and off.",
      "The D screen shows the raw headers heard: the digipeater marked * is the last",
      "one that relayed the packet to you. Own packets decay: 8 s after new content,",
      "then twice as long plus 2 s each time, up to the maximum period."};
  return p;
}

}  // namespace

// Picks the text without drawing anything. The modern flag matters for D alone; other letters give
// the same page either way. S and O have no text here and come back empty, like an unknown letter.
const std::vector<std::string>& helpPageLines(char letter, bool modern) {
  if (modern && letter == 'D') return todaysPathsPage();
  // Static because the result is returned by reference and has to outlive the call.
  static const std::vector<std::string> none;
  auto it = pages().find(letter);
  return it == pages().end() ? none : it->second;
}

// Handles S first, since the symbol chart is drawn by map code and has no text lines. For other
// letters the text is fetched before the screen is touched, so a letter without a page returns
// false and leaves the display and the screen name as they were.
bool showHelpPage(Kivo& kivo, char letter) {
  if (letter == 'S') {
    setScreenName(kivo.core, screenOther);
    DrawSymbolChart(kivo);
    return true;
  }
  const auto& lines = helpPageLines(letter, kivo.settings.modernFormats);
  if (lines.empty()) return false;
  Screen& s = kivo.dev.screen;
  s.clear();
  setScreenName(kivo.core, screenOther);
  messageWindowGone(kivo);
  int h = s.cellHeight();
  // The frame ends half a cell below the title on row 2 and clear of the body, which starts on row
  // 4. With 16-pixel cells it would end at 40, while row 4 begins at 48.
  s.box(0, 0, 639, 2 * h + h / 2, colours::lightCyan);
  s.locate(2, 4);
  s.print(lines[0], false);
  for (size_t i = 1; i < lines.size() && i < 20; ++i) {
    s.locate(static_cast<int>(i) + 3, 1);
    s.print(left(lines[i], 79), false);
  }
  s.locate(25, 1);
  s.print(padTo(" F1 or ? for the HELP menu, SPACE for the map, or any screen key", 80), false);
  s.box(0, 24 * h, 639, 25 * h - 1, colours::lightCyan);
  return true;
}

// O is taken out before the page lookup because it opens the panel. Other one-character answers go
// to showHelpPage, whose false for an unknown letter is ignored; an empty or longer answer does
// nothing.
void helpMenu(Kivo& kivo) {
  std::string answer = menuPrompt(kivo, helpMenuText);
  if (answer == "O") {
    openHelpPanel(kivo);
    return;
  }
  if (answer.size() == 1) showHelpPage(kivo, answer[0]);
}

// Starts at 1, as index 0 carries no label. Calling it while the panel is open returns it to the
// first three labels.
void openHelpPanel(Kivo& kivo) {
  kivo.keys.helpLine = 1;
  showPanel(kivo);
}

// Turns the panel by one group of three and wraps at both ends. Opened at 1, the first label runs
// through 1, 4, 7 and so on to 31, whose group is labels 31 to 33.
void moveHelpPanel(Kivo& kivo, int direction) {
  int& line = kivo.keys.helpLine;
  line += 3 * direction;
  // Up from 1 gives -2 and wraps to 31, the last group; down from 31 gives 34 and wraps to 1. The
  // limits 31 and 33 follow from 33 labels in steps of three, so a longer label list needs both
  // changed.
  if (line < 0) line = 31;
  else if (line > 33) line = 1;
  if (line == 0) {
    closeHelpPanel(kivo);
    return;
  }
  showPanel(kivo);
}

void closeHelpPanel(Kivo& kivo) {
  // The old state is read before it is cleared. When the panel was already closed nothing is
  // drawn, so a needless call does not blank the corner of whatever screen is showing.
  bool wasOpen = kivo.keys.helpLine != 0;
  kivo.keys.helpLine = 0;
  if (!wasOpen) return;
  Screen& s = kivo.dev.screen;
  // The frame's bottom edge lies at 3 * cellHeight, one pixel row below the third text row, so the
  // blanks printed next would not remove it. Drawing the same box in black does.
  s.box(0, 0, 126, 3 * s.cellHeight(), colours::black);
  for (int r = 1; r <= 3; ++r) {
    s.locate(r, 1);
    s.print(repeat(' ', 16), false);
  }
  // The panel shares the map's top-left box with the cursor read-out.
  if (kivo.core.screenName == screenMap) DrawCursor(kivo);
}

}  // namespace kivo
