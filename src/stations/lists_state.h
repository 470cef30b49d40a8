#pragma once
// The station lists: tables of fixed-width text records with their counts,
// the parallel numeric columns, and the operator's selection.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/record_table.h"

namespace kivo {

constexpr int positionRecordWidth = 80;
constexpr int latestRecordWidth = 120;
// The sizes with the modern formats switch off. With it on, the LATEST
// list, the P-list and the heard counts hold the operator's list capacity
// and grow to it as stations come (the members below give the sizes now).
constexpr int pListLastIndex = 81;     // P-list indices 0-81
constexpr int latestLastIndex = 61;    // LATEST and raw-header indices 0-61
constexpr int allLastIndex = 47;       // ALL indices 0-47
constexpr int historyLastIndex = 199;  // track history indices 0-199
constexpr int heardLastHour = 25;      // heard-count hour columns 0-25
constexpr int heardLastStation = 60;   // heard-count station rows 0-60
// The add operations drop the oldest entry when a count would reach these,
// so the P count stays at most 79 and the LATEST count at most 59.
constexpr int pListCapacity = 80;
constexpr int latestCapacity = 60;
constexpr int allCapacity = 47;         // ALL count stays at most 46
constexpr int historyWriteCount = 198;  // the history is written out at this count
constexpr int heardCountLimit = 99;
constexpr const char* newStationText = "@******/0000.00N/00000.00W/000/000";

struct StationLists {
  StationLists() {
    for (auto& r : history) r.assign(positionRecordWidth, ' ');
    for (auto& c : heard) c.assign(heardLastStation + 1, 0);
  }

  // The last index of each table as it stands (at least the sizes above).
  int pListLast() const { return static_cast<int>(pList.size()) - 1; }
  int latestLast() const { return static_cast<int>(latest.size()) - 1; }
  int heardLastRow() const { return static_cast<int>(heard[0].size()) - 1; }

  // P-list (screen "POSITS"): entry 0 is the own station, 1..pCount others.
  RecordTable pList{pListLastIndex + 1, positionRecordWidth, true};
  int pCount = 0;
  // LATEST list (screen "LSL"): entry 0 is the own beacon, 1..latestCount.
  RecordTable latest{latestLastIndex + 1, latestRecordWidth, true};
  int latestCount = 0;
  // Last header heard from each LATEST station (same index); the DX mail
  // directory while DX-cluster mode is on.
  RecordTable rawHeaders{latestLastIndex + 1, positionRecordWidth, false};
  // ALL list: new beacons, messages and spots in order of receipt, 1..allCount.
  RecordTable all{allLastIndex + 1, latestRecordWidth, false};
  int allCount = 0;
  // Packets per station per hour: heard[hour column][LATEST index]; station
  // row 0 holds each column's clock hour.
  std::array<std::vector<int16_t>, heardLastHour + 1> heard;
  int hourColumn = 0;
  // Copies of moved P-list records, 1..historyCount, written out by the
  // track-history writer.
  std::array<std::string, historyLastIndex + 1> history;
  int historyCount = 0;
  // Per P-list index: marked for special display (-1), own-object due time
  // and decay step. Mark flags stay with the index, not with the station.
  std::vector<int> markFlags = std::vector<int>(pListLastIndex + 1, 0);
  std::vector<double> objectDue = std::vector<double>(pListLastIndex, 0.0);
  std::vector<double> objectDecay = std::vector<double>(pListLastIndex, 8.0);

  // With the modern formats switch on, the order stations were last heard
  // in, oldest first: (table slot, hearing number) pairs, the pair whose
  // number is the slot's latest counting. A full list drops the oldest.
  struct HeardOrder {
    std::deque<std::pair<uint32_t, uint64_t>> queue;
    std::vector<uint64_t> lastHeard;  // per table slot; 0 never heard
    uint64_t clock = 0;
  };
  HeardOrder latestOrder, positionOrder;

  // Selection.
  bool hooked = false;
  int hookedPosition = 0;  // P-list index of the hooked or cursor-picked station
  int hookedLatest = 0;    // LATEST index picked on the LATEST screen
  int trackedIndex = -1;   // P-list index the map follows, -1 none
  // First and last entry shown on the LATEST and P-list screens.
  int latestTop = 1, latestBottom = 0;
  int positionTop = 1, positionBottom = 0;
};

}  // namespace kivo
