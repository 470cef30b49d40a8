#include "map/local_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "base/clock_fields.h"
#include "base/core_fields.h"
#include "base/kivo.h"
#include "base/position_text.h"
#include "base/prompts.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "stations/lists.h"

namespace kivo {

namespace {

constexpr double degree = 3.14159265358979323846 / 180;
constexpr double rowStep = localMapSpacing / 60;  // degrees of latitude between rows
// Near the poles a square of this size spans too many degrees of longitude
// for the file's 16-bit grid; the shipped maps serve there.
constexpr double maxTileLat = 84;
constexpr int rowCount = static_cast<int>(180 / rowStep) + 1;
// Records a local map may use, a little below the file's limit.
constexpr int recordBudget = maxMapRecords - 10;
// The largest range a local map is chosen for, and how far the screen
// reaches past a view's range (half of 640 by 350 pixels, in range units).
constexpr double topRange = 8;
constexpr double viewHalfX = 1.4, viewHalfY = 1.05;

double rowLat(int row) { return -90 + row * rowStep; }

// Columns in a row: their spacing, measured as the selection rule measures
// a view (with the cosine of the view's own latitude), is at most the grid
// spacing anywhere in the row's band, so every view of the band has a tile
// centre within half a spacing of it.
int columnsInRow(double lat) {
  const double equatorward = std::max(0.0, std::fabs(lat) - rowStep / 2);
  const double width = localMapSpacing / (60 * std::cos(equatorward * degree));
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
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : c >= 'a' && c <= 'z' ? c - 'a' + 10 : -1;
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

double milesBetween(double lat1, double lon1, double lat2, double lon2) {
  const double k = std::cos((lat1 + lat2) / 2 * degree);
  return 60 * std::hypot(lat1 - lat2, wrapDegrees(lon1 - lon2) * k);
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
  for (const Pt& p : line) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  return std::max((x1 - x0) * k, y1 - y0);
}

// Records of the layers simplified to `eps`, leaving out lines smaller
// than `dropBelow` (ponds and stubs go before the long lines lose shape).
void encode(const std::vector<const Layer*>& layers, double eps, double dropBelow, const Grid& g,
            std::vector<Record>& out) {
  out.clear();
  for (const Layer* layer : layers)
    for (const std::vector<Pt>& line : layer->lines) {
      if (extent(line, g.k) < dropBelow) continue;
      const size_t start = out.size();
      out.push_back({0, layer->colour});
      for (const Pt& p : simplify(line, eps, g.k)) {
        Record r{static_cast<int>(std::lround(p.x * g.units)), static_cast<int>(std::lround(-p.y * g.units))};
        if (r.x == 0) r.x = 1;  // X = 0 would read as a control record
        const Record& last = out.back();
        if (out.size() == start + 1 || last.x != r.x || last.y != r.y) out.push_back(r);
      }
      if (out.size() < start + 3) out.resize(start);  // nothing left to draw
    }
}

// The finest tolerance (from half a grid unit: the source's own detail) at
// which the layers fit in `limit` records, lines smaller than the tolerance
// left out; then the room that leaves is filled.
void fitGroup(const std::vector<const Layer*>& layers, const Grid& g, int limit, std::vector<Record>& out) {
  out.clear();
  if (limit <= 0 || layers.empty()) return;
  auto fits = [&](double eps, double dropBelow) {
    encode(layers, eps, dropBelow, g, out);
    return static_cast<int>(out.size()) <= limit;
  };
  const double finest = 0.5 / g.units;
  if (fits(finest, 0)) return;
  double lo = finest, hi = finest;
  do {
    hi *= 2;
    if (hi > 4096 * finest) {
      out.clear();  // nothing of these layers fits
      return;
    }
  } while (!fits(hi, hi));
  for (int i = 0; i < 12; ++i) {
    const double mid = (lo + hi) / 2;
    (fits(mid, mid) ? hi : lo) = mid;
  }
  // The room left goes first to the largest lines the tolerance dropped,
  // then to the shape of what is kept.
  double keepLo = 0, keepHi = hi;
  if (fits(hi, 0)) keepHi = 0;
  for (int i = 0; i < 12 && keepHi > 0; ++i) {
    const double mid = (keepLo + keepHi) / 2;
    (fits(hi, mid) ? keepHi : keepLo) = mid;
  }
  double shapeLo = finest, shapeHi = hi;
  for (int i = 0; i < 12; ++i) {
    const double mid = (shapeLo + shapeHi) / 2;
    (fits(mid, keepHi) ? shapeHi : shapeLo) = mid;
  }
  fits(shapeHi, keepHi);
}

// Shores and country borders first within 70 % of the records, then the
// inner borders within 88 %, the rivers in what is left: a crowded tile
// thins its rivers before its coast.
std::vector<Record> fitRecords(const std::vector<Layer>& layers, const Grid& g) {
  const double shares[] = {0.7, 0.88, 1};
  std::vector<Record> all, part;
  for (int rank = 0; rank < 3; ++rank) {
    std::vector<const Layer*> group;
    for (const Layer& l : layers)
      if (l.rank == rank) group.push_back(&l);
    fitGroup(group, g, static_cast<int>(recordBudget * shares[rank]) - static_cast<int>(all.size()), part);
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
std::vector<std::string> labelsFrom(const std::vector<std::string>& source, const LocalTile& tile,
                                    const GeoBox& box) {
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

bool localTileAt(int row, int col, LocalTile& tile) {
  if (row < 0 || row >= rowCount) return false;
  const double lat = rowLat(row);
  if (std::fabs(lat) > maxTileLat) return false;
  const int columns = columnsInRow(lat);
  if (col < 0 || col >= columns) return false;
  tile.row = row;
  tile.col = col;
  tile.lat = lat;
  // Half a column off the date line: no tile straddles it, so the
  // selection rule (which does not wrap) finds one on either side.
  tile.lon = -(-180 + (col + 0.5) * 360.0 / columns);
  tile.name = "LC" + base36(row, 3) + base36(col, 3) + ".MAP";
  return true;
}

bool localTileFromName(std::string_view name, LocalTile& tile) {
  std::string n = rtrim(name);
  if (n.size() != 12 || (n[0] != 'L' && n[0] != 'l') || (n[1] != 'C' && n[1] != 'c')) return false;
  std::string ext = n.substr(8);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".MAP") return false;
  const int row = fromBase36(std::string_view(n).substr(2, 3)), col = fromBase36(std::string_view(n).substr(5, 3));
  return row >= 0 && col >= 0 && localTileAt(row, col, tile);
}

std::vector<LocalTile> localTilesAround(double lat, double lon, double radiusMiles) {
  std::vector<std::pair<double, LocalTile>> found;
  std::set<std::pair<int, int>> seen;
  const int centreRow = static_cast<int>(std::lround((lat + 90) / rowStep));
  const int rowReach = static_cast<int>(std::ceil(radiusMiles / localMapSpacing)) + 1;
  for (int row = centreRow - rowReach; row <= centreRow + rowReach; ++row) {
    if (row < 0 || row >= rowCount || std::fabs(rowLat(row)) > maxTileLat) continue;
    const int columns = columnsInRow(rowLat(row));
    const double width = 360.0 / columns;
    const int centreCol = static_cast<int>(std::floor((-lon + 180) / width));
    const double milesPerColumn = 60 * width * std::cos(rowLat(row) * degree);
    const int colReach = std::min(columns / 2, static_cast<int>(std::ceil(radiusMiles / milesPerColumn)) + 1);
    for (int c = centreCol - colReach; c <= centreCol + colReach; ++c) {
      const int col = ((c % columns) + columns) % columns;
      LocalTile tile;
      if (!seen.insert({row, col}).second || !localTileAt(row, col, tile)) continue;
      const double miles = milesBetween(lat, lon, tile.lat, tile.lon);
      if (miles <= radiusMiles) found.emplace_back(miles, tile);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<LocalTile> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

GeoBox localTileDataBox(const LocalTile& tile) {
  // A view at the tile's edge still shows a little past its range: half the
  // screen is 1.05 ranges high and 1.4 wide. A quarter mile to spare.
  const double reachY = (localMapCover + (viewHalfY - 1) * topRange + 0.25) / 60;
  const double reachMilesX = localMapCover + (viewHalfX - 1) * topRange + 0.25;
  // East and west, views on the poleward side measure with a smaller cosine.
  const double poleward = std::min(89.0, std::fabs(tile.lat) + reachY);
  const double reachX = reachMilesX / (60 * std::cos(poleward * degree));
  const double lonE = -tile.lon;
  return {lonE - reachX, lonE + reachX, tile.lat - reachY, tile.lat + reachY};
}

bool makeLocalMapLines(const LocalTile& tile, CoastSource& coast, const std::vector<std::string>& labelSource,
                       std::vector<std::string>& lines, std::string& error) {
  lines.clear();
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
  std::vector<Layer> layers;
  std::vector<GeoLine> got;
  for (const Want& w : wants) {
    if (!coast.fetch(w.layer, request, got, error)) return false;
    Layer layer{w.colour, w.rank, {}};
    for (const GeoLine& g : got) {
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
  const std::vector<Record> records = fitRecords(layers, grid);
  const std::vector<std::string> labels = labelsFrom(labelSource, tile, box);

  lines.push_back(fixed(tile.lat, 5) + "  origin latitude, local map");
  lines.push_back(fixed(tile.lon, 5) + "  origin longitude, west positive");
  lines.push_back(numberText(grid.units) + "  grid units per degree");
  lines.push_back(numberText(localMapCover) + "  cover range, miles");
  lines.push_back(intText(static_cast<long long>(records.size()) + 1) + "  records");
  lines.push_back(intText(static_cast<long long>(labels.size())) + "  labels");
  lines.emplace_back("0");
  lines.push_back("KIVO local map " + tile.name + ": GSHHG full-resolution shores, WDBII rivers and borders.");
  for (const Record& r : records) lines.push_back(r.x == 0 ? "0,0," + intText(r.y) : intText(r.x) + "," + intText(r.y));
  lines.emplace_back("0,-1,0");
  lines.insert(lines.end(), labels.begin(), labels.end());
  return true;
}

namespace {

bool ownPosition(const Kivo& kivo, double& lat, double& lon) {
  std::string name;
  lat = lon = std::nan("");
  PositionFromRecord(ownStationRecord(kivo), name, lat, lon);
  return std::isfinite(lat) && std::isfinite(lon) && !(lat == 0 && lon == 0) && std::fabs(lat) <= 90;
}

// After the list changed: the view's choice made again, and the map drawn
// anew when it now falls on another map.
void chooseAgain(Kivo& kivo, const std::string& shownBefore) {
  MapView& m = kivo.map;
  chooseMapIndex(m);
  if (kivo.core.screenName == screenMap && m.list[static_cast<size_t>(m.currentMapIndex)].name != shownBefore)
    SelectMapForView(kivo);
}

std::string shownMapName(const MapView& m) {
  return m.list[static_cast<size_t>(std::clamp(m.currentMapIndex, 1, mapListCapacity))].name;
}

struct TileJob {
  LocalTile tile;
  std::string labelSource;  // list name of the map the tile's views had
};

BackgroundWork::Task makeTiles(std::vector<TileJob> jobs, Files* files, CoastSource* coast) {
  return [jobs = std::move(jobs), files, coast](const std::atomic<bool>& stop, std::atomic<int>& done) {
    std::vector<std::string> source, lines;
    std::string error;
    for (const TileJob& job : jobs) {
      if (stop.load()) return std::string();
      source.clear();
      if (!job.labelSource.empty() && files->readLines(mapFilePath(job.labelSource), source) != 0) source.clear();
      if (!makeLocalMapLines(job.tile, *coast, source, lines, error)) return error;
      TextWriter out;
      if (files->openWrite(mapFilePath(job.tile.name), out) != 0) return "cannot write " + mapFilePath(job.tile.name);
      for (const std::string& l : lines) out.print(l);
      if (out.close() != 0) return "cannot write " + mapFilePath(job.tile.name);
      done.fetch_add(1);
    }
    return std::string();
  };
}

// Plans the tiles around the station and starts making the missing ones.
void planLocalMaps(Kivo& kivo, double lat, double lon) {
  MapView& m = kivo.map;
  m.localPlanned = true;
  m.localPlanLat = lat;
  m.localPlanLon = lon;
  std::vector<TileJob> jobs;
  for (LocalTile& tile : localTilesAround(lat, lon, localMapRadius)) {
    if (kivo.dev.files->exists(mapFilePath(tile.name))) continue;
    TileJob job{std::move(tile), {}};
    const double k = std::cos(job.tile.lat * degree);
    for (int i = 1; i <= m.shippedMapCount; ++i)
      if (entryHoldsView(m.list[static_cast<size_t>(i)], job.tile.lat, job.tile.lon, topRange, k))
        job.labelSource = rtrim(m.list[static_cast<size_t>(i)].name);
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) return;
  if (!kivo.dev.localMapWork) kivo.dev.localMapWork = std::make_unique<BackgroundWork>();
  const int total = static_cast<int>(jobs.size());
  m.localShownDone = -1;
  kivo.dev.localMapWork->start(total, makeTiles(std::move(jobs), kivo.dev.files.get(), kivo.dev.coast.get()));
}

void showProgress(Kivo& kivo, const BackgroundWork& work) {
  MapView& m = kivo.map;
  if (kivo.core.screenName != screenMap || work.done() == m.localShownDone) return;
  m.localShownDone = work.done();
  showNotice(kivo, padTo("Local maps " + intText(work.done()) + "/" + intText(work.total()), 20));
}

void finishLocalMaps(Kivo& kivo, const BackgroundWork& work) {
  MapView& m = kivo.map;
  m.localShownDone = -1;
  const std::string before = shownMapName(m);
  listLocalMaps(kivo);
  chooseAgain(kivo, before);
  if (!work.failure().empty()) {
    if (m.localMapsTold != work.failure()) {
      m.localMapsTold = work.failure();
      if (kivo.dev.report) kivo.dev.report("local maps: " + work.failure());
    }
    if (kivo.core.screenName == screenMap) showNotice(kivo, padTo("No local maps", 20));
  } else if (kivo.core.screenName == screenMap) {
    showNotice(kivo, padTo("Local maps ready", 20));
  }
}

}  // namespace

void listLocalMaps(Kivo& kivo) {
  MapView& m = kivo.map;
  Files& files = *kivo.dev.files;
  double lat = m.localPlanLat, lon = m.localPlanLon;
  if (!m.localPlanned && !ownPosition(kivo, lat, lon)) lat = m.centerLat, lon = m.centerLon;
  std::vector<std::pair<double, LocalTile>> found;
  for (const std::string& name : files.list("MAPS\\LC??????.MAP")) {
    LocalTile tile;
    if (localTileFromName(name, tile)) found.emplace_back(milesBetween(lat, lon, tile.lat, tile.lon), tile);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The station's own area keeps its maps; those of places long left go.
  while (found.size() > static_cast<size_t>(maxLocalMaps)) {
    (void)files.remove(mapFilePath(found.back().second.name));
    found.pop_back();
  }
  m.lastMapIndex = m.shippedMapCount;
  for (const auto& f : found)
    m.list[static_cast<size_t>(++m.lastMapIndex)] = {f.second.name, f.second.lat, f.second.lon, localMapCover};
}

void dropLocalMaps(Kivo& kivo) {
  MapView& m = kivo.map;
  if (m.lastMapIndex <= m.shippedMapCount) return;
  const std::string before = shownMapName(m);
  m.lastMapIndex = m.shippedMapCount;
  chooseAgain(kivo, before);
}

void localMapsStep(Kivo& kivo) {
  MapView& m = kivo.map;
  BackgroundWork* work = kivo.dev.localMapWork.get();
  const bool wanted = kivo.settings.modernFormats && kivo.dev.coast && kivo.dev.files && m.shippedMapCount > 0;
  if (!wanted) {
    // What is being made is kept on disk for the next time, not shown.
    if (work && work->takeFinished()) m.localShownDone = -1;
    dropLocalMaps(kivo);
    m.localPlanned = m.localListed = false;
    return;
  }
  if (work && work->running()) {
    showProgress(kivo, *work);
    return;
  }
  if (work && work->takeFinished()) {
    finishLocalMaps(kivo, *work);
    return;
  }
  // The position is looked at every few seconds, not at every pass.
  const double t = now(kivo);
  if (m.localCheckedAt >= 0 && std::fabs(t - m.localCheckedAt) < 5) return;
  m.localCheckedAt = t;
  if (!m.localListed) {
    // The maps made in earlier runs are there from the start.
    m.localListed = true;
    const std::string before = shownMapName(m);
    listLocalMaps(kivo);
    chooseAgain(kivo, before);
  }
  double lat = 0, lon = 0;
  if (!ownPosition(kivo, lat, lon)) return;
  if (m.localPlanned && milesBetween(lat, lon, m.localPlanLat, m.localPlanLon) < localMapReplanMiles) return;
  planLocalMaps(kivo, lat, lon);
}

}  // namespace kivo
