/*
 * Polls one key per call, keeps it in capitals in core.keyText and hands Q to quitCommand. That
 * either saves a backup and sets core.quitRequested, which stopRequested passes on to the main
 * loop, or puts the resume prompt back. stopStation resets the TNC and saves as well, but leaves
 * the flag alone.
 */
#include "core/keys.h"

#include "core/kivo.h"
#include "core/prompts.h"
#include "core/station.h"
#include "core/text.h"
#include "datafiles/backup.h"
#include "tnc/tnc_link.h"

namespace kivo {

void fillKeyLabels(Kivo& kivo) {
  static const char* const labels[] = {
      " ON SCREEN HELP", "  use up/down  ", " arrows to see ", " A All Beacons", " B BEACON txt ",
      " C CONTROLS   ",  " D Digi's used", " E Erase MsgsTO", " F FILES Menu ", " G Goto Tracked",
      " H Heard log  ",  " I Info       ", " J Just 1 type", " K Kill MsgsFM", " L LATEST list",
      " M MAP Menu",     " N Next WX stn", " O OPS Menu   ", " P POSITIONS  ", " Q Quit   ",
      " R Read Mail  ",  " S Send Traffic", " T Traffic list", " U Unproto Via", " V VIEW packets",
      " W WX Menu    ",  " X XMT now",     " Y  ",           " Z  ",           "    ",
      "HOME map to cur", "END map to cfig", "+- selects next",
  };
  // Slot 0 is left alone: the 33 texts go into slots 1 to 33, A in 4, Z in 29.
  int i = 1;
  for (const char* l : labels) kivo.core.keyLabels[static_cast<size_t>(i++)] = l;
}

void quitCommand(Kivo& kivo) {
  if (restoreTncAtQuit(kivo)) {
    // The save asks for a file name; the quit goes ahead whatever the answer, even NONE.
    SaveBackup(kivo, "BACKUP.BK");
    kivo.core.quitRequested = true;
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
  if (kivo.settings.tncEnabled && kivo.dev.channel[1]) {
    sendCtrlC(kivo);
    restoreTncSettings(kivo, "120");
  }
  SaveBackup(kivo, "BACKUP.BK");
}

bool dispatchKey(Kivo& kivo) {
  std::string key = pollKey(kivo);
  if (key.empty()) return false;
  kivo.core.keyText = upper(key);
  if (kivo.core.keyText == "Q") quitCommand(kivo);
  return true;
}

}  // namespace kivo
