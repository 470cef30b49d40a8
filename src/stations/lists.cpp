#include "stations/lists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "base/position_text.h"
#include "base/core_fields.h"

namespace kivo {

namespace {

// A new entry: the call in 10 columns, the time stamp, a text, all cut or
// blank-padded to the record width, written over blanks in the slot's own
// storage.
void buildRecord(std::string& record, std::string_view call, std::string_view stamp, std::string_view text, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  record.assign(w, ' ');
  auto put = [&](size_t at, std::string_view piece) {
    if (at < w) piece.copy(record.data() + at, w - at);
  };
  put(0, call.substr(0, std::min<size_t>(call.size(), 10)));
  put(10, stamp);
  put(10 + stamp.size(), text);
}

int clampCount(int count, int last) { return std::clamp(count, 0, last); }

// Moves a numeric column beside the records the same way: entries
// first+1..min(last, lastIndex) (the column ends at lastIndex) go down one
// place, and the last of them keeps its value.
template <typename T>
void shiftDown(T* column, int first, int last, int lastIndex) {
  // With first 1, last 59 and lastIndex 60, 58 values move: 2..59 go to 1..58. A range that starts
  // at or past the column's end gives 0 or less and moves nothing.
  const int moved = std::min(last, lastIndex) - first;
  if (moved > 0) std::memmove(column + first, column + first + 1, static_cast<size_t>(moved) * sizeof(T));
}

// Moves LATEST entries first+1..last down one slot each, with what travels
// with them; the entry that was in `first` ends up in `last` for the caller
// to overwrite.
void shiftLatest(Kivo& kivo, int first, int last) {
  StationLists& l = kivo.lists;
  l.latest.rotateDown(first, last);
  if (!kivo.settings.dxClusterMode) l.rawHeaders.rotateDown(first, last);
  const int hours = std::min(l.hourColumn, heardLastHour);
  for (int h = 1; h <= hours; ++h) shiftDown(l.heard[h].data(), first, last, l.heardLastRow());
}

// Moves P-list entries first+1..last down one slot each, with their object
// times; the entry that was in `first` ends up in `last` for the caller to
// overwrite or blank.
void shiftPositions(StationLists& l, int first, int last) {
  l.pList.rotateDown(first, last);
  shiftDown(l.objectDue.data(), first, last, l.pListLast() - 1);
  shiftDown(l.objectDecay.data(), first, last, l.pListLast() - 1);
}

bool modern(const Kivo& kivo) { return kivo.settings.modernFormats; }

// The table size a count needs: the next index free, grown by doubling so
// that adding one station at a time costs a constant on average.
size_t roomFor(size_t now, int count, int capacity) {
  const size_t need = static_cast<size_t>(std::max(count, 0)) + 2;
  if (now >= need) return now;
  return std::max(need, std::min(now * 2, static_cast<size_t>(std::max(capacity, 0)) + 2));
}

void heard(StationLists::HeardOrder& order, const RecordTable& table, int index) {
  if (index < 1 || static_cast<size_t>(index) >= table.size()) return;
  const uint32_t slot = table.slotAt(static_cast<size_t>(index));
  if (order.lastHeard.size() < table.size()) order.lastHeard.resize(table.size(), 0);
  order.lastHeard[slot] = ++order.clock;
  order.queue.emplace_back(slot, order.clock);
  // Hearings of a station heard again since count for nothing: drop them
  // once they outnumber the stations, so the queue stays within twice the
  // table at a constant cost per hearing on average.
  if (order.queue.size() > 2 * table.size() + 64) {
    std::erase_if(order.queue, [&](const auto& e) { return order.lastHeard[e.first] != e.second; });
  }
}

// The entry 1..count heard longest ago that `keep` lets go, or -1 when the
// hearings know none (entries loaded or made without a hearing).
template <typename Keep>
int heardLongestAgo(StationLists::HeardOrder& order, const RecordTable& table, int count, Keep keep) {
  for (size_t tries = order.queue.size(); tries > 0 && !order.queue.empty(); --tries) {
    const auto [slot, number] = order.queue.front();
    order.queue.pop_front();
    if (slot >= order.lastHeard.size() || order.lastHeard[slot] != number) continue;
    const size_t i = table.entryOfSlot(slot);
    if (i < 1 || i > static_cast<size_t>(count)) {
      order.lastHeard[slot] = 0;
      continue;
    }
    if (keep(static_cast<int>(i))) {
      heard(order, table, static_cast<int>(i));
      continue;
    }
    order.lastHeard[slot] = 0;
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

const std::string& ownStationRecord(const Kivo& kivo) { return kivo.lists.pList[0]; }
const std::string& ownBeaconRecord(const Kivo& kivo) { return kivo.lists.latest[0]; }

void initStationLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  l.hourColumn = 0;
  // Characters 3-4 of the DDHHMM clock text are the hour: "141530" gives 15.
  l.heard[0][0] = static_cast<int16_t>(val(mid(kivo.core.dtg, 3, 2)));
  l.trackedIndex = -1;
}

bool hourTickDue(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  int h = clampCount(l.hourColumn, heardLastHour);
  return l.heard[h][0] != static_cast<int16_t>(val(mid(kivo.core.dtg, 3, 2)));
}

void HourTick(Kivo& kivo) {
  StationLists& l = kivo.lists;
  int h = clampCount(l.hourColumn + 1, heardLastHour - 1);
  l.heard[h][0] = static_cast<int16_t>(val(mid(kivo.core.dtg, 3, 2)));
  // A new hour starts with no counts (the column may hold an old hour).
  for (int i = 1; i <= l.heardLastRow(); ++i) l.heard[h][i] = 0;
  if (h > 23) {
    int rows = clampCount(l.latestCount, l.heardLastRow());
    for (int i = 0; i <= rows; ++i)
      for (int c = 1; c <= h; ++c) l.heard[c][i] = l.heard[c + 1][i];
    --h;
  }
  l.hourColumn = h;
}

namespace {

// A P-list entry a full list keeps though it was heard longest ago: one
// the operator holds, or an own object on the air (uplinked, or being
// killed: "_" with its transmissions due; a received "_" has none).
bool operatorHolds(const Kivo& kivo, int i) {
  const StationLists& l = kivo.lists;
  const std::string& r = l.pList[static_cast<size_t>(i)];
  const char kind = fieldChar(r, plist::type);
  const bool ownObject = kind == '+' || (kind == '_' && static_cast<size_t>(i) < l.objectDue.size() &&
                                         l.objectDue[static_cast<size_t>(i)] != 0);
  return (l.hooked && i == l.hookedPosition) || i == l.trackedIndex || i == kivo.core.alarmStation ||
         i == kivo.sensors.weatherDisplayIndex || l.markFlags[static_cast<size_t>(i)] != 0 || ownObject;
}

}  // namespace

int latestCapacityNow(const Kivo& kivo) { return modern(kivo) ? kivo.settings.listCapacity : latestCapacity; }
int positionCapacityNow(const Kivo& kivo) { return modern(kivo) ? kivo.settings.listCapacity : pListCapacity; }

void makeListRoom(Kivo& kivo, int positions, int latests) {
  StationLists& l = kivo.lists;
  const size_t p = roomFor(l.pList.size(), positions, positionCapacityNow(kivo));
  if (p > l.pList.size()) {
    l.pList.grow(p);
    l.markFlags.resize(p, 0);
    l.objectDue.resize(p - 1, 0);
    l.objectDecay.resize(p - 1, 8);
  }
  const size_t q = roomFor(l.latest.size(), latests, latestCapacityNow(kivo));
  if (q > l.latest.size()) {
    l.latest.grow(q);
    l.rawHeaders.grow(q);
    for (auto& column : l.heard) column.resize(q - 1, 0);
  }
}

// Kept with the switch off too (only the switch on reads it), so that
// turning it on finds every station in its place in the order.
void latestHeard(Kivo& kivo, int index) { heard(kivo.lists.latestOrder, kivo.lists.latest, index); }
void positionHeard(Kivo& kivo, int index) { heard(kivo.lists.positionOrder, kivo.lists.pList, index); }

void restartHeardOrder(Kivo& kivo) {
  StationLists& l = kivo.lists;
  l.latestOrder = {};
  l.positionOrder = {};
  for (int i = 1; i <= std::min(l.latestCount, l.latestLast()); ++i) latestHeard(kivo, i);
  for (int i = 1; i <= std::min(l.pCount, l.pListLast()); ++i) positionHeard(kivo, i);
}

int LookupLatest(Kivo& kivo, std::string_view paddedCall) {
  const StationLists& l = kivo.lists;
  return l.latest.find(paddedCall, clampCount(l.latestCount, l.latestLast()));
}

int AddLatestStation(Kivo& kivo, std::string_view paddedCall, std::string& tag) {
  StationLists& l = kivo.lists;
  const int capacity = latestCapacityNow(kivo);
  makeListRoom(kivo, l.pCount, std::min(l.latestCount + 1, capacity));
  int n = -1;
  // With today's sizes a full list gives the place of the station heard
  // longest ago to the new one; the others keep their indices. (A list
  // over a capacity the operator lowered is cut as the old rule does.)
  if (modern(kivo) && l.latestCount == capacity - 1)
    n = heardLongestAgo(l.latestOrder, l.latest, std::min(l.latestCount, l.latestLast()),
                        [&](int i) { return i == l.hookedLatest; });
  if (n < 0) {
    l.latestCount = clampCount(l.latestCount, capacity - 1) + 1;
    if (l.latestCount >= capacity) {
      l.latestCount = capacity - 1;
      shiftLatest(kivo, 1, l.latestCount);
    }
    n = l.latestCount;
  }
  std::string text = "NEW";
  if (tag == "DX") text = "DXcluster user";
  else tag = "Add:";
  buildRecord(l.latest[n], paddedCall, kivo.core.dtgPadded, text, latestRecordWidth);
  // The new station starts with no header and no counts of its own.
  if (!kivo.settings.dxClusterMode) l.rawHeaders[n].assign(positionRecordWidth, ' ');
  if (n <= l.heardLastRow())
    for (int h = 0; h <= heardLastHour; ++h) l.heard[h][n] = 0;
  latestHeard(kivo, n);
  return n;
}

void DeleteLatestEntry(Kivo& kivo, int index) {
  StationLists& l = kivo.lists;
  // Index 0, the own beacon, is refused along with indices past the end.
  if (index < 1 || index > l.latestCount) return;
  --l.latestCount;
  if (l.latestBottom > l.latestCount) l.latestBottom = l.latestCount;
  const int last = l.latestCount + 1;
  // The count is already lowered, so last is the old final entry. Its heard counts are left as
  // they are; AddLatestStation zeroes them when it next fills the slot.
  shiftLatest(kivo, index, last);
  l.latest[last].assign(latestRecordWidth, ' ');
  // The slot past the end keeps the header it had, as a copy would leave it.
  if (!kivo.settings.dxClusterMode && last > index) l.rawHeaders[last] = l.rawHeaders[last - 1];
}

int LookupPosition(Kivo& kivo, std::string_view paddedCall) {
  const StationLists& l = kivo.lists;
  return l.pList.find(paddedCall, clampCount(l.pCount, l.pListLast()));
}

int AddPositionStation(Kivo& kivo, std::string_view paddedCall, std::string& tag) {
  StationLists& l = kivo.lists;
  const int capacity = positionCapacityNow(kivo);
  makeListRoom(kivo, std::min(l.pCount + 1, capacity), l.latestCount);
  tag = "Add:";
  int n = -1;
  // A full list with today's sizes: the station heard longest ago gives up
  // its place, unless the operator holds it (hooked, tracked, alarmed,
  // marked, on the weather line) or it is one of the own objects.
  if (modern(kivo) && l.pCount == capacity - 1) {
    n = heardLongestAgo(l.positionOrder, l.pList, std::min(l.pCount, l.pListLast()),
                        [&](int i) { return operatorHolds(kivo, i); });
    if (n >= 0 && l.hookedPosition == n) l.hookedPosition = 0;
  }
  if (n < 0) {
    l.pCount = clampCount(l.pCount, capacity - 1) + 1;
    if (l.pCount >= capacity) {
      l.pCount = capacity - 1;
      shiftPositions(l, 1, l.pCount);
    }
    n = l.pCount;
  }
  buildRecord(l.pList[n], paddedCall, kivo.core.dtgPadded, newStationText, positionRecordWidth);
  l.objectDue[n] = 0;
  l.objectDecay[n] = 8;
  positionHeard(kivo, n);
  return n;
}

void DeletePositionEntry(Kivo& kivo, int index) {
  StationLists& l = kivo.lists;
  if (index < 1 || index > l.pCount) return;
  --l.pCount;
  if (l.positionBottom > l.pCount) l.positionBottom = l.pCount;
  shiftPositions(l, index, l.pCount + 1);
  l.pList[l.pCount + 1].assign(positionRecordWidth, ' ');
  // After the shift hookedPosition may point at a different station, so the hook is dropped.
  Unhook(kivo);
}

NewObject AddObject(Kivo& kivo, const std::string& cursorPositionText, const std::string& prompt) {
  StationLists& l = kivo.lists;
  NewObject made;
  // With today's sizes the lists are full most of the time: the stations
  // heard longest ago make the room, as a newcomer's would.
  if (modern(kivo) && l.pCount >= positionCapacityNow(kivo) - 1) {
    const int i = heardLongestAgo(l.positionOrder, l.pList, std::min(l.pCount, l.pListLast()),
                                  [&](int j) { return operatorHolds(kivo, j); });
    if (i > 0) {
      const bool hooked = l.hooked;
      const bool alarm = kivo.core.alarmOn;
      DeletePositionEntry(kivo, i);
      // The deletion unhooks; the held indices and the marks past it move
      // down with their stations.
      l.hooked = hooked;
      setAlarmOn(kivo.core, alarm);
      std::move(l.markFlags.begin() + i + 1, l.markFlags.begin() + l.pCount + 2, l.markFlags.begin() + i);
      l.markFlags[static_cast<size_t>(l.pCount) + 1] = 0;
      for (int* held : {&l.hookedPosition, &l.trackedIndex, &kivo.core.alarmStation, &kivo.sensors.weatherDisplayIndex})
        if (*held > i) --*held;
    }
  }
  if (modern(kivo) && l.latestCount >= latestCapacityNow(kivo) - 1) {
    const int i = heardLongestAgo(l.latestOrder, l.latest, std::min(l.latestCount, l.latestLast()),
                                  [&](int j) { return j == l.hookedLatest; });
    if (i > 0) {
      DeleteLatestEntry(kivo, i);
      if (l.hookedLatest > i) --l.hookedLatest;
    }
  }
  if (l.pCount >= positionCapacityNow(kivo) - 1 || l.latestCount >= latestCapacityNow(kivo) - 1) {
    Screen& s = kivo.dev.screen;
    s.locate(23, 1);
    s.print("***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***", false);
    rowBox(kivo, 23, colours::lightRed);
    return made;
  }
  int p = l.pCount + 1, q = l.latestCount + 1;
  makeListRoom(kivo, p, q);
  openPrompt(kivo);
  std::string name = trim(inputLine(kivo, prompt, 9));
  closePrompt(kivo);
  if (name.empty()) return made;
  made.name = name;
  made.pIndex = p;
  made.latestIndex = q;
  l.pList[p] =
      padTo(padTo(name, 10) + kivo.core.dtgPadded + "+******" + cursorPositionText + "/object", positionRecordWidth);
  return made;
}

namespace {

// Entries 1..count in order of their receive times, ties kept in list
// order: from[i] is the entry that goes to i (0 and past count stay).
std::vector<uint32_t> byReceiveTime(const RecordTable& table, int count) {
  std::vector<uint32_t> from(table.size());
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint32_t>(i);
  auto stamp = [&](uint32_t i) { return fieldView(table[i], plist::received); };
  std::stable_sort(from.begin() + 1, from.begin() + 1 + count,
                   [&](uint32_t a, uint32_t b) { return stamp(a) < stamp(b); });
  return from;
}

template <typename Column>
void reorderColumn(Column& column, const std::vector<uint32_t>& from, int count) {
  const Column was = column;
  for (int i = 1; i <= count && static_cast<size_t>(i) < column.size(); ++i) column[i] = was[from[i]];
}

// The same order for thousands of entries: one sort, each column moved once.
void orderLongLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  const int lc = clampCount(l.latestCount, l.latestLast());
  const std::vector<uint32_t> lfrom = byReceiveTime(l.latest, lc);
  l.latest.reorder(lfrom);
  if (!kivo.settings.dxClusterMode) l.rawHeaders.reorder(lfrom);
  for (auto& column : l.heard) reorderColumn(column, lfrom, std::min(lc, l.heardLastRow()));
  std::vector<uint32_t> lto(lfrom.size());
  for (size_t i = 0; i < lfrom.size(); ++i) lto[lfrom[i]] = static_cast<uint32_t>(i);
  if (l.hookedLatest >= 0 && static_cast<size_t>(l.hookedLatest) < lto.size())
    l.hookedLatest = static_cast<int>(lto[static_cast<size_t>(l.hookedLatest)]);

  const int pc = clampCount(l.pCount, l.pListLast() - 1);
  const std::vector<uint32_t> pfrom = byReceiveTime(l.pList, pc);
  l.pList.reorder(pfrom);
  reorderColumn(l.markFlags, pfrom, pc);
  reorderColumn(l.objectDue, pfrom, pc);
  reorderColumn(l.objectDecay, pfrom, pc);
  std::vector<uint32_t> pto(pfrom.size());
  for (size_t i = 0; i < pfrom.size(); ++i) pto[pfrom[i]] = static_cast<uint32_t>(i);
  auto follow = [&](int& index) {
    if (index >= 0 && static_cast<size_t>(index) < pto.size())
      index = static_cast<int>(pto[static_cast<size_t>(index)]);
  };
  follow(l.trackedIndex);
  follow(kivo.core.alarmStation);
  follow(l.hookedPosition);
  follow(kivo.sensors.weatherDisplayIndex);
}

}  // namespace

void OrderLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  s.clear();
  s.print("Ordering LATEST list with latest last.");
  if (modern(kivo)) {
    s.print("Now ordering POSITS list with latest last.");
    orderLongLists(kivo);
    return;
  }
  int lc = clampCount(l.latestCount, l.latestLast());
  int hours = clampCount(l.hourColumn, heardLastHour);
  for (int i = 1; i <= lc; ++i)
    for (int j = i + 1; j <= lc; ++j)
      if (field(l.latest[j], latestRecord::received) < field(l.latest[i], latestRecord::received)) {
        std::swap(l.latest[i], l.latest[j]);
        if (!kivo.settings.dxClusterMode) std::swap(l.rawHeaders[i], l.rawHeaders[j]);
        if (j <= l.heardLastRow())
          for (int h = 0; h <= hours; ++h) std::swap(l.heard[h][i], l.heard[h][j]);
      }
  s.print("Now ordering POSITS list with latest last.");
  int pc = clampCount(l.pCount, l.pListLast() - 1);
  auto follow = [&](int& index, int i, int j) {
    if (index == i) index = j;
    else if (index == j) index = i;
  };
  for (int i = 1; i <= pc; ++i)
    for (int j = i + 1; j <= pc; ++j)
      if (field(l.pList[j], plist::received) < field(l.pList[i], plist::received)) {
        std::swap(l.pList[i], l.pList[j]);
        std::swap(l.markFlags[i], l.markFlags[j]);
        std::swap(l.objectDue[i], l.objectDue[j]);
        std::swap(l.objectDecay[i], l.objectDecay[j]);
        follow(l.trackedIndex, i, j);
        follow(kivo.core.alarmStation, i, j);
      }
}

void Unhook(Kivo& kivo) {
  kivo.lists.hooked = false;
  setAlarmOn(kivo.core, false);
}

char positionMarkLetter(Kivo& kivo, int index) {
  const StationLists& l = kivo.lists;
  char mark = ' ';
  if (index >= 0 && index <= l.pListLast() && l.markFlags[static_cast<size_t>(index)]) mark = '#';
  if (kivo.core.alarmStation == index) mark = 'A';
  if (l.trackedIndex == index) mark = 'T';
  return mark;
}

char positionHookedChange(Kivo& kivo, int index, char command) {
  StationLists& l = kivo.lists;
  if (index < 0 || index > l.pCount) return ' ';
  std::string& r = l.pList[index];
  bool objectSlot = index < l.pListLast();
  switch (command) {
    case 'Q':
      if (field(r, plist::type) == "+") setField(r, plist::type, "*");
      return ' ';
    case 'K':
      if (field(r, plist::type) == "+") {
        setField(r, plist::type, "_");
        if (objectSlot) {
          l.objectDecay[index] = 8;
          l.objectDue[index] = kivo.core.now;
        }
      }
      return ' ';
    case 'U':
      setField(r, plist::type, "+");
      if (kivo.settings.uplinksEnabled && objectSlot) {
        l.objectDecay[index] = 8;
        l.objectDue[index] = kivo.core.now;
      }
      return ' ';
    case 'T':
      l.trackedIndex = l.trackedIndex == index ? -1 : index;
      return l.trackedIndex == index ? 'T' : ' ';
    case 'A':
      if (kivo.core.alarmStation == index) {
        setAlarmStation(kivo.core, -1);
        setAlarmOn(kivo.core, false);
        return ' ';
      }
      setAlarmStation(kivo.core, index);
      return 'A';
    case '#':
      l.markFlags[index] = l.markFlags[index] ? 0 : -1;
      return l.markFlags[index] ? '#' : ' ';
    case 'D':
      if (index > 0) DeletePositionEntry(kivo, index);
      return ' ';
    default:
      return ' ';
  }
}

void stationLatLon(std::string_view record, double& lat, double& lon) {
  // PositionFromRecord's reading, without building its strings: walked
  // over every station when hooking and plotting.
  auto upperAt = [&](size_t column) {
    return static_cast<char>(
        std::toupper(static_cast<unsigned char>(record.size() >= column ? record[column - 1] : ' ')));
  };
  lat = 0;
  const double la = val(fieldView(record, plist::latDegrees)) + val(fieldView(record, plist::latMinutes)) / 60;
  if (upperAt(plist::latHemisphere.first) == 'N') lat = la;
  else if (upperAt(plist::latHemisphere.first) == 'S') lat = -la;
  lon = val(fieldView(record, plist::lonDegrees)) + val(fieldView(record, plist::lonMinutes)) / 60;
  if (upperAt(plist::lonHemisphere.first) == 'E') lon = -lon;
}

}  // namespace kivo
