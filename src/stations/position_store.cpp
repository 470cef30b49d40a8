#include "stations/position_store.h"

#include <algorithm>
#include <cmath>

#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "base/core_fields.h"

namespace kivo {

double PositionMoved(Kivo& kivo, int index, const std::string& record) {
  double threshold = kivo.settings.filterOff ? 0.005 : 0.04;
  double result = threshold;
  std::string_view symbol = fieldView(record, plist::symbol);
  if (kivo.settings.filterOff && (symbol == "_" || symbol == "\\")) result = 2;
  int p = index;
  const std::string& old = (p >= 0 && p <= kivo.lists.pListLast()) ? kivo.lists.pList[p] : record;
  if (std::fabs(val(fieldView(record, plist::latNumber)) - val(fieldView(old, plist::latNumber))) > threshold)
    result = 2;
  if (std::fabs(val(fieldView(record, plist::lonNumber)) - val(fieldView(old, plist::lonNumber))) > threshold)
    result = 2;
  if (p == kivo.core.alarmStation && result == 2) setAlarmOn(kivo.core, true);
  return result;
}

StoredPosition storePosition(Kivo& kivo, int index, const std::string& newRecord) {
  StationLists& l = kivo.lists;
  StoredPosition stored;
  int p = index;
  if (p < 0 || p > l.pListLast()) return stored;
  stored.index = p;
  // The filter reads columns 26-44 only, which cutting or padding to 80
  // does not change; the entry then takes the record in its own storage.
  stored.moved = PositionMoved(kivo, p, newRecord);
  std::string& record = l.pList[p];
  record.assign(newRecord, 0, positionRecordWidth);
  record.resize(positionRecordWidth, ' ');
  stored.trackPoint = stored.moved > 1;
  stored.trackMemoryFull = stored.trackPoint && l.historyCount >= historyWriteCount;
  stored.writeStreets = kivo.settings.streetsOutput;
  return stored;
}

void keepTrackPoint(Kivo& kivo, int index) {
  StationLists& l = kivo.lists;
  if (index < 0 || index > l.pListLast()) return;
  // The writer restarts the memory; should it not, the list still ends
  // at its last index.
  l.historyCount = std::clamp(l.historyCount, 0, historyLastIndex - 1) + 1;
  l.history[l.historyCount] = l.pList[index];
}

}  // namespace kivo
