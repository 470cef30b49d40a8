#pragma once
// Local maps: full-resolution shores, lakes, rivers and borders for the
// operator's own area, made on the station from the shore data GMT ships,
// which no shipped set of maps could hold for the whole world. They are made
// in the background at the first start in today's mode and again when the
// station has moved, kept in MAPS as LCrrrccc.MAP, and follow the list's own
// entries, so the selection rule picks them for views of 8 miles and less.
#include <string>
#include <string_view>
#include <vector>

#include "map/map_state.h"
#include "platform/coast_source.h"

namespace kivo {

struct Kivo;
class Files;

// Half the side of a local map's square, miles: views of up to 8 miles fit
// inside one of the grid of squares 16 miles apart.
constexpr double localMapCover = 16.5;
constexpr double localMapSpacing = 16;
// Local maps are made within this distance of the station (a 7 by 7 block).
constexpr double localMapRadius = 48;
// The station plans again when it has moved this far from the last plan.
constexpr double localMapReplanMiles = 16;

struct LocalTile {
  int row = 0, col = 0;
  double lat = 0, lon = 0;  // centre; longitude west positive, as the map list
  std::string name;         // 12 characters, "LCrrrccc.MAP"
};

// The tile of a grid cell; false for cells past the grid (or at the poles,
// where no local map is made).
bool localTileAt(int row, int col, LocalTile& tile);
// The tile a local map's name stands for; false when the name is not one.
bool localTileFromName(std::string_view name, LocalTile& tile);
// The tiles whose centres lie within `radiusMiles` of a position (west
// positive), nearest first.
std::vector<LocalTile> localTilesAround(double lat, double lon, double radiusMiles);

// Where a tile's lines must reach: every view the selection rule gives the
// tile sees no further (east positive, may pass 180).
GeoBox localTileDataBox(const LocalTile& tile);

// The map file of one tile, from the coast source; labels are taken from
// `labelSource`, the map the tile's views had before (read as a map file,
// may be empty). False with the source's reason when it could not be read.
bool makeLocalMapLines(const LocalTile& tile, CoastSource& coast, const std::vector<std::string>& labelSource,
                       std::vector<std::string>& lines, std::string& error);

// Puts the local maps found in MAPS after the list's own entries (at most
// maxLocalMaps, the nearest to the station kept; farther ones are removed
// from the disk).
void listLocalMaps(Kivo& kivo);
// Takes the local maps out of the list again (today's mode switched off).
void dropLocalMaps(Kivo& kivo);

// The main loop's part: plans, starts the background making, shows its
// progress on the map's notice row and puts finished maps into the list,
// redrawing the map when its view now picks another one.
void localMapsStep(Kivo& kivo);

}  // namespace kivo
