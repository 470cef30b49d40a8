#pragma once
// Local maps: full-resolution shores, lakes, rivers and borders for the
// operator's own area, made on the station from the shore data GMT ships,
// which no shipped set of maps could hold for the whole world. In today's
// mode they are made in the background at the first start and again when
// the station has moved, kept in MAPS (map/local_tiles.h names them), and
// follow the list's own entries, so the selection rule picks them for views
// of 8 miles and less.
#include "map/local_tiles.h"

namespace kivo {

struct Kivo;

// Local maps are made within this distance of the station.
constexpr double localMapRadius = 48;
// The station plans again when it has moved this far from the last plan.
constexpr double localMapReplanMiles = 16;

// Puts the local maps found in MAPS after the list's own entries, coarser
// levels first (at most maxLocalMaps, the nearest to the station kept;
// farther ones are removed from the disk).
void listLocalMaps(Kivo& kivo);
// Takes the local maps out of the list again (today's mode switched off).
void dropLocalMaps(Kivo& kivo);

// The main loop's part: plans, starts the background making, shows its
// progress on the map's notice row and puts finished maps into the list,
// redrawing the map when its view now picks another one.
void localMapsStep(Kivo& kivo);

}  // namespace kivo
