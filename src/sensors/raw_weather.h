#pragma once
// Weather data lines and the top-line weather display.
#include <string>

namespace kivo {

struct Kivo;

// A weather station's data line to a weather text beginning with "_";
// empty when the data cannot be read.
std::string ParseSensorData(Kivo& kivo, const std::string& data, int units);
// The weather of P-list entry `index` on row 1.
void ShowWeatherLine(Kivo& kivo, int index);

}  // namespace kivo
