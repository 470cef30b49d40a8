#include "datafiles/logs.h"

#include "core/kivo.h"

namespace kivo {

// The log writers arrive with the data-files work.
void WriteBeaconLog(Kivo&) {}
void WriteTrackHistory(Kivo&) {}

}  // namespace kivo
