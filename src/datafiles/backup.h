#pragma once
// Backups of all lists in BAKS.
#include <string>

namespace kivo {

struct Kivo;

// Writes every list to the backup file `name` (a bare name goes into BAKS).
void SaveBackup(Kivo& kivo, const std::string& name);

}  // namespace kivo
