#include "datafiles/backup.h"

#include "core/kivo.h"

namespace kivo {

// The backup writer arrives with the data-files work.
void SaveBackup(Kivo&, const std::string&) {}

}  // namespace kivo
