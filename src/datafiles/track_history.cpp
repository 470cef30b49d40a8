#include "datafiles/track_history.h"

#include <algorithm>

#include "base/core_fields.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "datafiles/log_folders.h"
#include "map/tracks.h"
#include "stations/list_edits.h"

namespace kivo {

void WriteTrackHistory(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  DataFiles& d = kivo.datafiles;
  const std::string name = "TK" + kivo.core.dtg + ".HST";
  setCurrentFile(kivo.core, name);
  const bool forced = d.logForce;
  d.logForce = false;
  const int count = std::clamp(l.historyCount, 0, historyLastIndex);
  if (count < 1) return;
  if (kivo.settings.logEnabled || forced) {
    // A full disk is tried again the next minute, not on every packet.
    if (logWritesPaused(kivo)) return;
    checkDiskFloor(kivo);
    Screen& s = kivo.dev.screen;
    s.print(" | TRACK-HISTORY=" + name, false);
    TextWriter file;
    // Files are named to the minute; a second write in the same minute
    // adds to the first instead of replacing what it holds (appending
    // makes the file when it is not there yet).
    const std::string path = logFilePath(kivo, "HSTS", name);
    int e = kivo.dev.files->openWrite(path, file, true);
    long long bytes = 0;
    if (e == 0) {
      for (int i = 1; i <= count; ++i) {
        const std::string_view line = rtrimView(l.history[i]);
        file.print(line);
        bytes += static_cast<long long>(line.size()) + 2;
      }
      e = file.close();
    }
    // A memory that could not be written out is kept rather than lost.
    noteLogWrite(kivo, e);
    if (e == errPathNotFound) d.monthFolderMade.clear();  // made again next time
    if (e) return;
    keepLogBudget(kivo, bytes);
  }
  restartTrackMemory(kivo);
  kivo.dev.speaker->beep();
}

void ChooseHistoryFile(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.clear();
  setMessageWindowShown(kivo.core, false);
  s.print("Track history files are automatically saved when ever a system save (ctrl-S)");
  s.print("is performed, or periodically whenever 100 position reports have been logged.");
  s.print("Track history files are named TKddhhmm.HST where ddhhmm is the day, hour and");
  s.print("minute that the file was saved. If several files result from one event, they");
  s.print("can be concatenated together using any editor and renamed for easy recall.");
  s.print("");
  s.print("The following TRACK HISTORY files are in this directory:");
  s.print("");
  listHistoryFiles(kivo);

  std::string name = trim(askOnPromptRow(kivo, "Enter Filename desired"));
  if (instr(2, name, ".") == 0) name += ".HST";
  setCurrentFile(kivo.core, name);
  TextReader file;
  const int e = kivo.dev.files->openRead(historyFilePath(kivo, name), file);
  setScreenName(kivo.core, screenNone);
  if (e) {
    trapError(kivo, e);
    s.locate(23, 1);
    s.print("FILE ERROR!", false);
    return;
  }
  // The replay takes the file as its source and replays at 0.15 s.
  replayTrackFile(kivo, std::move(file));
}

}  // namespace kivo
