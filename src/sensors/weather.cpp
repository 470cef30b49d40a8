#include "sensors/weather.h"

#include "core/kivo.h"

namespace kivo {

void ReadWeatherStation(Kivo& kivo) {
  if (SerialPort* port = kivo.dev.channel[2]) port->readAll();
}

}  // namespace kivo
