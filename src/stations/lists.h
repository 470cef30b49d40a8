#pragma once
// The station lists: P-list, LATEST, raw headers, ALL, heard counts, track
// memory, and the operations that find, add, delete, shift and order them.
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;

// P-list record 0: the own station record (80 characters).
const std::string& ownStationRecord(const Kivo& kivo);
// LATEST record 0: the own beacon record (120 characters).
const std::string& ownBeaconRecord(const Kivo& kivo);

// Start-up state of the lists that depends on the clock: the first heard
// column is labelled with the current hour.
void initStationLists(Kivo& kivo);
// True when the hour differs from the one of the current heard-count column.
bool hourTickDue(Kivo& kivo);
// Advances the heard counts to the new hour.
void HourTick(Kivo& kivo);

// How many entries the LATEST list and the P-list take before the add
// operations drop one: the operator's list capacity with the modern
// formats switch on, 60 and 80 with it off.
int latestCapacityNow(const Kivo& kivo);
int positionCapacityNow(const Kivo& kivo);
// Grows the tables (and the columns beside them) so that P-list index
// positions+1 and LATEST index latests+1 exist, up to the capacities.
void makeListRoom(Kivo& kivo, int positions, int latests);
// A packet heard from the LATEST or P-list entry at `index`: with the
// modern formats switch on it becomes the last a full list would drop.
void latestHeard(Kivo& kivo, int index);
void positionHeard(Kivo& kivo, int index);
// Forgets the hearing order and starts it again from the list order (after
// a backup is loaded, the lists cleared or reordered wholesale).
void restartHeardOrder(Kivo& kivo);

// First LATEST index 0..count whose columns 1-9 equal the call's first 9
// characters, or -1.
int LookupLatest(Kivo& kivo, std::string_view paddedCall);
// Adds a station to the LATEST list and returns its index. A full list
// drops entry 1 (moving the rest down); with the modern formats switch on
// the new station takes the place of the one heard longest ago instead. The tag becomes "Add:"; a tag "DX" makes the
// text "DXcluster user" and stays as it is.
int AddLatestStation(Kivo& kivo, std::string_view paddedCall, std::string& tag);
void DeleteLatestEntry(Kivo& kivo, int index);

// First P-list index 0..count with equal columns 1-9, or -1.
int LookupPosition(Kivo& kivo, std::string_view paddedCall);
// Adds a station with the default record and returns its index; a full
// list makes room as AddLatestStation does, though with the modern formats
// switch on the stations the operator holds and the own objects stay.
// The tag becomes "Add:".
int AddPositionStation(Kivo& kivo, std::string_view paddedCall, std::string& tag);
// Removes the P-list entry at `index` and unhooks.
void DeletePositionEntry(Kivo& kivo, int index);

// The operator's AddOBJ: reserves the next P-list and LATEST indices and
// writes the object record at the P index. name is empty (and pIndex 0)
// when the lists are too full or the operator cancelled.
struct NewObject {
  std::string name;
  int pIndex = 0;
  int latestIndex = 0;
};
NewObject AddObject(Kivo& kivo, const std::string& cursorPositionText,
                    const std::string& prompt = "Enter callsign or object name to add");

// Sorts LATEST and P-list entries 1..count by receive time (columns 11-16).
void OrderLists(Kivo& kivo);

// Drops the hook (the alarm sounding stops with it).
void Unhook(Kivo& kivo);
// The position of a P-list record; 0, 0 when it has none.
void stationLatLon(std::string_view record, double& lat, double& lon);

// The list changes of the P-list screen's hooked commands Q, K, U, T, A,
// "#" and D for the station at `index`; returns the mark letter to show in
// column 10 (" ", "#", "A" or "T"). Other letters change nothing.
char positionHookedChange(Kivo& kivo, int index, char command);
// The mark letter of a P-list row: "#" marked, "A" alarm, "T" tracked.
char positionMarkLetter(Kivo& kivo, int index);

}  // namespace kivo
