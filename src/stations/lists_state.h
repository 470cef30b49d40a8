#pragma once
// The station lists: fixed-size tables of fixed-width text records with
// their counts, the parallel numeric arrays, and the operator's selection.
#include <array>
#include <cstdint>
#include <string>

#include "base/record_table.h"

namespace kivo {

constexpr int positionRecordWidth = 80;
constexpr int latestRecordWidth = 120;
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
    for (auto& r : pList) r.assign(positionRecordWidth, ' ');
    for (auto& r : latest) r.assign(latestRecordWidth, ' ');
    for (auto& r : rawHeaders) r.assign(positionRecordWidth, ' ');
    for (auto& r : all) r.assign(latestRecordWidth, ' ');
    for (auto& r : history) r.assign(positionRecordWidth, ' ');
    objectDecay.fill(8);
  }

  // P-list (screen "POSITS"): entry 0 is the own station, 1..pCount others.
  RecordTable<pListLastIndex + 1> pList;
  int pCount = 0;
  // LATEST list (screen "LSL"): entry 0 is the own beacon, 1..latestCount.
  RecordTable<latestLastIndex + 1> latest;
  int latestCount = 0;
  // Last header heard from each LATEST station (same index); the DX mail
  // directory while DX-cluster mode is on.
  RecordTable<latestLastIndex + 1> rawHeaders;
  // ALL list: new beacons, messages and spots in order of receipt, 1..allCount.
  RecordTable<allLastIndex + 1> all;
  int allCount = 0;
  // Packets per station per hour: heard[hour column][LATEST index]; station
  // row 0 holds each column's clock hour.
  std::array<std::array<int16_t, heardLastStation + 1>, heardLastHour + 1> heard{};
  int hourColumn = 0;
  // Copies of moved P-list records, 1..historyCount, written out by the
  // track-history writer.
  std::array<std::string, historyLastIndex + 1> history;
  int historyCount = 0;
  // Per P-list index: marked for special display (-1), own-object due time
  // and decay step. Mark flags stay with the index, not with the station.
  std::array<int, pListLastIndex + 1> markFlags{};
  std::array<double, pListLastIndex> objectDue{};
  std::array<double, pListLastIndex> objectDecay{};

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
