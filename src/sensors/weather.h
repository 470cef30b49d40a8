#pragma once
namespace kivo {

struct Kivo;

// Reads the weather station on the sensor port.
void ReadWeatherStation(Kivo& kivo);

}  // namespace kivo
