#pragma once
namespace kivo {

struct Kivo;

// Reads the weather station on the sensor port.
void ReadWeatherStation(Kivo& kivo);
// Key N and the WX menu's E, G and L.
void NextWeatherStation(Kivo& kivo);
void EnterWeatherReport(Kivo& kivo);
void LoadNwsStations(Kivo& kivo);
void LoadNwsData(Kivo& kivo);

}  // namespace kivo
