#include "stations/lists.h"

#include <algorithm>
#include <utility>

#include "core/kivo.h"
#include "core/prompts.h"
#include "core/text.h"
#include "datafiles/logs.h"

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

int clampCount(int count, int last) { return std::clamp(count, 0, last); }

// Moves LATEST entry `from` into slot `to` with what travels with it.
void moveLatest(Kivo& kivo, int to, int from) {
  StationLists& l = kivo.lists;
  l.latest[to] = l.latest[from];
  if (!kivo.settings.dxClusterMode) l.rawHeaders[to] = l.rawHeaders[from];
  if (to <= heardLastStation && from <= heardLastStation)
    for (int h = 1; h <= std::min(l.hourColumn, heardLastHour); ++h) l.heard[h][to] = l.heard[h][from];
}

void movePosition(StationLists& l, int to, int from) {
  l.pList[to] = l.pList[from];
  if (to < pListLastIndex && from < pListLastIndex) {
    l.objectDue[to] = l.objectDue[from];
    l.objectDecay[to] = l.objectDecay[from];
  }
}

}  // namespace

std::string& ownStationRecord(Kivo& kivo) { return kivo.lists.pList[0]; }
std::string& ownBeaconRecord(Kivo& kivo) { return kivo.lists.latest[0]; }

void initStationLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  l.hourColumn = 0;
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
  for (int i = 1; i <= heardLastStation; ++i) l.heard[h][i] = 0;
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
  int count = clampCount(l.latestCount, latestLastIndex);
  for (int i = 0; i <= count; ++i)
    if (sameKey(l.latest[i], paddedCall)) return i;
  return -1;
}

int AddLatestStation(Kivo& kivo, std::string_view paddedCall, std::string& tag) {
  StationLists& l = kivo.lists;
  l.latestCount = clampCount(l.latestCount, latestCapacity - 1) + 1;
  if (l.latestCount >= latestCapacity) {
    l.latestCount = latestCapacity - 1;
    for (int i = 1; i < l.latestCount; ++i) moveLatest(kivo, i, i + 1);
  }
  int n = l.latestCount;
  std::string text = "NEW";
  if (tag == "DX") text = "DXcluster user";
  else tag = "Add:";
  l.latest[n] = padTo(padTo(paddedCall, 10) + kivo.core.dtgPadded + text, latestRecordWidth);
  // The new station starts with no header and no counts of its own.
  if (!kivo.settings.dxClusterMode) l.rawHeaders[n].assign(positionRecordWidth, ' ');
  if (n <= heardLastStation)
    for (int h = 0; h <= heardLastHour; ++h) l.heard[h][n] = 0;
  return n;
}

void DeleteLatestEntry(Kivo& kivo, int index) {
  StationLists& l = kivo.lists;
  if (index < 1 || index > l.latestCount) return;
  --l.latestCount;
  if (l.latestBottom > l.latestCount) l.latestBottom = l.latestCount;
  for (int i = index; i <= l.latestCount; ++i) moveLatest(kivo, i, i + 1);
  l.latest[l.latestCount + 1].assign(latestRecordWidth, ' ');
}

int LookupPosition(Kivo& kivo, std::string_view paddedCall) {
  const StationLists& l = kivo.lists;
  int count = clampCount(l.pCount, pListLastIndex);
  for (int i = 0; i <= count; ++i)
    if (sameKey(l.pList[i], paddedCall)) return i;
  return -1;
}

int AddPositionStation(Kivo& kivo, std::string_view paddedCall, std::string& tag) {
  StationLists& l = kivo.lists;
  l.pCount = clampCount(l.pCount, pListCapacity - 1) + 1;
  tag = "Add:";
  if (l.pCount >= pListCapacity) {
    l.pCount = pListCapacity - 1;
    for (int i = 1; i < l.pCount; ++i) movePosition(l, i, i + 1);
  }
  int n = l.pCount;
  l.pList[n] = padTo(padTo(paddedCall, 10) + kivo.core.dtgPadded + newStationText, positionRecordWidth);
  l.objectDue[n] = 0;
  l.objectDecay[n] = 8;
  return n;
}

void DeletePositionEntry(Kivo& kivo, int index) {
  StationLists& l = kivo.lists;
  if (index < 1 || index > l.pCount) return;
  --l.pCount;
  if (l.positionBottom > l.pCount) l.positionBottom = l.pCount;
  for (int i = index; i <= l.pCount; ++i) movePosition(l, i, i + 1);
  l.pList[l.pCount + 1].assign(positionRecordWidth, ' ');
  Unhook(kivo);
}

int AdvanceAllList(Kivo& kivo) {
  StationLists& l = kivo.lists;
  l.allCount = clampCount(l.allCount, allCapacity - 1) + 1;
  if (l.allCount < allCapacity) return l.allCount;
  const std::string& logged = kivo.datafiles.lastLoggedEntry;
  if (logged.empty() || l.all[1] == logged) WriteBeaconLog(kivo);
  l.allCount = allCapacity - 1;
  for (int i = 1; i < l.allCount; ++i) l.all[i] = l.all[i + 1];
  l.all[l.allCount].assign(latestRecordWidth, ' ');
  return l.allCount;
}

NewObject AddObject(Kivo& kivo, const std::string& cursorPositionText, const std::string& prompt) {
  StationLists& l = kivo.lists;
  NewObject made;
  if (l.pCount >= pListCapacity - 1 || l.latestCount >= latestCapacity - 1) {
    Screen& s = kivo.dev.screen;
    s.locate(23, 1);
    s.print("***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***", false);
    rowBox(kivo, 23, 12);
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
  l.pList[p] = padTo(padTo(name, 10) + kivo.core.dtgPadded + "+******" + cursorPositionText + "/object",
                     positionRecordWidth);
  return made;
}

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
  kivo.core.alarmOn = 0;
}

char PositionMarkLetter(Kivo& kivo, int index) {
  const StationLists& l = kivo.lists;
  char mark = ' ';
  if (index >= 0 && index <= pListLastIndex && l.markFlags[index]) mark = '#';
  if (kivo.core.alarmStation == index) mark = 'A';
  if (l.trackedIndex == index) mark = 'T';
  return mark;
}

char PositionHookedChange(Kivo& kivo, int index, char command) {
  StationLists& l = kivo.lists;
  if (index < 0 || index > l.pCount) return ' ';
  std::string& r = l.pList[index];
  bool objectSlot = index < pListLastIndex;
  switch (command) {
    case 'Q':
      if (mid(r, 18, 1) == "+") setMid(r, 18, "*");
      return ' ';
    case 'K':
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

}  // namespace kivo
