#pragma once
// State of the local sensors: GPS fix in progress, weather, direction finder.
namespace kivo {

struct Sensors {
  double pendingFixTime = 0;  // non-zero while a GPS fix is buffered
};

}  // namespace kivo
