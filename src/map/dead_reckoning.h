#pragma once
// Dead reckoning of moving stations, the offset it shares with the DF
// bearing lines, and the marker around the current station.
namespace kivo {

struct Kivo;
struct StationFields;

struct LatLonOffset {
  double dLat = 0, dLon = 0;  // degrees; the new position is (lat + dLat, lon - dLon)
};
// The move of `distance` miles (60 to the degree) on `course`, never more
// than 4 x range.
LatLonOffset DeadReckonOffset(const Kivo& kivo, double course, double distance);

// Moves (x, y) from the reported position to where the station should be
// now, marking the report with a white circle and a grey line to it.
void DeadReckonStation(Kivo& kivo, const StationFields& fields, double& x, double& y);

}  // namespace kivo
