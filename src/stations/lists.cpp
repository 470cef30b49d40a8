/*
 * Keeps the P-list, LATEST and ALL tables of fixed-width text records, with the numeric arrays
 * that share their indices. Adds do not check for duplicates, so a caller looks a call up first
 * and adds it on -1. Entry 0 of the P-list and LATEST can be found by a lookup but is not shifted,
 * sorted or deleted here. A full list drops entry 1 and moves the rest down, so an index kept
 * across an add, a delete or a sort may name another station. The hooked-command and map functions
 * work on the same P-list indices.
 */
#include "stations/lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "datafiles/logs.h"
#include "map/plotting.h"
#include "reception/position_decoding.h"

namespace kivo {

namespace {

// Columns 1-9 of a record against the call's first 9 characters, both
// read as blank-padded to 9.
bool sameKey(std::string_view record, std::string_view call) {
  for (size_t i = 0; i < 9; ++i) {
    char a = i < record.size() ? record[i] : ' ';
    char b = i < call.size() ? call[i] : ' ';
    if (a != b) return false;
  }
  return true;
}

// The first entry 0..count whose key is the call's (sameKey), -1 when none.
// The call is padded to its 9-character key once; a record of full width
// then compares as one 8-byte word and its ninth byte.
template <typename Records>
int findKey(const Records& records, int count, std::string_view call) {
  char key[9];
  // Only 9 characters count: two calls that first differ in column 10 are the same key.
  if (call.size() >= 9) std::memcpy(key, call.data(), 9);
  else
    for (size_t i = 0; i < 9; ++i) key[i] = i < call.size() ? call[i] : ' ';
  uint64_t head;
  // Key and record are loaded into words the same way, so the machine's byte order does not affect
  // the comparison.
  std::memcpy(&head, key, 8);
  for (int i = 0; i <= count; ++i) {
    const std::string& r = records[static_cast<size_t>(i)];
    // Shorter records cannot be read as 9 raw bytes; sameKey supplies the missing blanks.
    if (r.size() >= 9) {
      uint64_t word;
      std::memcpy(&word, r.data(), 8);
      if (word == head && r[8] == key[8]) return i;
    } else if (sameKey(r, call)) {
      return i;
    }
  }
  return -1;
}

// A new entry: the call in 10 columns, the time stamp, a text, all cut or
// blank-padded to the record width, written over blanks in the slot's own
// storage.
void buildRecord(std::string& record, std::string_view call, std::string_view stamp, std::string_view text,
                 int width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  // The record is blanked before the pieces are copied in, so none of the views passed may point
  // into it.
  record.assign(w, ' ');
  auto put = [&](size_t at, std::string_view piece) {
    if (at < w) piece.copy(record.data() + at, w - at);
  };
  put(0, call.substr(0, std::min<size_t>(call.size(), 10)));
  put(10, stamp);
  // The text follows the stamp directly: a 7-character stamp fills columns 11-17 and puts the text
  // at column 18, where the other functions look for the mark.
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
  // In DX-cluster mode this table holds the mail directory, whose rows do not belong to LATEST
  // stations and so must stay put.
  if (!kivo.settings.dxClusterMode) l.rawHeaders.rotateDown(first, last);
  const int hours = std::min(l.hourColumn, heardLastHour);
  for (int h = 1; h <= hours; ++h) shiftDown(l.heard[h].data(), first, last, heardLastStation);
}

// Moves P-list entries first+1..last down one slot each, with their object
// times; the entry that was in `first` ends up in `last` for the caller to
// overwrite or blank.
void shiftPositions(StationLists& l, int first, int last) {
  l.pList.rotateDown(first, last);
  // The two object columns are one entry shorter than the P-list, so they end at pListLastIndex -
  // 1.
  shiftDown(l.objectDue.data(), first, last, pListLastIndex - 1);
  shiftDown(l.objectDecay.data(), first, last, pListLastIndex - 1);
}

}  // namespace

std::string& ownStationRecord(Kivo& kivo) { return kivo.lists.pList[0]; }
std::string& ownBeaconRecord(Kivo& kivo) { return kivo.lists.latest[0]; }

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

// Opens the next hour column without checking the clock, so hourTickDue has to be asked first. Row
// 0 gets the new hour, which makes hourTickDue false until the hour changes again.
void HourTick(Kivo& kivo) {
  StationLists& l = kivo.lists;
  int h = clampCount(l.hourColumn + 1, heardLastHour - 1);
  l.heard[h][0] = static_cast<int16_t>(val(mid(kivo.core.dtg, 3, 2)));
  // A new hour starts with no counts (the column may hold an old hour).
  for (int i = 1; i <= heardLastStation; ++i) l.heard[h][i] = 0;
  // At h = 24 columns 2..25 move to 1..24, row 0 included so that the hour labels stay with their
  // counts. The old column 1 is lost, the hour just opened lands in column 23, and hourColumn
  // stays at 23 on later ticks.
  if (h > 23) {
    int rows = clampCount(l.latestCount, heardLastStation);
    for (int i = 0; i <= rows; ++i)
      for (int c = 1; c <= h; ++c) l.heard[c][i] = l.heard[c + 1][i];
    --h;
  }
  l.hourColumn = h;
}

int LookupLatest(Kivo& kivo, std::string_view paddedCall) {
  const StationLists& l = kivo.lists;
  return findKey(l.latest, clampCount(l.latestCount, latestLastIndex), paddedCall);
}

int AddLatestStation(Kivo& kivo, std::string_view paddedCall, std::string& tag) {
  StationLists& l = kivo.lists;
  l.latestCount = clampCount(l.latestCount, latestCapacity - 1) + 1;
  // With 59 stations the count becomes 60 and is set back to 59; entries 2..59 move to 1..58 and
  // the new station takes 59.
  if (l.latestCount >= latestCapacity) {
    l.latestCount = latestCapacity - 1;
    shiftLatest(kivo, 1, l.latestCount);
  }
  int n = l.latestCount;
  std::string text = "NEW";
  if (tag == "DX") text = "DXcluster user";
  else tag = "Add:";
  buildRecord(l.latest[n], paddedCall, kivo.core.dtgPadded, text, latestRecordWidth);
  // The new station starts with no header and no counts of its own.
  if (!kivo.settings.dxClusterMode) l.rawHeaders[n].assign(positionRecordWidth, ' ');
  if (n <= heardLastStation)
    for (int h = 0; h <= heardLastHour; ++h) l.heard[h][n] = 0;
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
  return findKey(l.pList, clampCount(l.pCount, pListLastIndex), paddedCall);
}

int AddPositionStation(Kivo& kivo, std::string_view paddedCall, std::string& tag) {
  StationLists& l = kivo.lists;
  l.pCount = clampCount(l.pCount, pListCapacity - 1) + 1;
  tag = "Add:";
  if (l.pCount >= pListCapacity) {
    l.pCount = pListCapacity - 1;
    shiftPositions(l, 1, l.pCount);
  }
  int n = l.pCount;
  buildRecord(l.pList[n], paddedCall, kivo.core.dtgPadded, newStationText, positionRecordWidth);
  // The slot can still hold the times of an earlier entry, because shiftDown leaves the last value
  // in place.
  l.objectDue[n] = 0;
  l.objectDecay[n] = 8;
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

int AdvanceAllList(Kivo& kivo) {
  StationLists& l = kivo.lists;
  l.allCount = clampCount(l.allCount, allCapacity - 1) + 1;
  if (l.allCount < allCapacity) return l.allCount;
  const std::string& logged = kivo.datafiles.lastLoggedEntry;
  // This must come before the rotation, which discards entry 1. The log is asked for when nothing
  // has been logged yet or when the entry about to go is the last one logged.
  if (logged.empty() || l.all[1] == logged) WriteBeaconLog(kivo);
  l.allCount = allCapacity - 1;
  l.all.rotateDown(1, l.allCount);
  l.all[l.allCount].assign(latestRecordWidth, ' ');
  return l.allCount;
}

NewObject AddObject(Kivo& kivo, const std::string& cursorPositionText, const std::string& prompt) {
  StationLists& l = kivo.lists;
  NewObject made;
  // Unlike the add functions, this one drops no old entry to make room: it refuses at 79 P-list or
  // 59 LATEST entries.
  if (l.pCount >= pListCapacity - 1 || l.latestCount >= latestCapacity - 1) {
    Screen& s = kivo.dev.screen;
    s.locate(23, 1);
    s.print("***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***", false);
    rowBox(kivo, 23, colours::lightRed);
    return made;
  }
  int p = l.pCount + 1, q = l.latestCount + 1;
  openPrompt(kivo);
  std::string name = trim(inputLine(kivo, prompt, 9));
  closePrompt(kivo);
  if (name.empty()) return made;
  made.name = name;
  made.pIndex = p;
  made.latestIndex = q;
  // Neither count is raised here, so the record lies just past the end of the P-list until pCount
  // grows.
  l.pList[p] = padTo(padTo(name, 10) + kivo.core.dtgPadded + "+******" + cursorPositionText + "/object",
                     positionRecordWidth);
  return made;
}

// Exchange sort on the DDHHMM text, compared as characters: "141530" comes before "141602". Each
// swap must also carry everything kept under the two indices.
void OrderLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  Screen& s = kivo.dev.screen;
  s.clear();
  s.print("Ordering LATEST list with latest last.");
  int lc = clampCount(l.latestCount, latestLastIndex);
  int hours = clampCount(l.hourColumn, heardLastHour);
  for (int i = 1; i <= lc; ++i)
    for (int j = i + 1; j <= lc; ++j)
      if (mid(l.latest[j], 11, 6) < mid(l.latest[i], 11, 6)) {
        std::swap(l.latest[i], l.latest[j]);
        if (!kivo.settings.dxClusterMode) std::swap(l.rawHeaders[i], l.rawHeaders[j]);
        if (j <= heardLastStation)
          for (int h = 0; h <= hours; ++h) std::swap(l.heard[h][i], l.heard[h][j]);
      }
  s.print("Now ordering POSITS list with latest last.");
  int pc = clampCount(l.pCount, pListLastIndex - 1);
  // Tracking and alarm are stored as indices, so they are exchanged along with the records to stay
  // on the same station.
  auto follow = [&](int& index, int i, int j) {
    if (index == i) index = j;
    else if (index == j) index = i;
  };
  for (int i = 1; i <= pc; ++i)
    for (int j = i + 1; j <= pc; ++j)
      if (mid(l.pList[j], 11, 6) < mid(l.pList[i], 11, 6)) {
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
  // Only the sounding ends; alarmStation keeps its choice.
  kivo.core.alarmOn = 0;
}

char positionMarkLetter(Kivo& kivo, int index) {
  const StationLists& l = kivo.lists;
  char mark = ' ';
  // Later tests overwrite earlier ones: "T" wins over "A", and "A" over "#".
  if (index >= 0 && index <= pListLastIndex && l.markFlags[index]) mark = '#';
  if (kivo.core.alarmStation == index) mark = 'A';
  if (l.trackedIndex == index) mark = 'T';
  return mark;
}

char positionHookedChange(Kivo& kivo, int index, char command) {
  StationLists& l = kivo.lists;
  if (index < 0 || index > l.pCount) return ' ';
  std::string& r = l.pList[index];
  // Index 81 exists in the P-list but not in objectDue and objectDecay, which end at 80.
  bool objectSlot = index < pListLastIndex;
  switch (command) {
    case 'Q':
      if (mid(r, 18, 1) == "+") setMid(r, 18, "*");
      return ' ';
    case 'K':
      // Only a record marked "+" can become "_"; its due time is then set to now and its decay
      // step back to 8.
      if (mid(r, 18, 1) == "+") {
        setMid(r, 18, "_");
        if (objectSlot) {
          l.objectDecay[index] = 8;
          l.objectDue[index] = kivo.core.now;
        }
      }
      return ' ';
    case 'U':
      setMid(r, 18, "+");
      if (kivo.settings.uplinksEnabled && objectSlot) {
        l.objectDecay[index] = 8;
        l.objectDue[index] = kivo.core.now;
      }
      return ' ';
    case 'T':
      // A second T on the same station turns tracking off, and T on another station moves it
      // there. A works the same way for the alarm.
      l.trackedIndex = l.trackedIndex == index ? -1 : index;
      return l.trackedIndex == index ? 'T' : ' ';
    case 'A':
      if (kivo.core.alarmStation == index) {
        kivo.core.alarmStation = -1;
        kivo.core.alarmOn = 0;
        return ' ';
      }
      kivo.core.alarmStation = index;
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

void stationLatLon(const std::string& record, double& lat, double& lon) {
  std::string name;
  // The outputs start at 0, 0, the value that selectOnMap and HookAtCursor take to mean no
  // position.
  lat = 0;
  lon = 0;
  PositionFromRecord(record, name, lat, lon);
}

// The index is not checked, so it must lie within the P-list table. For a station without a
// position the map cursor stays where it was.
void selectOnMap(Kivo& kivo, int index, bool hooked) {
  StationLists& l = kivo.lists;
  l.hookedPosition = index;
  l.hooked = hooked;
  double lat, lon;
  stationLatLon(l.pList[static_cast<size_t>(index)], lat, lon);
  if (lat != 0 || lon != 0) {
    kivo.map.cursorLat = lat;
    kivo.map.cursorLon = lon;
  }
  // Column 44 is the symbol, right after the 18-character position in columns 26-43.
  int colour = hooked ? 14 : (mid(l.pList[static_cast<size_t>(index)], 44, 1) == "_" ? 9 : 10);
  // The marker also draws the station's panel on rows 22-25.
  DrawHookMarker(kivo, colour);
}

void HookAtCursor(Kivo& kivo) {
  StationLists& l = kivo.lists;
  MapView& m = kivo.map;
  // The reach grows with the map range: at range 100 a station matches within 0.08 in latitude and
  // in longitude. The first match in list order wins, even if a later one is nearer, and the own
  // station is tried first.
  double reach = 0.0008 * m.range;
  int count = std::min(l.pCount, pListLastIndex);
  for (int i = 0; i <= count; ++i) {
    double lat, lon;
    stationLatLon(l.pList[static_cast<size_t>(i)], lat, lon);
    if (lat == 0 && lon == 0) continue;
    if (std::fabs(lat - m.cursorLat) <= reach && std::fabs(lon - m.cursorLon) <= reach) {
      selectOnMap(kivo, i, true);
      return;
    }
  }
  kivo.dev.screen.locate(22, 1);
  kivo.dev.screen.print(padTo("Nothing found...", 16), false);
}

}  // namespace kivo
