#include "stations/list_edits.h"

#include <algorithm>

#include "base/core_fields.h"
#include "base/kivo.h"
#include "stations/lists.h"

namespace kivo {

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
