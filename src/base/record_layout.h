#pragma once
// The columns of the station's fixed-width records, by name: the P-list
// station record (80 characters; the track memory and track history files
// hold the same records), and the LATEST record (120 characters; an ALL
// record has the same layout). Columns are 1-based, as in mid/setMid.
// HACKING.md carries the same table.
#include <string>
#include <string_view>

#include "base/text.h"

namespace kivo {

struct Field {
  int first;  // 1-based first column
  int width;
  constexpr int last() const { return first + width - 1; }
};

// The columns from the first column of `from` to the last of `to`.
constexpr Field span(Field from, Field to) { return {from.first, to.last() - from.first + 1}; }

// P-list station record.
namespace plist {
constexpr int width = 80;
constexpr Field call{1, 9};                // station or object name
constexpr Field paddedCall{1, 10};         // the name and its blank: the key of the lists
constexpr Field callGap{10, 1};            // blank
constexpr Field received{11, 6};           // DDHHMM of the last receipt (RECVED)
constexpr Field receivedGap{17, 1};        // blank
constexpr Field type{18, 1};               // report type or object state
constexpr Field entered{19, 6};            // DDHHMM the report gave, "******" without one
constexpr Field enteredSlash{25, 1};       // "/"
constexpr Field enteredHourMinute{21, 4};  // HHMM of the entered DDHHMM
constexpr Field position{26, 18};          // DDMM.mmN/DDDMM.mmW
constexpr Field latitude{26, 8};           // DDMM.mmN
constexpr Field latNumber{26, 7};          // DDMM.mm
constexpr Field latDegrees{26, 2};
constexpr Field latMinutes{28, 5};
constexpr Field latHemisphere{33, 1};
constexpr Field positionSlash{34, 1};
constexpr Field longitude{35, 9};  // DDDMM.mmW
constexpr Field lonNumber{35, 8};  // DDDMM.mm
constexpr Field lonDegrees{35, 3};
constexpr Field lonMinutes{38, 5};
constexpr Field lonHemisphere{43, 1};
constexpr Field symbol{44, 1};
constexpr Field course{45, 3};
constexpr Field courseSlash{48, 1};  // "/" when course and speed are there
constexpr Field speed{49, 3};
constexpr Field comment{52, 29};
// "WIDE" over course and speed while the own station is a WIDE digipeater.
constexpr Field wideNote{45, 4};
// Inside the comment of a DF report: "/bbb/qqq/...", the frequency at its end.
constexpr Field dfBearing{53, 3};
constexpr Field dfQuality{57, 3};
constexpr Field dfFrequency{71, 10};
// A weather report from the symbol on: "_ddd/sss/Tttt", then the rest.
constexpr Field weather{44, 37};
constexpr Field weatherData{45, 36};  // after the weather symbol
constexpr Field weatherRest{57, 24};
}  // namespace plist

// The track memory and the track history files hold P-list records.
namespace track = plist;

// LATEST record (and ALL record).
namespace latestRecord {
constexpr int width = 120;
constexpr Field call{1, 9};
constexpr Field paddedCall{1, 10};
constexpr Field callGap{10, 1};
constexpr Field received{11, 6};  // DDHHMM of the last receipt
constexpr Field receivedGap{17, 1};
constexpr Field text{18, 103};          // the last beacon text
constexpr Field symbolOverride{18, 3};  // "{c}" at the start of a text: the symbol c
// The own beacon record (entry 0): the entry stamp, "/" or ":", the text.
constexpr Field stamp{18, 7};
constexpr Field stampHourMinute{21, 4};  // HHMM of the stamp's DDHHMM
constexpr Field stampSeparator{25, 1};
constexpr Field beaconText{26, 95};
}  // namespace latestRecord

// Record access by field. A record shorter than the field gives what is
// there (as mid does); writes never change the record's length.
inline std::string field(std::string_view record, Field f) { return mid(record, f.first, f.width); }
inline std::string_view fieldView(std::string_view record, Field f) { return midView(record, f.first, f.width); }
// The field's first character, a blank when the record is shorter.
inline char fieldChar(std::string_view record, Field f) {
  return f.first >= 1 && static_cast<size_t>(f.first) <= record.size() ? record[static_cast<size_t>(f.first - 1)] : ' ';
}
// From the field's first column to the end of the record.
inline std::string fieldOn(std::string_view record, Field f) { return mid(record, f.first); }
inline std::string_view fieldOnView(std::string_view record, Field f) { return midView(record, f.first); }
// Writes text into the field, cut to the field's width.
inline void setField(std::string& record, Field f, std::string_view text) {
  setMid(record, f.first, text.substr(0, static_cast<size_t>(f.width)));
}
// Writes text from the field's first column on, running into the fields
// after it (a comment written over course and speed).
inline void setFieldOn(std::string& record, Field f, std::string_view text) { setMid(record, f.first, text); }

}  // namespace kivo
