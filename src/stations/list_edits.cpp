/*
 * Holds the list changes that need more than a plain assignment: making room, counting, sorting,
 * emptying and restarting. Entries count from 1, as slot 0 is kept for the own station or, in the
 * heard counts, the hour.
 */
#include "stations/list_edits.h"

#include <algorithm>
#include <functional>

#include "base/core_fields.h"
#include "base/kivo.h"
#include "stations/lists.h"

namespace kivo {

int takeNextAllEntry(StationLists& l) {
  // The result runs from 1 to allCapacity; reaching allCapacity tells the caller to call
  // dropOldestAllEntry and use its index instead.
  l.allCount = std::clamp(l.allCount, 0, allCapacity - 1) + 1;
  return l.allCount;
}

int dropOldestAllEntry(StationLists& l) {
  l.allCount = allCapacity - 1;
  l.all.rotateDown(1, l.allCount);
  l.all[static_cast<size_t>(l.allCount)].assign(latestRecordWidth, ' ');
  return l.allCount;
}

void countHeardPacket(StationLists& l, int i) {
  if (i > 0 && i <= l.heardLastRow()) {
    int h = std::clamp(l.hourColumn, 0, heardLastHour);
    // The sum is made as an int and limited before the cast, so the 16-bit count cannot wrap.
    l.heard[h][i] = static_cast<int16_t>(std::min(l.heard[h][i] + 1, heardCountLimit));
  }
}

void sortRawHeadersDown(StationLists& l, int count) {
  std::sort(l.rawHeaders.begin() + 1, l.rawHeaders.begin() + 1 + count, std::greater<>());
}

void setLatestBeacon(StationLists& l, int i, std::string_view call, std::string_view stamp, std::string_view text) {
  // The stamp and text must not be views into this entry, which is overwritten before they are
  // read.
  std::string& entry = l.latest[static_cast<size_t>(i)];
  entry.assign(call);
  entry += stamp;
  entry += text;
  entry.resize(latestRecordWidth, ' ');
}

void ZeroLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  const int latestCount = std::clamp(l.latestCount, 0, l.heardLastRow());
  const int hourColumn = std::clamp(l.hourColumn, 0, heardLastHour);
  for (int i = 1; i <= latestCount; ++i) {
    l.latest[i].assign(latestRecordWidth, ' ');
    for (int h = 1; h <= hourColumn; ++h) l.heard[h][i] = 0;
  }
  l.latestCount = 0;
  const int pCount = std::clamp(l.pCount, 0, l.pListLast());
  for (int i = 1; i <= pCount; ++i) {
    l.pList[i].assign(positionRecordWidth, ' ');
    l.markFlags[i] = 0;
  }
  l.pCount = 0;
  setAlarmStation(kivo.core, -1);
  l.trackedIndex = -1;
  l.allCount = 0;
  l.hourColumn = 0;
  // This must follow the zeroed counts, since it queues every entry they still cover.
  restartHeardOrder(kivo);
}

void restartTrackMemory(Kivo& kivo) {
  StationLists& l = kivo.lists;
  int pCount = std::clamp(l.pCount, 0, std::min(l.pListLast(), historyLastIndex));
  if (kivo.settings.modernFormats && pCount > historyWriteCount / 2) pCount = 0;
  const StationLists& held = l;
  for (int i = 1; i <= pCount; ++i) l.history[i] = held.pList[i];
  l.historyCount = pCount;
}

}  // namespace kivo
