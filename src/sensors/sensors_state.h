#pragma once
// State of the local sensors: GPS fix in progress, weather, direction finder.
namespace kivo {

struct Sensors {
  double pendingFixTime = 0;  // non-zero while a GPS fix is buffered
  int weatherDisplayIndex = -1;  // P-list index shown on the weather line, -1 none
};

}  // namespace kivo
