/*
 * Turns each key the operator presses into the station's action and keeps the screen right
 * afterwards. dispatchKey polls one key, hands digit views to recallView, other single characters
 * to charKey and two-character extended keys to PageList and then extendedKeyAction, and ends with
 * afterEveryKey. What a key does often depends on screenName and on whether a station is hooked,
 * and both are read from the shared Kivo state. Transmissions are not sent by the handlers
 * themselves: they leave a request in the schedule, which dispatchKey clears before each key and
 * looks at after it. Leaving the program, by key or by stop signal, saves a backup from here as
 * well.
 */
#include "app/keys.h"

#include <algorithm>
#include <cmath>

#include "app/config.h"
#include "base/colours.h"
#include "base/kivo.h"
#include "app/menus.h"
#include "base/prompts.h"
#include "app/station.h"
#include "base/record_layout.h"
#include "base/status.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "datafiles/beacon_log.h"
#include "help/help.h"
#include "map/map_list.h"
#include "map/navigation.h"
#include "map/overlays.h"
#include "map/plotting.h"
#include "app/link_status.h"
#include "map/projection.h"
#include "messaging/messages.h"
#include "reception/dx_spots.h"
#include "sensors/gps.h"
#include "sensors/weather.h"
#include "screens/list_screens.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"
#include "tnc/tnc_link.h"
#include "base/core_fields.h"
#include "map/view.h"
#include "stations/list_edits.h"

namespace kivo {

// Slot 0 is left alone and the texts fill the slots from 1 up: three heading lines, then the
// letters, so A is slot 4 and Z is slot 29. A label added among the letters shifts all that
// follow, and keyLabels needs room for the last index.
void fillKeyLabels(Kivo& kivo) {
  static const char* const labels[] = {
      " ON SCREEN HELP",
      "  use up/down  ",
      " arrows to see ",
      " A All Beacons",
      " B BEACON txt ",
      " C CONTROLS   ",
      " D Digi's used",
      " E Erase MsgsTO",
      " F FILES Menu ",
      " G Goto Tracked",
      " H Heard log  ",
      " I Info       ",
      " J Just 1 type",
      " K Kill MsgsFM",
      " L LATEST list",
      " M MAP Menu",
      " N Next WX stn",
      " O OPS Menu   ",
      " P POSITIONS  ",
      " Q Quit   ",
      " R Read Mail  ",
      " S Send Traffic",
      " T Traffic list",
      " U Unproto Via",
      " V VIEW packets",
      " W WX Menu    ",
      " X XMT now",
      " Y  ",
      " Z  ",
      "    ",
      "HOME map to cur",
      "END map to cfig",
      "+- selects next",
  };
  int i = 1;
  for (const char* l : labels) kivo.core.keyLabels[static_cast<size_t>(i++)] = l;
}

// The backup is saved and the quit requested only when restoreTncAtQuit returns true. On false the
// program carries on, so the screen is cleared and the operator is told that it still takes
// commands.
void quitCommand(Kivo& kivo) {
  if (restoreTncAtQuit(kivo)) {
    saveQuitBackup(kivo);
    requestQuit(kivo.core);
    return;
  }
  Screen& s = kivo.dev.screen;
  s.clear();
  s.locate(1, 1);
  s.print("KIVO HAS RESUMED PROCESSING...", false);
  s.locate(23, 1);
  s.print("Enter next KIVO command...", false);
}

void stopStation(Kivo& kivo) {
  // The lists first: the TNC's restore takes a while (a long RESTORE.TNC
  // longer than a service manager waits), and a second stop signal cuts it
  // short.
  saveQuitBackup(kivo);
  // The backup just saved is pushed out before the slow TNC work below, which may be cut short.
  if (kivo.dev.files) kivo.dev.files->syncPending();
  // Without an enabled TNC and an open channel there is nothing to restore, and the stop ends with
  // the backup.
  if (kivo.settings.tncEnabled && kivo.dev.channel[1]) {
    sendCtrlC(kivo);
    restoreTncSettings(kivo, "120");
  }
}

const char* const viewBannerText = "**************  VIEW MODE IS ON   *   CANCEL WITH ANY OTHER SCREEN  ************";
const char* const netconCautionText =
    "***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***";

void showViewBanner(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.locate(25, 1);
  s.print(viewBannerText, false);
  rowBox(kivo, 25, colours::lightRed);
}

// The name is set to screenView here, and for as long as it stays so afterEveryKey paints the
// banner again after each key.
void viewMode(Kivo& kivo) {
  kivo.dev.screen.clear();
  setScreenName(kivo.core, screenView);
  messageWindowGone(kivo);
  showViewBanner(kivo);
}

namespace {

std::string recordName(const std::string& record) { return field(record, plist::call); }

// Enter on the map: unhook, or hook the first station near the cursor.
void mapEnter(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  // A hooked station makes Enter mean unhook, whatever lies under the cursor; only the next Enter
  // looks for a station there.
  if (l.hooked) {
    Unhook(kivo);
    kivo.dev.screen.locate(22, 1);
    kivo.dev.screen.print(padTo("Cursr@", 16), false);
    clearRow25(kivo);
    return;
  }
  HookAtCursor(kivo);
}

// "+" and "-" on the map: the cursor steps through the P-list.
void stepStation(Kivo& kivo, int step) {
  const StationLists& l = kivo.lists;
  // Entries run from 0 to count inclusive, so count is the last index and not a size. The step
  // wraps at both ends: with count 5, "+" from 5 gives 6 and goes to 0, and "-" from 0 gives -1
  // and goes to 5.
  int count = std::min(l.pCount, l.pListLast());
  int i = l.hookedPosition + step;
  if (i > count) i = 0;
  if (i < 0) i = count;
  // The new index is handed over before the position is checked. A station that cannot be shown
  // therefore does not hold up the next "+" or "-", which goes on from it.
  hookPosition(kivo.lists, i);
  const std::string& r = l.pList[static_cast<size_t>(i)];
  double lat, lon;
  stationLatLon(r, lat, lon);
  Screen& s = kivo.dev.screen;
  // Latitude and longitude both 0 stand for no usable position; just one of them being 0 is still
  // a place on the map.
  if (lat == 0 && lon == 0) {
    s.locate(25, 1);
    s.print(padTo(" *** Next station, " + recordName(r) + "has invalid position report.   *** ", 80), false);
    return;
  }
  double x = ScreenX(kivo, lon), y = ScreenY(kivo, lat);
  // The drawing area is columns 0 to 639 and rows 0 to height - 1; a point outside it cannot be
  // marked without moving the map.
  if (x < 0 || x > 639 || y < 0 || y > s.height() - 1) {
    s.locate(25, 1);
    s.print(padTo("*****|  THIS STATION " + recordName(r) + "IS OFF SCREEN.  REDRAW MAP (CR=N or Y)?  |*****", 80),
            false);
    // Waits for the answer. Anything but Y leaves the map as it is and skips selectOnMap, though
    // the step through the list stands.
    std::string a = waitKey(kivo);
    clearRow25(kivo);
    if (a != "Y") return;
    // The centre has to move before the map is chosen, because SelectMapForView works from the
    // view.
    centreOn(kivo.map, lat, lon);
    SelectMapForView(kivo);
  }
  selectOnMap(kivo, i, false);
}

// G: the tracked station (or the own one) in the middle of the map.
void gotoTracked(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  // A tracked index below 0 or past the end of the list falls back to entry 0, the own station.
  int i = l.trackedIndex >= 0 && l.trackedIndex <= l.pCount ? l.trackedIndex : 0;
  hookPosition(kivo.lists, i);
  double lat, lon;
  stationLatLon(l.pList[static_cast<size_t>(i)], lat, lon);
  // Zooms in but never out: a range of 256 becomes 32, while a range of 8 stays 8.
  setRange(kivo.map, std::min(kivo.map.range, 32.0));
  // A station without a position leaves the centre where it was, and the map is still drawn at the
  // new range.
  if (lat != 0 || lon != 0) centreOn(kivo.map, lat, lon);
  // The map comes up centred on the station, from the map itself as well.
  SelectMapForView(kivo);
  DrawHookMarker(kivo, l.hooked ? 14 : 10);
}

void justOneSymbol(Kivo& kivo) {
  // The filter is lifted before the question, so an empty answer leaves all symbols shown rather
  // than the former choice.
  setShowAllSymbols(kivo.map, true);
  std::string symbol = ChooseSymbol(kivo);
  if (symbol.empty()) return;
  selectSymbol(kivo.map, symbol);
  if (kivo.core.screenName == screenPositions) {
    ShowSymbolOnly(kivo, symbol[0]);
  } else {
    SelectMapForView(kivo);
    ShowSymbolFilter(kivo);
  }
}

// Ctrl-N is a switch, with a non-zero netconIndex meaning on. Switching off wipes row 24 and its
// box here; switching on paints no warning, since afterEveryKey does that as soon as the index is
// set.
void netconKey(Kivo& kivo) {
  CoreState& c = kivo.core;
  if (c.netconIndex != 0) {
    c.netconIndex = 0;
    kivo.dev.screen.locate(24, 1);
    kivo.dev.screen.print(repeat(' ', 80), false);
    rowBox(kivo, 24, colours::black);
    return;
  }
  c.netconIndex = 1;
  c.netconPeriod = val(askOnPromptRow(kivo, "Enter cycle period"));
}

void beaconKey(Kivo& kivo) {
  // A copy taken before the edit, to tell afterwards whether the operator changed anything. An
  // unchanged text, or DX cluster mode, adds no entry to the list of all beacons.
  std::string before = ownBeaconRecord(kivo);
  enterBeaconText(kivo);
  if (ownBeaconRecord(kivo) == before || kivo.settings.dxClusterMode) return;
  int i = AdvanceAllList(kivo);
  // An index outside 1 to allLastIndex is not written to. The record is padded to 120 characters,
  // the width a beacon record has.
  if (i >= 1 && i <= allLastIndex) setAllEntry(kivo.lists, i, padTo(ownBeaconRecord(kivo), 120));
}

// Alt-G: the own station reports its grid square instead of its position.
// Both own records carry the locator where the time stamp was, and the
// position frame sends it with the beacon text after it.
void gridKey(Kivo& kivo) {
  const MapView& m = kivo.map;
  // The switch comes first; m refers to the live view, so the test below sees the new mode.
  setGridMode(kivo.map, !m.gridMode);
  const std::string& beacon = ownBeaconRecord(kivo);
  const std::string& own = ownStationRecord(kivo);
  if (m.gridMode) {
    hookPosition(kivo.lists, 0);
    double lat, lon;
    stationLatLon(own, lat, lon);
    // The locator is worked out from the cursor, so the cursor is put on the own station first.
    // With an own position of 0/0 it stays put, and the report gives the square under it.
    if (lat != 0 || lon != 0) placeCursor(kivo.map, lat, lon);
    kivo.settings.beaconsOnly = false;
    gridSquareReadout(kivo);
    const std::string report = gridReportText(kivo, m.cursorLat, m.cursorLon);
    setLatestFieldOn(kivo.lists, 0, latestRecord::text, report);
    setPositionFieldOn(kivo.lists, 0, plist::type, report);
    setPositionFieldOn(kivo.lists, 0, plist::course, fieldOn(beacon, latestRecord::beaconText));
  } else {
    kivo.settings.beaconsOnly = true;
    // Overwrites the locator with the entry stamp and its slash in both own records, which brings
    // back their usual layout.
    setLatestField(kivo.lists, 0, span(latestRecord::stamp, latestRecord::stampSeparator), kivo.core.entryStamp + "/");
    setPositionField(kivo.lists, 0, span(plist::type, plist::enteredSlash), kivo.core.entryStamp + "/");
  }
  setPositionTop(kivo.lists, 0);
  ShowPositionList(kivo);
  drawStatusLine(kivo);
}

void deleteKey(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  // D has two jobs: with a station hooked on the map it deletes that station, and otherwise it
  // shows the digipeaters.
  if (kivo.core.screenName == screenMap && l.hooked) {
    // The own station (entry 0) is never deleted.
    if (l.hookedPosition > 0) DeletePositionEntry(kivo, l.hookedPosition);
    // The hook is dropped and the map redrawn even when the own station was hooked and nothing was
    // deleted.
    Unhook(kivo);
    SelectMapForView(kivo);
    return;
  }
  ShowDigipeaters(kivo);
  drawStatusLine(kivo);
}

void insKey(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  bool selected = kivo.core.screenName == screenMap && l.hooked;
  // With no station hooked on the map, Ins works only for a new user, and then edits
  // courseEntryStation.
  if (!selected && !kivo.core.newUser) return;
  DrawCursor(kivo);
  EditStationEntry(kivo, selected ? l.hookedPosition : kivo.core.courseEntryStation, "MOVE");
}

void upDown(Kivo& kivo, int direction) {
  // An open help panel takes the arrows before the lists and the map do. Direction is -1 for up
  // and 1 for down.
  if (kivo.keys.helpLine != 0) {
    moveHelpPanel(kivo, direction);
    return;
  }
  const std::string& n = kivo.core.screenName;
  if (n == screenLatest || n == screenPositions) moveListCursor(kivo, direction);
  else if (n == screenMap) panMap(kivo, direction < 0 ? PanDirection::North : PanDirection::South, 5);
}

// Letters arrive in upper case, and 1, 3, 5, 7 and 9 do not arrive at all, because dispatchKey
// gives them to recallView. A character without a case does nothing.
void charKey(Kivo& kivo, char k) {
  const std::string& screen = kivo.core.screenName;
  switch (k) {
    case '\r':
      if (onListScreen(kivo)) listEnter(kivo);
      else if (screen == screenMap) mapEnter(kivo);
      break;
    case 'A':
      ShowAllList(kivo);
      break;
    case 'B':
      ShowBulletins(kivo);
      break;
    case 'C': {
      std::string a = controlsMenu(kivo);
      // screen refers to the live name, so this tests the screen as the menu left it, not as it
      // was when C was pressed.
      if (a == "D" && screen == screenMap) PlotAllStations(kivo);
      if (a == "F") ShowPositionList(kivo);
      break;
    }
    case 'D':
      deleteKey(kivo);
      break;
    case 'E':
      EraseOutgoing(kivo);
      break;
    case 'F':
      fileMenu(kivo);
      break;
    case 'G':
      gotoTracked(kivo);
      break;
    case 'H':
      ShowHeardLog(kivo);
      break;
    case '?':
      helpMenu(kivo);
      break;
    case 'I':
      inputPositionMenu(kivo);
      break;
    case 'J':
      justOneSymbol(kivo);
      break;
    case 'K':
      KillReceived(kivo);
      break;
    case 'L':
    case '>':
      ShowLatestList(kivo);
      break;
    case 'M':
      mapMenu(kivo);
      break;
    case 'N':
      NextWeatherStation(kivo);
      break;
    case 'O':
      operationsMenu(kivo);
      break;
    case 'P':
      ShowPositionList(kivo);
      break;
    case 'Q':
      quitCommand(kivo);
      break;
    case 'R':
      ShowMailLog(kivo);
      break;
    case ' ':
      redrawPlain(kivo);
      break;
    case '#':
    case '*':
      showMarkedOnly(kivo);
      break;
    case 'S':
      sendTrafficCommand(kivo);
      break;
    case 'T':
      showTrafficCommand(kivo);
      break;
    case 'U':
      showHelpPage(kivo, 'D');
      changeUnprotoPath(kivo);
      break;
    case 'V':
      viewMode(kivo);
      break;
    case 'W':
      wxMenu(kivo);
      break;
    case 'X':
      // Only records the request; dispatchKey makes the transmit pass as soon as this function
      // returns.
      requestTransmit(kivo.schedule, Force::All);
      break;
    case '+':
    case '-':
      if (screen == screenLatest || screen == screenPositions) moveListCursor(kivo, k == '+' ? 1 : -1);
      else if (screen == screenMap) stepStation(kivo, k == '+' ? 1 : -1);
      break;
    case '8':
      // The digits pan by 20 where the arrow keys pan by 5.
      panMap(kivo, PanDirection::North, 20);
      break;
    case '2':
      panMap(kivo, PanDirection::South, 20);
      break;
    case '4':
      panMap(kivo, PanDirection::West, 20);
      break;
    case '6':
      panMap(kivo, PanDirection::East, 20);
      break;
    case '\x0e':
      netconKey(kivo);
      break;  // Ctrl-N
    case '/':
      JumpToCallsign(kivo);
      break;
    case '\t':
      drawStatusLine(kivo);
      drawSettingsLine(kivo);
      break;
    default:
      break;
  }
}

// Gets only the codes that PageList did not take.
void extendedKeyAction(Kivo& kivo, int code) {
  switch (code) {
    case scan::Ins:
      insKey(kivo);
      break;
    case scan::Right:
      panMap(kivo, PanDirection::East, 5);
      break;
    case scan::Left:
      panMap(kivo, PanDirection::West, 5);
      break;
    case scan::Up:
      upDown(kivo, -1);
      break;
    case scan::Down:
      upDown(kivo, 1);
      break;
    case scan::End:
      goHome(kivo);
      break;
    case scan::AltB:
      beaconKey(kivo);
      break;
    case scan::AltG:
      gridKey(kivo);
      break;
    case scan::AltF:
      SelectDxFilter(kivo);
      break;
    case scan::AltS:
      // The configuration is written only when the setup menu was left with S.
      if (setupMenu(kivo) == "S") saveConfig(kivo);
      break;
    case scan::F1:
      helpMenu(kivo);
      break;
    case scan::F3:
      smallerBorders(kivo);
      break;
    case scan::F4:
      largerBorders(kivo);
      break;
    case scan::F9:
      fitAll(kivo);
      break;
    default:
      break;
  }
}

// What follows every key: the warnings that must stay in view, and the
// map's selection state once the map is gone.
void afterEveryKey(Kivo& kivo, const std::string& key) {
  CoreState& c = kivo.core;
  Screen& s = kivo.dev.screen;
  // Stamped after the key's work, so time spent in a menu or at a prompt does not count as time
  // since the last key.
  noteKeyTime(c, now(kivo));
  if (kivo.terminal.stillConnected) {
    s.locate(1, 17);
    s.print(" YOU MAY BE STILL CONNECTED...", false);
  }
  if (c.netconIndex != 0) {
    s.locate(24, 1);
    s.print(netconCautionText, false);
    rowBox(kivo, 24, colours::lightRed);
  }
  if (c.screenName != screenMap) resetMapSelection(kivo.map);
  if (c.screenName == screenView) showViewBanner(kivo);
  // "?" opens the help menu as F1 does, so it keeps the panel it opened.
  bool keepsPanel =
      key == extendedKey(scan::Up) || key == extendedKey(scan::Down) || key == extendedKey(scan::F1) || key == "?";
  // The panel stays open for the keys that scroll or open it; any other key closes it after doing
  // its own work.
  if (!keepsPanel && kivo.keys.helpLine != 0) closeHelpPanel(kivo);
}

}  // namespace

// Returns true when a key was handled and false when none was waiting. A pending cursor readout is
// looked after in both cases.
bool dispatchKey(Kivo& kivo) {
  CoreState& c = kivo.core;
  // The dispatcher stamps the key time itself, after the key is handled.
  double previousKeyTime = c.lastKeyTime;
  std::string key = pollKey(kivo);
  // Puts the old time back in case polling changed it, since the readout delay below is measured
  // from the last key handled.
  noteKeyTime(c, previousKeyTime);
  if (kivo.map.readoutPending && c.screenName == screenMap) {
    double since = now(kivo) - c.lastKeyTime;
    // A clock that went back since the last key gives a negative difference. Its size is used
    // instead, so -86398 counts as 86398 and the readout is not held up.
    if (since < 0) since = -since;
    if (since > 0.1) DrawCursor(kivo);
  }
  if (key.empty()) return false;
  // A key clears a link problem shown on the map (and does its own work).
  clearLinkProblems(kivo);
  setKeyText(c, upper(key));
  // A key takes the place of a transmission a menu asked for that no pass
  // has made yet.
  requestTransmit(kivo.schedule, Force::None);
  // Cleared before the key is acted on, so that a set flag further down means a menu took an
  // answer during this very key.
  clearAnswered(c);
  if (c.keyText.size() == 1) {
    char k = c.keyText[0];
    // The odd digits recall numbered views, with '3' - '0' giving view 3; the even ones go on to
    // charKey and pan the map.
    if (k == '1' || k == '3' || k == '5' || k == '7' || k == '9') recallView(kivo, k - '0');
    else charKey(kivo, k);
    // What the key asked for (X) is sent now, before the key's follow-up.
    if (kivo.schedule.forceTx != Force::None) transmitPass(kivo, kivo.schedule.forceTx);
    clearTncLine(kivo);
  } else if (c.keyText.size() == 2 && c.keyText[0] == '\0') {
    // An extended key is a zero character followed by its code. The cast keeps codes above 127
    // from turning negative where char is signed.
    int code = static_cast<unsigned char>(c.keyText[1]);
    // A list screen gets the first look at the code, and a code it uses does not reach the general
    // actions.
    if (!PageList(kivo, code)) extendedKeyAction(kivo, code);
    // After a menu its answer stays the command until the next scheduler
    // pass (F1 then X forces a transmission there, as the station always
    // did).
    if (c.answered) requestTransmit(kivo.schedule, forceFor(c.lastAnswer));
  }
  afterEveryKey(kivo, key);
  return true;
}

}  // namespace kivo
