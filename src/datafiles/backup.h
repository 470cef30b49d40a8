#pragma once
// Backups of all lists in BAKS: the LATEST, P-list and ALL lists with the
// heard counts, the map view, the messages and the mail log.
#include <string>
#include <vector>

#include "datafiles/track_history.h"

namespace kivo {

struct Kivo;
class TextReader;
class TextWriter;

// A bare file name goes into its data folder ("BAKS" + "\" + name); a name
// with a drive (second character ":") or starting with "\" or "." is kept.
std::string PrefixPath(const std::string& name, const std::string& directory);

// FILE menu Load ("L") or Append ("A"): lists BAKS\*.BK, asks for a name
// ("B" for BACKUP.BK, digits for a per-frequency file), reads it and shows
// the LATEST list.
void LoadBackup(Kivo& kivo, const std::string& key);
// Reads an open backup file into the lists; key "A" appends the LATEST and
// P-list entries to what the station holds. A file whose counts do not fit
// what it holds (cut short, miscounted, text where an entry or a number
// belongs) changes nothing: false, with the reason in `why`.
bool ReadBackup(Kivo& kivo, TextReader& file, const std::string& key, std::string* why = nullptr);

// FILE-SAVE: proposes lastLoadedName, or BKddhhmm.BK, to SaveBackupAs.
void SaveBackup(Kivo& kivo);
// The save dialogue for a proposed name (NONE cancels) and the writer; a
// name other than BACKUP.BK also writes the track history and beacon log.
void SaveBackupAs(Kivo& kivo, const std::string& name);
// The quit save (quit key, window close, stop signals) with "BACKUP.BK".
void SaveBackup(Kivo& kivo, const std::string& name);
// Writes the ten sections of a backup and says how many entries went in.
struct BackupWritten {
  int latest = 0, positions = 0, all = 0;  // LATEST, P-list and ALL entries
  int outgoing = 0, received = 0;          // messages
};
BackupWritten WriteBackup(const Kivo& kivo, TextWriter& file);
// The operator's sign that a backup was written: a beep and a box round
// rows 23-24.
void showBackupWritten(Kivo& kivo);
// The save at the end of a run (quit key, window close, stop signals):
// BAKS\BACKUP.BK, and when that cannot be written the operator is told on
// the terminal, the backup goes to the state folder ($XDG_STATE_HOME/kivo,
// else ~/.local/state/kivo) instead, and quitSaveFailed is set so that the
// program ends with a failure status.
void saveQuitBackup(Kivo& kivo);

// Log and history writes on a full disk: true while a write has failed for
// lack of space in the present minute (the write waits for the next one);
// noteLogWrite takes the result of a write (the full-disk notice once until
// a write succeeds again, any other error as always).
bool logWritesPaused(const Kivo& kivo);
void noteLogWrite(Kivo& kivo, int error);

// Lists the files matching a DOS pattern in rows of names, for the choice
// of a file to load or replay.
void listFileNames(Kivo& kivo, const std::string& pattern);
// The same for names already found, four to a row.
void printFileNames(Kivo& kivo, const std::vector<std::string>& names);

}  // namespace kivo
