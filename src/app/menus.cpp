/*
 * Each menu asks for one letter, runs the command behind it and returns the letter to its caller.
 * Most of the work is handed on to other modules; decided here are the letters that act, the
 * settings that change together and the rows redrawn afterwards. A letter without a branch runs no
 * command but is still returned. Settings are shared through kivo.settings, so modernFormats,
 * switched in controlsMenu, changes the prompts of the file, controls and setup menus. dosShell,
 * reached from fileMenu, also sets the screen mode again once the shell ends.
 */
#include "app/menus.h"

#include "app/station_links.h"

#include "app/config.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "app/station.h"
#include "base/core_fields.h"
#include "base/status.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "datafiles/track_export.h"
#include "map/map_list.h"
#include "map/navigation.h"
#include "map/overlays.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "sensors/direction_finding.h"
#include "sensors/gps.h"
#include "sensors/weather.h"
#include "screens/list_screens.h"
#include "stations/lists.h"
#include "stations/list_edits.h"
#include "tnc/scheduler.h"
#include "tnc/terminal.h"
#include "tnc/tnc_link.h"
#include "base/settings_fields.h"

namespace kivo {

namespace {

void toggle(bool& flag) { flag = !flag; }

}  // namespace

void dosShell(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  // Text mode: the shell gets the terminal, the window shows the notice.
  s.clear();
  s.locate(25, 1);
  s.print("To return to KIVO, be sure you are in KIVO directory and type EXIT...", false);
  keepWindowAlive(kivo);
  std::string notice;
  // With no shell object the && stops before the call; ran is false and notice stays empty, which
  // gives "No shell" below.
  bool ran = kivo.dev.shell && kivo.dev.shell->run(notice);
  // The graphics mode is set again from the stored screen type: EGA gets 640x350, anything else
  // 640x200, in mono when monoFallback is set.
  if (kivo.core.screenType == "EGA") s.setMode(ScreenMode::Ega640x350);
  else s.setMode(kivo.core.monoFallback ? ScreenMode::Mono640x200 : ScreenMode::Cga640x200);
  s.clear();
  // The map is gone from the screen, and the name must say so: drawLinkStatus and the A command of
  // inputPositionMenu, for example, act only while it is screenMap.
  setScreenName(kivo.core, screenOther);
  drawStatusBox(kivo);
  if (!ran) showNotice(kivo, left(notice.empty() ? std::string("No shell") : notice, 20));
}

std::string fileMenu(Kivo& kivo) {
  // Today's mode adds Export (the tracks as GPX or KML); the row has room
  // for it only with ReplayFile said shorter.
  const bool modern = kivo.settings.modernFormats;
  std::string a = menuPrompt(kivo, modern ? "FILE CMDs: Append, DOS, Export, Load, OrderLists, Replay, Save, ZeroMem"
                                          : "FILE CMDs: Append, DOS, Load, OrderLists, ReplayFile, Save, ZeroMem");
  // Without modernFormats the letter E matches no branch and nothing is exported.
  if (a == "E" && modern) {
    ExportTracks(kivo);
  } else if (a == "A" || a == "L") {
    // Both letters share one call; LoadBackup is given the letter to tell Append from Load.
    LoadBackup(kivo, a);
  } else if (a == "D") {
    dosShell(kivo);
  } else if (a == "O") {
    OrderLists(kivo);
    ShowLatestList(kivo);
  } else if (a == "R") {
    ChooseHistoryFile(kivo);
  } else if (a == "S") {
    SaveBackup(kivo);
  } else if (a == "Z") {
    // The list is shown after the change, here as for O, so that the screen does not keep the old
    // contents.
    ZeroLists(kivo);
    ShowLatestList(kivo);
  }
  return a;
}

std::string inputPositionMenu(Kivo& kivo) {
  std::string a = menuPrompt(kivo, "INPUT POSITION:   AddOBJ,  EnterL/L,  FixMY-L/L");
  if (a == "A") {
    // The position comes from the map cursor, so on another screen A adds nothing, though the
    // letter is still returned.
    if (kivo.core.screenName == screenMap) AddObjectAtPosition(kivo, kivo.map.cursorPositionText);
  } else if (a == "E") {
    EnterObjectPosition(kivo);
  } else if (a == "F") {
    FixOwnPosition(kivo);
  }
  return a;
}

std::string mapMenu(Kivo& kivo) {
  std::string a = menuPrompt(kivo, "MAP CMDS:  ALTmap, Bndrys, CAP, Features, GridSQ, RngRngs, SaveMap");
  if (a == "A") altMap(kivo);
  else if (a == "B") toggleBorders(kivo);
  else if (a == "C") DrawCapGrid(kivo);
  else if (a == "F") featuresMenu(kivo);
  else if (a == "G") gridSquares(kivo);
  else if (a == "R") rangeRings(kivo);
  else if (a == "S") saveMap(kivo);
  return a;
}

std::string operationsMenu(Kivo& kivo) {
  std::string a = menuPrompt(kivo, "OPERATIONS:  BeamHdng, COMM, Ping, Query, ReplayTracks, UnprotoVIA");
  if (a == "B") {
    BeamHeadingOwn(kivo);
    // Puts the cursor back after the beam heading, on the map only.
    if (kivo.core.screenName == screenMap) DrawCursor(kivo);
  } else if (a == "C") {
    commMode(kivo);
  } else if (a == "P") {
    sendPing(kivo);
  } else if (a == "Q") {
    // Sends nothing itself; the count of 2 is left in the shared state for the sending code to act
    // on.
    kivo.core.queriesToSend = 2;
  } else if (a == "R") {
    ReplayTracks(kivo);
  } else if (a == "U") {
    changeUnprotoPath(kivo);
  }
  // Runs after the command whichever letter was typed, so row 25 is cleared even when nothing was
  // chosen.
  clearRow25(kivo);
  return a;
}

std::string wxMenu(Kivo& kivo) {
  std::string a = menuPrompt(kivo, "WX commands:  EnterWX, GetNWSsites, LoadWXfile, Query, ShowNWSsites");
  if (a == "E") {
    EnterWeatherReport(kivo);
  } else if (a == "G") {
    LoadNwsStations(kivo);
  } else if (a == "L") {
    LoadNwsData(kivo);
  } else if (a == "Q") {
    sendNotice(kivo);
    // Handed to the TNC link at once, unlike Q in operationsMenu, which only sets a count.
    sendTnc(kivo, "?WX?");
  } else if (a == "S") {
    kivo.dev.screen.locate(23, 2);
    kivo.dev.screen.print("Not yet implemented..", false);
  }
  return a;
}

std::string controlsMenu(Kivo& kivo) {
  Settings& st = kivo.settings;
  // Drawn before the prompt so the operator chooses from the present settings, and again at the
  // end to show the change.
  drawStatusLine(kivo);
  // Today's mode names its own switch too; the row holds no more.
  std::string a =
      menuPrompt(kivo, st.modernFormats ? "CONTROLS: Bcns, DR, Fltr, HF, loG, Other, Txmt, Uplnk, VHF, cW, dX, Modern"
                                        : "CONTROLS:   Bcns, DR, Filter, HF, loG, Other, Txmt, Uplinks, VHF, cW, dX");
  if (a == "B") {
    // B and O differ only in beaconsOnly. Both leave DX cluster mode, so neither ends with the two
    // flags set together.
    st.beaconsOnly = true;
    st.dxClusterMode = false;
  } else if (a == "D") {
    toggle(st.drEnabled);
  } else if (a == "F") {
    // The flag is reversed: true means that the filter is off.
    toggle(st.filterOff);
  } else if (a == "G") {
    toggle(st.logEnabled);
  } else if (a == "O") {
    st.beaconsOnly = false;
    st.dxClusterMode = false;
  } else if (a == "T") {
    toggle(st.txEnabled);
    // Must come after the toggle, as it has to judge the new transmit setting.
    transmitOnlyWithTnc(st);
  } else if (a == "U") {
    toggle(st.uplinksEnabled);
  } else if (a == "W") {
    toggle(st.cwIdEnabled);
  } else if (a == "M") {
    // M works in both modes although only the modern prompt names it; otherwise modernFormats
    // could not be switched on from this menu.
    toggle(st.modernFormats);
    // The destination call follows the switch at once, not at the next set-up.
    if (st.tncEnabled && kivo.dev.channel[1]) setTncDestination(kivo);
  } else if (a == "X") {
    // X goes back and forth between DX cluster mode and beacons only, so leaving DX sets
    // beaconsOnly whatever it was before. setDxView follows the flags in both directions.
    if (st.dxClusterMode) {
      st.dxClusterMode = false;
      st.beaconsOnly = true;
      setDxView(kivo, false);
    } else {
      st.dxClusterMode = true;
      st.beaconsOnly = false;
      setDxView(kivo, true);
    }
  } else if (a == "H" || a == "V") {
    // A copy, since setUnprotoPath may change the path before the comparison below.
    std::string before = st.unprotoPath;
    if (a == "H") {
      st.hfBand = true;
      // Only a path that starts with RELAY is dropped for HF, and V turns only a NONE path into
      // RELAY. Another path, say one starting with WIDE, survives both switches.
      if (st.unprotoPath.rfind("RELAY", 0) == 0) setUnprotoPath(st, "NONE");
    } else {
      st.hfBand = false;
      if (st.unprotoPath.rfind("NONE", 0) == 0) setUnprotoPath(st, "RELAY");
    }
    // The TNC is set up again only when the path really changed; a KAM is set up each time, even
    // if the same band was chosen again.
    if (st.unprotoPath != before || st.tncIsKam) initTnc(kivo);
  }
  drawStatusLine(kivo);
  return a;
}

std::string gpsOptionsMenu(Kivo& kivo) {
  Settings& st = kivo.settings;
  std::string a = menuPrompt(kivo, "GPS OPTIONS:  DGPS, HSP, InfoGGA, SPM, Timesync");
  if (a == "D") {
    toggle(st.dgpsEnabled);
  } else if (a == "I") {
    toggleInfoGga(kivo);
  } else if (a == "T") {
    requestGpsTimeSync(kivo);
  } else if (a == "H") {
    // H sets both flags and S sets spmMode alone; no choice in this menu turns either off.
    st.hspMode = true;
    st.spmMode = true;
  } else if (a == "S") {
    st.spmMode = true;
  }
  return a;
}

std::string setupMenu(Kivo& kivo) {
  Settings& st = kivo.settings;
  // Today's mode names the Links entry; the key works in both.
  std::string a =
      menuPrompt(kivo, st.modernFormats ? "SETUP: Beeps,GPSoptns,InitTNC,Links,POSrate,SAVE,scrnsaVr,setWIDE,Zone"
                                        : "SETUP:  Beeps, GPSoptns, InitTNC, POSrate, SAVE, scrnsaVr, setWIDE, Zone");
  // L acts only while modernFormats is on; otherwise it matches no branch.
  if (a == "L" && st.modernFormats) {
    setupLinks(kivo);
  } else if (a == "B") {
    // The flag is reversed: quiet true means no beeps.
    toggle(st.quiet);
  } else if (a == "G") {
    // The letter chosen in the submenu is dropped; the caller of setupMenu gets G.
    gpsOptionsMenu(kivo);
  } else if (a == "I") {
    initTnc(kivo);
  } else if (a == "P") {
    posRateDialogue(kivo);
  } else if (a == "V") {
    toggle(st.screenSaverEnabled);
  } else if (a == "W") {
    setAliasWide(kivo);
  } else if (a == "Z") {
    // The test below looks at the text, not the number, so a typed 0 is taken as a zone; "-5"
    // gives an offset of -5.
    std::string typed = askOnPromptRow(kivo, "Enter new time zone (-5 = EST)");
    // An empty answer (Esc, or Enter alone) keeps the zone.
    if (!trim(typed).empty()) st.utcOffset = val(typed);
  }
  // Both rows are refreshed after any letter, so a flag toggled above shows its new value.
  clearRow25(kivo);
  drawSettingsLine(kivo);
  return a;
}

}  // namespace kivo
