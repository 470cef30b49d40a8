#include "sensors/raw_weather.h"

#include "core/kivo.h"

namespace kivo {

// The weather work fills these in.
std::string ParseSensorData(Kivo&, const std::string&, int) { return {}; }
void ShowWeatherLine(Kivo&, int) {}

}  // namespace kivo
