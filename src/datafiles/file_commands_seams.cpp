#include <string>

#include "datafiles/backup.h"

// Hand-off points for the FILE menu; the data-files work fills them in.
// Weak, so that the real ones take their place.
namespace kivo {

[[gnu::weak]] void LoadBackup(Kivo&, const std::string&) {}
[[gnu::weak]] void SaveBackup(Kivo&) {}
[[gnu::weak]] void ZeroLists(Kivo&) {}
[[gnu::weak]] void ChooseHistoryFile(Kivo&) {}

}  // namespace kivo
