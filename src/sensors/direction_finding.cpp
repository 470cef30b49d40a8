#include "sensors/direction_finding.h"

#include "core/kivo.h"

namespace kivo {

void ReadDfUnit(Kivo& kivo) {
  if (SerialPort* port = kivo.dev.channel[2]) port->readAll();
}

void CancelOldBeamHeading(Kivo&) {}

}  // namespace kivo
