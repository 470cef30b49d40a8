// Weak stand-ins for operations other parts of the station have not written
// yet, so the map tests link; the real ones replace them as they arrive.
#include <string>

#include "core/config.h"
#include "core/kivo.h"
#include "core/status.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"

namespace kivo {
#define KIVO_WEAK __attribute__((weak))
KIVO_WEAK void HourTick(Kivo&) {}
KIVO_WEAK void ProcessTncInput(Kivo&) {}
KIVO_WEAK void drawStatusBox(Kivo&) {}
KIVO_WEAK void drawStatusLine(Kivo&) {}
KIVO_WEAK void firstRunDialogue(Kivo&) {}
KIVO_WEAK bool hourTickDue(Kivo&) { return false; }
KIVO_WEAK std::string& ownBeaconRecord(Kivo&) {
  static std::string r;
  return r;
}
KIVO_WEAK std::string& ownStationRecord(Kivo&) {
  static std::string r;
  return r;
}
KIVO_WEAK void readConfig(Kivo&) {}
KIVO_WEAK void schedulerPass(Kivo&) {}
KIVO_WEAK void sendNotice(Kivo&) {}
}  // namespace kivo
