#include "map/station_fields.h"

#include "core/kivo.h"

namespace kivo {

// Station plotting fills these in.
void LoadStationFields(Kivo&, int) {}
void PlotStation(Kivo&, int) {}

}  // namespace kivo
