#pragma once
// State of this subsystem, held in the station value.
namespace kivo {

struct MapView {};

}  // namespace kivo
