#include "sensors/gps.h"

#include "core/kivo.h"

namespace kivo {

// The GPS reader arrives with the sensors work; until then the port's
// characters are taken so that they do not pile up.
void ReadGpsPort(Kivo& kivo) {
  if (SerialPort* port = kivo.dev.channel[2]) port->readAll();
}

void CommitPendingFix(Kivo& kivo) { kivo.sensors.pendingFixTime = 0; }

void WriteStreetsFile(Kivo&) {}

}  // namespace kivo
