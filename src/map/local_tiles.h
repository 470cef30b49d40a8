#pragma once
// The grid of local maps and the making of one map file from full-resolution
// shore data. A local map serves views of up to 8 miles: the coarsest level's
// squares lie 16 miles apart; where a square holds more than one map file can
// draw at half a pixel, the next level's squares, half as far apart and
// smaller, are made over it (down to 2 miles apart), and the selection rule
// picks the finer ones, which follow the coarser in the list.
#include <string>
#include <string_view>
#include <vector>

#include "platform/coast_source.h"

namespace kivo {

constexpr int localMapLevels = 4;
// Miles between the centres of a level's squares: 16, 8, 4, 2.
double localMapSpacing(int level);
// Half the side of a level's square: every view of 8 miles or less within
// half a spacing of a centre fits inside it.
double localMapCover(int level);

struct LocalTile {
  int level = 0, row = 0, col = 0;
  double lat = 0, lon = 0;  // centre; longitude west positive, as the map list
  double cover = 0;
  std::string name;  // 12 characters: "L", a level letter C-F, row and column in base 36, ".MAP"
};

// The tile of a grid cell; false for cells past the grid (or near the poles,
// where no local map is made).
bool localTileAt(int level, int row, int col, LocalTile& tile);
// The tile a local map's name stands for; false when the name is not one.
bool localTileFromName(std::string_view name, LocalTile& tile);
// A level's tiles whose centres lie within `radiusMiles` of a position
// (west positive), nearest first.
std::vector<LocalTile> localTilesAround(double lat, double lon, double radiusMiles, int level = 0);
// The next level's tiles that hold every view of 8 miles or less the tile
// is picked for (none below the finest level).
std::vector<LocalTile> localSubTiles(const LocalTile& tile);

// Where a tile's lines must reach: every view the selection rule gives the
// tile sees no further (east positive, may pass 180).
GeoBox localTileDataBox(const LocalTile& tile);

// The map file of one tile from the coast source; labels are taken from
// `labelSource`, the map the tile's views had before (read as a map file,
// may be empty). `crowded` says the shores and borders did not fit at half
// a pixel of an 8-mile view. False with the source's reason when it could
// not be read.
bool makeLocalMapLines(const LocalTile& tile, CoastSource& coast, const std::vector<std::string>& labelSource,
                       std::vector<std::string>& lines, bool& crowded, std::string& error);
// Whether a local map file says it was crowded (its free line).
bool localMapCrowded(const std::vector<std::string>& lines);

// Miles between two positions (west positive), on the map's flat measure.
double milesBetween(double lat1, double lon1, double lat2, double lon2);

}  // namespace kivo
