#pragma once
// The changes other folders ask of the lists: the hooked station, the one
// the map follows, the part a list screen shows, whole entries and fields of
// entries, the counts, emptying the lists, and the track memory starting
// again after it was written out.
#include <string>
#include <string_view>
#include <utility>

#include "base/record_layout.h"
#include "base/text.h"
#include "stations/lists_state.h"

namespace kivo {

struct Kivo;

inline void hookPosition(StationLists& l, int index) { l.hookedPosition = index; }
inline void setHooked(StationLists& l, bool hooked) { l.hooked = hooked; }
inline void hookLatest(StationLists& l, int index) { l.hookedLatest = index; }

// The part of the LATEST list and the P-list a list screen shows: the first
// entry on it and, once drawn, the last.
inline void setLatestTop(StationLists& l, int top) { l.latestTop = top; }
inline void setPositionTop(StationLists& l, int top) { l.positionTop = top; }
inline void setLatestWindow(StationLists& l, int top, int bottom) {
  l.latestTop = top;
  l.latestBottom = bottom;
}
inline void setPositionWindow(StationLists& l, int top, int bottom) {
  l.positionTop = top;
  l.positionBottom = bottom;
}
inline void stopTracking(StationLists& l) { l.trackedIndex = -1; }

// The ALL list grows by one entry and gives its index; at capacity the
// caller writes the list out, and the oldest entry then makes room.
int takeNextAllEntry(StationLists& l);
int dropOldestAllEntry(StationLists& l);

// Entries written whole, and the counts of the P-list and the LATEST list.
inline void setPositionRecord(StationLists& l, int i, std::string record) {
  l.pList[static_cast<size_t>(i)] = std::move(record);
}
inline void setLatestRecord(StationLists& l, int i, std::string record) {
  l.latest[static_cast<size_t>(i)] = std::move(record);
}
inline void setAllEntry(StationLists& l, int i, std::string record) {
  l.all[static_cast<size_t>(i)] = std::move(record);
}
inline void setListCounts(StationLists& l, int positions, int latest) {
  l.pCount = positions;
  l.latestCount = latest;
}
// The ALL list's count and the number of hour columns of heard counts.
inline void setAllCounts(StationLists& l, int all, int hours) {
  l.allCount = all;
  l.hourColumn = hours;
}

// A field of an entry, the received header of a LATEST entry, and one more
// packet in this hour's heard count (it stops at the limit).
inline void setLatestField(StationLists& l, int i, Field f, std::string_view text) {
  setField(l.latest[static_cast<size_t>(i)], f, text);
}
inline void setLatestFieldOn(StationLists& l, int i, Field f, std::string_view text) {
  setFieldOn(l.latest[static_cast<size_t>(i)], f, text);
}
inline void setPositionField(StationLists& l, int i, Field f, std::string_view text) {
  setField(l.pList[static_cast<size_t>(i)], f, text);
}
inline void setPositionFieldOn(StationLists& l, int i, Field f, std::string_view text) {
  setFieldOn(l.pList[static_cast<size_t>(i)], f, text);
}
inline void setRawHeader(StationLists& l, int i, std::string header) {
  l.rawHeaders[static_cast<size_t>(i)] = std::move(header);
}
inline void setRawHeaderPadded(StationLists& l, int i, std::string_view header) {
  assignPadded(l.rawHeaders[static_cast<size_t>(i)], header, positionRecordWidth);
}
void countHeardPacket(StationLists& l, int i);
// Hour `hour`'s heard count of LATEST entry `i`, as a backup holds it.
inline void setHeardCount(StationLists& l, int hour, int i, int count) {
  l.heard[static_cast<size_t>(hour)][static_cast<size_t>(i)] = static_cast<int16_t>(count);
}
// Headers 1..count in descending text order.
void sortRawHeadersDown(StationLists& l, int count);
// A received beacon: the call, the time stamp and the text, to the width.
void setLatestBeacon(StationLists& l, int i, std::string_view call, std::string_view stamp, std::string_view text);

// An object's period between sends and the time it is due next.
inline void setObjectDecay(StationLists& l, int i, double period) { l.objectDecay[static_cast<size_t>(i)] = period; }
inline void setObjectDue(StationLists& l, int i, double due) { l.objectDue[static_cast<size_t>(i)] = due; }

// The lists as they were before a restore that did not fit.
inline void putBackLists(StationLists& l, const StationLists& before) { l = before; }

// FILE menu ZeroMem: empties the LATEST, P-list and ALL lists and the heard
// counts; the own entries, the track memory and the messages stay.
void ZeroLists(Kivo& kivo);

// The track memory starts again from where every station is now. With
// today's list sizes that would leave no room for the moves, so the memory
// then starts empty (each station's last place is in the file written).
void restartTrackMemory(Kivo& kivo);

}  // namespace kivo
