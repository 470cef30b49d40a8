#include "map/local_tiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "base/text.h"
#include "map/map_files.h"
#include "map/map_state.h"

namespace kivo {

namespace {

constexpr double degree = 3.14159265358979323846 / 180;
// Near the poles a square spans too many degrees of longitude for the
// file's 16-bit grid; the shipped maps serve there.
constexpr double maxTileLat = 84;
// Records a local map may use, a little below the file's limit.
constexpr int recordBudget = maxMapRecords - 10;
// The largest range a local map is chosen for, and how far the screen
// reaches past a view's range (half of 640 by 350 pixels, in range units).
constexpr double topRange = 8;
constexpr double viewHalfX = 1.4, viewHalfY = 1.05;
// Half a pixel of an 8-mile view, degrees: a tile whose shores need a
// coarser tolerance to fit is crowded.
constexpr double halfPixel = 0.5 * topRange / 10000;
constexpr char levelLetter[localMapLevels] = {'C', 'D', 'E', 'F'};
// How the free line of a crowded map ends: finer maps are made over it.
constexpr std::string_view crowdedMark = ", crowded.";

double rowStep(int level) { return localMapSpacing(level) / 60; }
int rowCount(int level) { return static_cast<int>(180 / rowStep(level)) + 1; }
double rowLat(int level, int row) { return -90 + row * rowStep(level); }

// Columns in a row: their spacing, measured as the selection rule measures
// a view (with the cosine of the view's own latitude), is at most the grid
// spacing anywhere in the row's band, so every view of the band has a tile
// centre within half a spacing of it.
int columnsInRow(int level, double lat) {
  const double equatorward = std::max(0.0, std::fabs(lat) - rowStep(level) / 2);
  const double width = localMapSpacing(level) / (60 * std::cos(equatorward * degree));
  return static_cast<int>(std::ceil(360 / width - 1e-9));
}

std::string base36(int v, int digits) {
  static const char* const alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    s[static_cast<size_t>(i)] = alphabet[v % 36];
    v /= 36;
  }
  return s;
}

int fromBase36(std::string_view s) {
  int v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'Z' ? c - 'A' + 10
            : c >= 'a' && c <= 'z' ? c - 'a' + 10
                                   : -1;
    if (d < 0) return -1;
    v = v * 36 + d;
  }
  return v;
}

// Longitude difference brought into -180..180.
double wrapDegrees(double d) {
  d = std::fmod(d + 180, 360);
  if (d < 0) d += 360;
  return d - 180;
}

// ------------------------------------------------------------ lines

// Points relative to the tile centre: x degrees east, y degrees north.
struct Pt {
  double x = 0, y = 0;
};

struct Box {
  double x0, x1, y0, y1;
};

// Liang-Barsky: the part t0..t1 of segment a-b inside the box.
bool clipSegment(Pt a, Pt b, const Box& box, double& t0, double& t1) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

Pt along(Pt a, Pt b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The pieces of a line inside the box; a shore the source closed along its
// request box lies outside this one, so no box edge is drawn as land.
void clipLine(const std::vector<Pt>& pts, const Box& box, std::vector<std::vector<Pt>>& out) {
  std::vector<Pt> piece;
  auto flush = [&] {
    if (piece.size() >= 2) out.push_back(std::move(piece));
    piece.clear();
  };
  for (size_t i = 1; i < pts.size(); ++i) {
    double t0 = 0, t1 = 1;
    if (!clipSegment(pts[i - 1], pts[i], box, t0, t1)) {
      flush();
      continue;
    }
    if (t0 > 0) flush();
    if (piece.empty()) piece.push_back(along(pts[i - 1], pts[i], t0));
    piece.push_back(along(pts[i - 1], pts[i], t1));
    if (t1 < 1) flush();
  }
  flush();
}

// Douglas-Peucker with x scaled by k (degrees of longitude to degrees of
// latitude at the tile), tolerance in degrees of latitude.
std::vector<Pt> simplify(const std::vector<Pt>& pts, double eps, double k) {
  if (pts.size() < 3 || eps <= 0) return pts;
  std::vector<char> keep(pts.size(), 0);
  keep.front() = keep.back() = 1;
  std::vector<std::pair<size_t, size_t>> stack{{0, pts.size() - 1}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    const double ax = pts[a].x * k, ay = pts[a].y, bx = pts[b].x * k, by = pts[b].y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      const double px = pts[i].x * k - ax, py = pts[i].y - ay;
      double d2;
      if (len2 == 0) {
        d2 = px * px + py * py;
      } else {
        const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
        const double ex = px - t * dx, ey = py - t * dy;
        d2 = ex * ex + ey * ey;
      }
      if (d2 > worst) worst = d2, at = i;
    }
    if (worst > eps * eps) {
      keep[at] = 1;
      stack.emplace_back(a, at);
      stack.emplace_back(at, b);
    }
  }
  std::vector<Pt> out;
  for (size_t i = 0; i < pts.size(); ++i)
    if (keep[i]) out.push_back(pts[i]);
  return out;
}

struct Layer {
  int colour = 0;
  int rank = 0;  // fitted in this order, each within its share of the records
  std::vector<std::vector<Pt>> lines;
};

struct Record {
  int x = 0, y = 0;  // x = 0: a polyline of colour y starts
};

struct Grid {
  double units = 10000;  // per degree
  double k = 1;          // cosine of the tile's latitude
};

// The larger of a line's width and height, degrees of latitude.
double extent(const std::vector<Pt>& line, double k) {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const Pt& p : line)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  return std::max((x1 - x0) * k, y1 - y0);
}

// One line of a group, with what decides whether it is kept when the
// records run short: its size, then its nearness to the tile's centre.
struct Item {
  const std::vector<Pt>* line = nullptr;
  int colour = 0;
  double size = 0, distance = 0;
  bool kept = true;
};

void encodeLine(const Item& item, double eps, const Grid& g, std::vector<Record>& out) {
  const size_t start = out.size();
  out.push_back({0, item.colour});
  for (const Pt& p : simplify(*item.line, eps, g.k)) {
    Record r{static_cast<int>(std::lround(p.x * g.units)), static_cast<int>(std::lround(-p.y * g.units))};
    if (r.x == 0) r.x = 1;  // X = 0 would read as a control record
    const Record& last = out.back();
    if (out.size() == start + 1 || last.x != r.x || last.y != r.y) out.push_back(r);
  }
  if (out.size() < start + 3) out.resize(start);  // nothing left to draw
}

// Records of the kept lines simplified to `eps`.
void encode(const std::vector<Item>& items, double eps, const Grid& g, std::vector<Record>& out) {
  out.clear();
  for (const Item& item : items)
    if (item.kept) encodeLine(item, eps, g, out);
}

// The finest tolerance (from half a grid unit: the source's own detail) at
// which the layers fit in `limit` records, lines smaller than the tolerance
// left out; then the room that leaves goes first to the lines left out,
// largest and nearest first, then to the shape of what is kept.
struct Fit {
  double eps = 0;
  bool dropped = false;  // lines were left out
};

Fit fitGroup(const std::vector<const Layer*>& layers, const Grid& g, int limit, std::vector<Record>& out) {
  out.clear();
  std::vector<Item> items;
  for (const Layer* layer : layers)
    for (const std::vector<Pt>& line : layer->lines) {
      Item item{&line, layer->colour, extent(line, g.k), 0, true};
      const Pt& mid = line[line.size() / 2];
      item.distance = std::hypot(mid.x * g.k, mid.y);
      items.push_back(item);
    }
  if (limit <= 0 || items.empty()) return {};
  auto fits = [&](double eps) {
    encode(items, eps, g, out);
    return static_cast<int>(out.size()) <= limit;
  };
  auto keepFrom = [&](double size) {
    for (Item& item : items) item.kept = item.size >= size;
  };
  const double finest = 0.5 / g.units;
  if (fits(finest)) return {finest, false};
  double lo = finest, hi = finest;
  do {
    hi *= 2;
    keepFrom(hi);
    if (hi > 4096 * finest) {
      out.clear();  // nothing of these layers fits
      return {hi, true};
    }
  } while (!fits(hi));
  for (int i = 0; i < 12; ++i) {
    const double mid = (lo + hi) / 2;
    keepFrom(mid);
    (fits(mid) ? hi : lo) = mid;
  }
  keepFrom(hi);
  encode(items, hi, g, out);
  int used = static_cast<int>(out.size());
  std::vector<Item*> left;
  for (Item& item : items)
    if (!item.kept) left.push_back(&item);
  std::stable_sort(left.begin(), left.end(), [](const Item* a, const Item* b) {
    return a->size != b->size ? a->size > b->size : a->distance < b->distance;
  });
  std::vector<Record> one;
  for (Item* item : left) {
    one.clear();
    encodeLine(*item, hi, g, one);
    if (used + static_cast<int>(one.size()) > limit) continue;
    item->kept = true;
    used += static_cast<int>(one.size());
  }
  const bool dropped = std::any_of(items.begin(), items.end(), [](const Item& i) { return !i.kept; });
  double shapeLo = finest, shapeHi = hi;
  for (int i = 0; i < 12; ++i) {
    const double mid = (shapeLo + shapeHi) / 2;
    (fits(mid) ? shapeHi : shapeLo) = mid;
  }
  fits(shapeHi);
  return {shapeHi, dropped};
}

// The tile is crowded when its shores and country borders needed more than
// half a pixel of an 8-mile view.
std::vector<Record> fitRecords(const std::vector<Layer>& layers, const Grid& g, bool& crowded) {
  const double shares[] = {0.7, 0.88, 1};
  std::vector<Record> all, part;
  for (int rank = 0; rank < 3; ++rank) {
    std::vector<const Layer*> group;
    for (const Layer& l : layers)
      if (l.rank == rank) group.push_back(&l);
    const Fit fit =
        fitGroup(group, g, static_cast<int>(recordBudget * shares[rank]) - static_cast<int>(all.size()), part);
    if (rank == 0) crowded = fit.eps > halfPixel || fit.dropped;
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

std::string fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Labels of the map the tile's views had before, where they fall inside
// the tile's reach.
std::vector<std::string> labelsFrom(const std::vector<std::string>& source, const LocalTile& tile, const GeoBox& box) {
  std::vector<std::string> out;
  if (source.empty()) return out;
  auto slot = std::make_unique<MapSlot>();
  std::string problem;
  readMapFile(source, 1, *slot, problem);
  const double lonE = -tile.lon;
  for (int i = 1; i <= slot->labelCount && static_cast<int>(out.size()) < maxMapLabels; ++i) {
    const MapLabel& l = slot->labels[static_cast<size_t>(i)];
    const double x = wrapDegrees(-l.lon - lonE);
    if (l.lat < box.south || l.lat > box.north || x < box.west - lonE || x > box.east - lonE) continue;
    out.push_back(rtrim(l.text) + "," + fixed(l.lat, 4) + "," + fixed(l.lon, 4) + "," + numberText(l.maxRange));
  }
  return out;
}

}  // namespace

double localMapSpacing(int level) { return 16.0 / (1 << level); }

// A sixteenth of the spacing to spare, so that a view half a spacing off
// still fits (the rule asks for less, not as much).
double localMapCover(int level) { return topRange + localMapSpacing(level) * (0.5 + 1.0 / 32); }

double milesBetween(double lat1, double lon1, double lat2, double lon2) {
  const double k = std::cos((lat1 + lat2) / 2 * degree);
  return 60 * std::hypot(lat1 - lat2, wrapDegrees(lon1 - lon2) * k);
}

bool localTileAt(int level, int row, int col, LocalTile& tile) {
  if (level < 0 || level >= localMapLevels || row < 0 || row >= rowCount(level)) return false;
  const double lat = rowLat(level, row);
  if (std::fabs(lat) > maxTileLat) return false;
  const int columns = columnsInRow(level, lat);
  if (col < 0 || col >= columns) return false;
  tile.level = level;
  tile.row = row;
  tile.col = col;
  tile.lat = lat;
  // Half a column off the date line: no tile straddles it, so the
  // selection rule (which does not wrap) finds one on either side.
  tile.lon = -(-180 + (col + 0.5) * 360.0 / columns);
  tile.cover = localMapCover(level);
  tile.name = std::string("L") + levelLetter[level] + base36(row, 3) + base36(col, 3) + ".MAP";
  return true;
}

bool localTileFromName(std::string_view name, LocalTile& tile) {
  std::string n = rtrim(name);
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n.size() != 12 || n[0] != 'L' || n.substr(8) != ".MAP") return false;
  const char* letter = std::find(levelLetter, levelLetter + localMapLevels, n[1]);
  const int row = fromBase36(std::string_view(n).substr(2, 3)), col = fromBase36(std::string_view(n).substr(5, 3));
  return letter != levelLetter + localMapLevels && row >= 0 && col >= 0 &&
         localTileAt(static_cast<int>(letter - levelLetter), row, col, tile);
}

namespace {

// A level's tiles within a box of views around a position: rows within
// `reachLat` miles, columns within `reachLon` miles (on the row's measure).
std::vector<std::pair<double, LocalTile>> tilesNear(double lat, double lon, int level, double reachLat,
                                                    double reachLon) {
  std::vector<std::pair<double, LocalTile>> found;
  std::set<std::pair<int, int>> seen;
  const double step = rowStep(level);
  const int centreRow = static_cast<int>(std::lround((lat + 90) / step));
  const int rowReach = static_cast<int>(std::ceil(reachLat / localMapSpacing(level))) + 1;
  for (int row = centreRow - rowReach; row <= centreRow + rowReach; ++row) {
    if (row < 0 || row >= rowCount(level) || std::fabs(rowLat(level, row)) > maxTileLat) continue;
    const int columns = columnsInRow(level, rowLat(level, row));
    const double width = 360.0 / columns;
    const int centreCol = static_cast<int>(std::floor((-lon + 180) / width));
    const double milesPerColumn = 60 * width * std::cos(rowLat(level, row) * degree);
    const int colReach = std::min(columns / 2, static_cast<int>(std::ceil(reachLon / milesPerColumn)) + 1);
    for (int c = centreCol - colReach; c <= centreCol + colReach; ++c) {
      const int col = ((c % columns) + columns) % columns;
      LocalTile tile;
      if (!seen.insert({row, col}).second || !localTileAt(level, row, col, tile)) continue;
      found.emplace_back(milesBetween(lat, lon, tile.lat, tile.lon), tile);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return found;
}

}  // namespace

std::vector<LocalTile> localTilesAround(double lat, double lon, double radiusMiles, int level) {
  std::vector<LocalTile> out;
  for (auto& f : tilesNear(lat, lon, level, radiusMiles, radiusMiles))
    if (f.first <= radiusMiles) out.push_back(std::move(f.second));
  return out;
}

std::vector<LocalTile> localSubTiles(const LocalTile& tile) {
  std::vector<LocalTile> out;
  if (tile.level + 1 >= localMapLevels) return out;
  // The views the tile is picked for lie within half its spacing of its
  // centre (on their own measure); the finer tiles whose views reach into
  // that square take them over.
  const double half = localMapSpacing(tile.level) / 2, sub = localMapSpacing(tile.level + 1) / 2;
  const double k = std::cos(tile.lat * degree);
  for (auto& f : tilesNear(tile.lat, tile.lon, tile.level + 1, half + sub, half + sub)) {
    const LocalTile& t = f.second;
    const double kk = std::cos(std::max(std::fabs(t.lat), std::fabs(tile.lat)) * degree);
    if (std::fabs(t.lat - tile.lat) * 60 <= half + sub &&
        std::fabs(wrapDegrees(t.lon - tile.lon)) * 60 * std::min(k, kk) <= half + sub)
      out.push_back(std::move(f.second));
  }
  return out;
}

GeoBox localTileDataBox(const LocalTile& tile) {
  // A view at the tile's edge still shows a little past its range: half the
  // screen is 1.05 ranges high and 1.4 wide. A quarter mile to spare.
  const double reachY = (tile.cover + (viewHalfY - 1) * topRange + 0.25) / 60;
  const double reachMilesX = tile.cover + (viewHalfX - 1) * topRange + 0.25;
  // East and west, views on the poleward side measure with a smaller cosine.
  const double poleward = std::min(89.0, std::fabs(tile.lat) + reachY);
  const double reachX = reachMilesX / (60 * std::cos(poleward * degree));
  const double lonE = -tile.lon;
  return {lonE - reachX, lonE + reachX, tile.lat - reachY, tile.lat + reachY};
}

bool makeLocalMapLines(const LocalTile& tile, CoastSource& coast, const std::vector<std::string>& labelSource,
                       std::vector<std::string>& lines, bool& crowded, std::string& error) {
  lines.clear();
  crowded = false;
  const GeoBox box = localTileDataBox(tile);
  const double lonE = -tile.lon;
  // The source closes a cut shore along its own box: ask for a little more.
  const double more = 0.02;
  const GeoBox request{box.west - more, box.east + more, std::max(-90.0, box.south - more),
                       std::min(90.0, box.north + more)};
  const Box clip{box.west - lonE, box.east - lonE, box.south - tile.lat, box.north - tile.lat};

  struct Want {
    CoastLayer layer;
    int colour, rank;
  };
  const Want wants[] = {{CoastLayer::Shores, 11, 0},
                        {CoastLayer::CountryBorders, 6, 0},
                        {CoastLayer::InnerBorders, 6, 1},
                        {CoastLayer::Rivers, 3, 2}};
  std::array<std::vector<GeoLine>, coastLayerCount> fetched;
  if (!coast.fetchAll(request, fetched, error)) return false;
  std::vector<Layer> layers;
  for (const Want& w : wants) {
    Layer layer{w.colour, w.rank, {}};
    for (const GeoLine& g : fetched[static_cast<size_t>(w.layer)]) {
      std::vector<Pt> pts;
      pts.reserve(g.size());
      for (const GeoPoint& p : g) pts.push_back({wrapDegrees(p.lon - lonE), p.lat - tile.lat});
      clipLine(pts, clip, layer.lines);
    }
    layers.push_back(std::move(layer));
  }

  Grid grid;
  grid.k = std::cos(tile.lat * degree);
  grid.units = std::min(10000.0, std::floor(32000 / std::max(clip.x1, clip.y1)));
  const std::vector<Record> records = fitRecords(layers, grid, crowded);
  const std::vector<std::string> labels = labelsFrom(labelSource, tile, box);

  lines.push_back(fixed(tile.lat, 5) + "  origin latitude, local map");
  lines.push_back(fixed(tile.lon, 5) + "  origin longitude, west positive");
  lines.push_back(numberText(grid.units) + "  grid units per degree");
  lines.push_back(numberText(tile.cover) + "  cover range, miles");
  lines.push_back(intText(static_cast<long long>(records.size()) + 1) + "  records");
  lines.push_back(intText(static_cast<long long>(labels.size())) + "  labels");
  lines.emplace_back("0");
  lines.push_back("KIVO local map " + tile.name + ": GSHHG full-resolution shores, WDBII rivers and borders" +
                  std::string(crowded ? crowdedMark : std::string_view(".")));
  for (const Record& r : records) lines.push_back(r.x == 0 ? "0,0," + intText(r.y) : intText(r.x) + "," + intText(r.y));
  lines.emplace_back("0,-1,0");
  lines.insert(lines.end(), labels.begin(), labels.end());
  return true;
}

bool localMapCrowded(const std::vector<std::string>& lines) {
  return lines.size() >= 8 && lines[7].size() >= crowdedMark.size() &&
         lines[7].compare(lines[7].size() - crowdedMark.size(), crowdedMark.size(), crowdedMark) == 0;
}

}  // namespace kivo
