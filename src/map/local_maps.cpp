#include "map/local_maps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "base/core_fields.h"
#include "base/kivo.h"
#include "base/position_text.h"
#include "base/screen_draw.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "stations/lists.h"

namespace kivo {

namespace {

bool ownPosition(const Kivo& kivo, double& lat, double& lon) {
  std::string name;
  lat = lon = std::nan("");
  PositionFromRecord(ownStationRecord(kivo), name, lat, lon);
  return std::isfinite(lat) && std::isfinite(lon) && !(lat == 0 && lon == 0) && std::fabs(lat) <= 90;
}

int shippedCount(const MapView& m) { return m.lastMapIndex - m.localMapCount; }

std::string shownMapName(const MapView& m) {
  return m.list[static_cast<size_t>(std::clamp(m.currentMapIndex, 1, mapListCapacity))].name;
}

// After the list changed: the view's choice made again, and the map drawn
// anew when it now falls on another map.
void chooseAgain(Kivo& kivo, const std::string& shownBefore) {
  MapView& m = kivo.map;
  chooseMapIndex(m);
  if (kivo.core.screenName == screenMap && shownMapName(m) != shownBefore) SelectMapForView(kivo);
}

// The maps on disk put into the list again, and the view's choice with them.
void relistLocalMaps(Kivo& kivo) {
  const std::string before = shownMapName(kivo.map);
  listLocalMaps(kivo);
  chooseAgain(kivo, before);
}

// The list name of the shipped map an 8-mile view at the tile's centre had:
// the local map takes its labels.
std::string labelSourceFor(const std::vector<MapListEntry>& shipped, const LocalTile& tile) {
  std::string name;
  const double k = std::cos(tile.lat / 57.296);
  for (const MapListEntry& e : shipped)
    if (entryHoldsView(e, tile.lat, tile.lon, 8, k)) name = rtrim(e.name);
  return name;
}

// The work on its thread: each tile of the plan is made when its file is
// missing, and a crowded tile (made now or before) has the next level's
// tiles over it made too.
// The nearest first, whatever its level, so the station's own spot has its
// finest maps early; a finer tile is queued only once its coarser one is
// done.
BackgroundWork::Task makeTiles(std::vector<LocalTile> plan, std::vector<MapListEntry> shipped, Files* files,
                               CoastSource* coast, double lat, double lon) {
  return [plan = std::move(plan), shipped = std::move(shipped), files, coast, lat, lon](const std::atomic<bool>& stop,
                                                                                        WorkProgress& progress) {
    std::vector<std::pair<double, LocalTile>> queue;
    std::set<std::string> queued;
    for (const LocalTile& t : plan) {
      queued.insert(t.name);
      queue.emplace_back(milesBetween(lat, lon, t.lat, t.lon), t);
    }
    progress.total.store(static_cast<int>(queue.size()));
    std::vector<std::string> source, lines;
    std::string error;
    while (!queue.empty()) {
      if (stop.load()) return std::string();
      const auto next =
          std::min_element(queue.begin(), queue.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      const LocalTile tile = next->second;
      queue.erase(next);
      const std::string path = mapFilePath(tile.name);
      bool crowded = false;
      if (files->exists(path)) {
        crowded = files->readLines(path, lines) == 0 && localMapCrowded(lines);
      } else {
        const std::string from = labelSourceFor(shipped, tile);
        source.clear();
        if (!from.empty() && files->readLines(mapFilePath(from), source) != 0) source.clear();
        if (!makeLocalMapLines(tile, *coast, source, lines, crowded, error)) return error;
        TextWriter out;
        if (files->openWrite(path, out) != 0) return "cannot write " + path;
        for (const std::string& l : lines) out.print(l);
        if (out.close() != 0) return "cannot write " + path;
        progress.worked.fetch_add(1);
      }
      if (crowded)
        for (LocalTile& sub : localSubTiles(tile))
          if (queued.insert(sub.name).second) {
            queue.emplace_back(milesBetween(lat, lon, sub.lat, sub.lon), std::move(sub));
            progress.total.fetch_add(1);
          }
      progress.done.fetch_add(1);
    }
    return std::string();
  };
}

// Plans the tiles around the station and starts the work on them.
void planLocalMaps(Kivo& kivo, double lat, double lon) {
  MapView& m = kivo.map;
  m.localPlanned = true;
  m.localPlanLat = lat;
  m.localPlanLon = lon;
  if (!kivo.dev.localMapWork) kivo.dev.localMapWork = std::make_unique<BackgroundWork>();
  m.localShownDone = -1;
  std::vector<MapListEntry> shipped(m.list.begin() + 1, m.list.begin() + 1 + shippedCount(m));
  kivo.dev.localMapWork->start(makeTiles(localTilesAround(lat, lon, localMapRadius), std::move(shipped),
                                         kivo.dev.files.get(), kivo.dev.coast.get(), lat, lon));
  m.localListedWorked = 0;
}

// The map's bottom row between the range bar and the track memory holds
// how far the making has come (not while a hooked station's keys or the
// borders notice are there).
void showOnBottomRow(Kivo& kivo, const std::string& text) {
  if (kivo.core.screenName != screenMap || kivo.lists.hooked || kivo.map.bordersMode) return;
  mapText(kivo, 25, 41, padTo(text, 13));
}

void showProgress(Kivo& kivo, const WorkProgress& progress) {
  MapView& m = kivo.map;
  const int done = progress.done.load(), total = progress.total.load();
  if (progress.worked.load() == 0 || done == m.localShownDone) return;
  m.localShownDone = done;
  std::string text = " Maps " + intText(done) + "/" + intText(total);
  if (text.size() > 12) text = " Maps " + intText(100LL * done / std::max(1, total)) + "%";
  showOnBottomRow(kivo, text);
}

void finishLocalMaps(Kivo& kivo, const BackgroundWork& work) {
  MapView& m = kivo.map;
  m.localShownDone = -1;
  relistLocalMaps(kivo);
  if (!work.failure().empty()) {
    if (m.localMapsTold != work.failure()) {
      m.localMapsTold = work.failure();
      if (kivo.dev.report) kivo.dev.report("local maps: " + work.failure());
    }
    // The reason in a word for an operator who started from the desktop
    // and sees no standard error.
    const std::string& why = work.failure();
    showOnBottomRow(kivo, why.rfind("GMT is not installed", 0) == 0           ? " Maps: no GMT"
                          : why.rfind("GMT could not read its shore", 0) == 0 ? " Maps: no data"
                                                                              : " Maps failed");
  } else if (work.progress().worked.load() > 0) {
    showOnBottomRow(kivo, " Maps ready");
  }
}

}  // namespace

void listLocalMaps(Kivo& kivo) {
  MapView& m = kivo.map;
  Files& files = *kivo.dev.files;
  double lat = m.localPlanLat, lon = m.localPlanLon;
  if (!m.localPlanned && !ownPosition(kivo, lat, lon)) lat = m.centerLat, lon = m.centerLon;
  // A map of the list's own that happens to be named like a local one stays
  // the list's.
  std::set<std::string> own;
  for (int i = 1; i <= shippedCount(m); ++i) own.insert(rtrim(m.list[static_cast<size_t>(i)].name));
  std::vector<std::pair<double, LocalTile>> found;
  for (const std::string& name : files.list("MAPS\\L???????.MAP")) {
    LocalTile tile;
    if (localTileFromName(name, tile) && !own.count(tile.name))
      found.emplace_back(milesBetween(lat, lon, tile.lat, tile.lon), tile);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The station's own area keeps its maps; those of places long left go.
  while (found.size() > static_cast<size_t>(maxLocalMaps)) {
    (void)files.remove(mapFilePath(found.back().second.name));
    found.pop_back();
  }
  // The finer levels last: the selection rule takes the last map that holds
  // the view.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.second.level < b.second.level; });
  m.lastMapIndex = shippedCount(m);
  for (const auto& f : found)
    m.list[static_cast<size_t>(++m.lastMapIndex)] = {f.second.name, f.second.lat, f.second.lon, f.second.cover};
  m.localMapCount = static_cast<int>(found.size());
}

void dropLocalMaps(Kivo& kivo) {
  MapView& m = kivo.map;
  if (m.localMapCount == 0) return;
  const std::string before = shownMapName(m);
  m.lastMapIndex = shippedCount(m);
  m.localMapCount = 0;
  chooseAgain(kivo, before);
}

void localMapsStep(Kivo& kivo) {
  MapView& m = kivo.map;
  BackgroundWork* work = kivo.dev.localMapWork.get();
  const bool wanted = kivo.settings.modernFormats && kivo.dev.coast && kivo.dev.files && shippedCount(m) > 0;
  if (!wanted) {
    // What is being made is kept on disk for the next time, not shown.
    if (work && work->takeFinished()) m.localShownDone = -1;
    dropLocalMaps(kivo);
    m.localPlanned = m.localListed = false;
    return;
  }
  if (work && work->running()) {
    // The maps made so far are drawn meanwhile, looked for every 5 seconds.
    const double t = kivo.dev.clock->now();
    const int worked = work->progress().worked.load();
    if (worked != m.localListedWorked && !(std::fabs(t - m.localListedAt) < 5)) {
      m.localListedWorked = worked;
      m.localListedAt = t;
      relistLocalMaps(kivo);
      m.localShownDone = -1;
    }
    showProgress(kivo, work->progress());
    return;
  }
  if (work && work->takeFinished()) {
    finishLocalMaps(kivo, *work);
    return;
  }
  // The position is looked at every few seconds, not at every pass.
  const double t = kivo.dev.clock->now();
  if (m.localCheckedAt >= 0 && std::fabs(t - m.localCheckedAt) < 5) return;
  m.localCheckedAt = t;
  if (!m.localListed) {
    // The maps made in earlier runs are there from the start.
    m.localListed = true;
    relistLocalMaps(kivo);
  }
  double lat = 0, lon = 0;
  if (!ownPosition(kivo, lat, lon)) return;
  if (m.localPlanned && milesBetween(lat, lon, m.localPlanLat, m.localPlanLon) < localMapReplanMiles) return;
  planLocalMaps(kivo, lat, lon);
}

}  // namespace kivo
