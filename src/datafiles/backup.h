#pragma once
// Backups of all lists in BAKS.
#include <string>

namespace kivo {

struct Kivo;

// Writes every list to the backup file `name` (a bare name goes into BAKS).
void SaveBackup(Kivo& kivo, const std::string& name);
// FILE menu: Load ("L") or Append ("A") a backup, Save with its dialogue,
// ZeroMem, and ReplayFile (chooses a track history and replays it).
void LoadBackup(Kivo& kivo, const std::string& key);
void SaveBackup(Kivo& kivo);
void ZeroLists(Kivo& kivo);
void ChooseHistoryFile(Kivo& kivo);

}  // namespace kivo
