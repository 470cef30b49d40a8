#include "datafiles/beacon_log.h"

#include <algorithm>

#include "base/core_fields.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "datafiles/log_folders.h"
#include "stations/list_edits.h"

namespace kivo {

void WriteBeaconLog(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  DataFiles& d = kivo.datafiles;
  const std::string name = "BL" + kivo.core.dtg + ".LOG";
  setCurrentFile(kivo.core, name);
  // The force is for this one write, whatever becomes of it.
  const bool forced = d.logForce;
  d.logForce = false;
  const int count = std::clamp(l.allCount, 0, allLastIndex);
  if (count < 1) return;
  if (kivo.settings.logEnabled || forced) {
    // A full disk is tried again the next minute, not on every packet.
    if (logWritesPaused(kivo)) return;
    checkDiskFloor(kivo);
    Screen& s = kivo.dev.screen;
    s.print(" | BEACON-LOG=" + name, false);
    TextWriter file;
    // Files are named to the minute; a second write in the same minute
    // adds to the first instead of replacing what it holds (appending
    // makes the file when it is not there yet).
    const std::string path = logFilePath(kivo, "LOGS", name);
    int e = kivo.dev.files->openWrite(path, file, true);
    long long bytes = 0;
    if (e == 0) {
      for (int i = 1; i <= count; ++i) {
        const std::string_view line = rtrimView(l.all[i]);
        file.print(line);
        bytes += static_cast<long long>(line.size()) + 2;
      }
      e = file.close();
    }
    // Nothing counts as logged unless the file is in place.
    noteLogWrite(kivo, e);
    if (e == errPathNotFound) d.monthFolderMade.clear();  // made again next time
    if (e) return;
    keepLogBudget(kivo, bytes);
    d.lastLoggedEntry = l.all[count - 1];
  }
  kivo.dev.speaker->beep();
}

int AdvanceAllList(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  const int next = takeNextAllEntry(kivo.lists);
  if (next < allCapacity) return next;
  const std::string& logged = kivo.datafiles.lastLoggedEntry;
  if (logged.empty() || l.all[1] == logged) WriteBeaconLog(kivo);
  return dropOldestAllEntry(kivo.lists);
}

}  // namespace kivo
