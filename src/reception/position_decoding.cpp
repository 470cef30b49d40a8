/*
 * Turns a received payload into a fixed-width P-list record and files it under the line's padded
 * call. Grid beacons, stamped or raw-weather reports and "!" positions each get a decoder that
 * works out the record text and where the comment starts. Control then passes to one shared tail,
 * which looks up or adds the station, stores the record and compares the comment with the
 * station's LATEST entry. Comment columns count from rl.colonPosition, so it must match rl.text
 * before a decoder runs. A station's first packet leaves its comment in rl.payload for the caller.
 */
#include "reception/position_decoding.h"

#include <algorithm>
#include <cmath>

#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "morse/morse.h"
#include "reception/classifier.h"
#include "reception/modern_formats.h"
#include "sensors/raw_weather.h"
#include "sensors/stored_position.h"
#include "stations/lists.h"
#include "base/position_text.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

// Columns count from 1. A column outside the text gives 0, so a short line fails the later range
// and digit checks instead of being read past its end.
int codeAt(const std::string& s, int col) {
  return col >= 1 && static_cast<size_t>(col) <= s.size() ? static_cast<unsigned char>(s[static_cast<size_t>(col - 1)])
                                                          : 0;
}

bool isDigit(int code) { return code >= '0' && code <= '9'; }

std::string record80(const std::string& text) { return padTo(text, positionRecordWidth); }

bool endsWithNew(const std::string& record) {
  std::string_view t = rtrimView(record);
  return t.size() >= 3 && t.substr(t.size() - 3) == "NEW";
}

}  // namespace

bool FinishPositionRecord(Kivo& kivo, ReceivedLine& rl, const PositionRecord& rec) {
  Reception& r = kivo.reception;
  const StationLists& l = kivo.lists;
  const std::string& line = rl.text;
  std::string commentText = rec.commentPrefix;
  commentText.append(midView(line, rl.colonPosition + rec.commentStart));
  // The prefix is left out of this length on purpose: the comparison at the end must look at the
  // comment alone. A line that ends before the comment column gives 0.
  int commentLength = std::max(0, static_cast<int>(line.size()) - rl.colonPosition - rec.commentStart + 1);
  r.receiveTag = "Pos:";
  int p = LookupPosition(kivo, rl.paddedCall);
  // A kill for an unknown station has to stop here, because the code below would add the station
  // first. A kill for a known one goes on and is stored like other records.
  if (rec.killMarker && p < 0) {
    r.receiveTag = "Kll:";
    return true;
  }
  // Entry 0 is the own station: a received report (an object named like
  // this station, say) never overwrites it.
  if (p == 0) {
    r.receiveTag = "My:";
    return true;
  }
  if (p < 0) p = AddPositionStation(kivo, rl.paddedCall, r.receiveTag);
  else positionHeard(kivo, p);
  StorePositionRecord(kivo, p, rec.record);
  if (p == kivo.sensors.weatherDisplayIndex) ShowWeatherLine(kivo, p);
  // Without a usable LATEST index there is no entry to compare or refresh, so the line is done
  // once the record is stored.
  int li = rl.latestIndex;
  if (li <= 0 || li > l.latestLast()) return true;
  const std::string& latest = l.latest[li];
  bool done = true;
  if (endsWithNew(latest)) {
    // First packet from the station: its comment goes on to the beacon step.
    rl.payload = commentText;
    done = false;
  }
  // Only the last n characters are compared, so a prefix holding a time stamp does not count as a
  // change. A station repeating its comment under a new stamp just gets its LATEST received time
  // refreshed.
  int n = commentLength;
  if (rightView(rtrimView(latest), n) == rightView(commentText, n))
    setLatestField(kivo.lists, li, latestRecord::received, kivo.core.dtg);
  return done;
}

// Lays out call, received time, eight columns of entered field, 18 of position and then symbol
// with comment. The position is taken from column 2 because positionString starts with a "/" that
// the record does not hold there.
void StoreDerivedPosition(Kivo& kivo, ReceivedLine& rl, const std::string& positionString,
                          const std::string& enteredField, const std::string& symbolComment, int commentStart) {
  if (positionString.empty()) return;
  PositionRecord rec;
  rec.record = record80(rl.paddedCall + kivo.core.dtgPadded + padTo(enteredField, 8) +
                        padTo(mid(positionString, 2), 18) + symbolComment);
  rec.commentStart = commentStart;
  FinishPositionRecord(kivo, rl, rec);
}

// Reads the grid from the upper-cased line, starting two columns after the colon, past the type
// character. Longitude counts west as positive. An empty positionString means the grid was
// refused, even though sizeCode and symbolComment are already filled by then.
GridPosition GridToPosition(Kivo& kivo, const std::string& line, int colonPosition, const std::string& paddedCall) {
  GridPosition g;
  std::string u = upper(line);
  int c = colonPosition;
  int f1 = codeAt(u, c + 2), f2 = codeAt(u, c + 3), s1 = codeAt(u, c + 4), s2 = codeAt(u, c + 5);
  int u1 = codeAt(u, c + 6), u2 = codeAt(u, c + 7);
  double c1 = codeAt(paddedCall, 1), c2 = codeAt(paddedCall, 2), c3 = codeAt(paddedCall, 3), c4 = codeAt(paddedCall, 4);
  // A "]" in the eighth column may belong to the comment of a four-character grid, so the sixth
  // column must not be one as well.
  bool six = codeAt(u, c + 8) == ']' && codeAt(u, c + 6) != ']';
  // Character codes are turned into degrees directly. For FN31, F (70) gives 80 and N (78) gives
  // 40; the digits then take off 6 and add 1, which leaves 74 west, 41 north, the square's
  // south-west corner.
  double lon = 1480 - 20.0 * f1, lat = 10.0 * f2 - 740;
  lon -= 2.0 * s1 - 96;
  lat += s2 - 48;
  if (!six) {
    // The call's characters spread stations that share a square.
    lon = lon - 0.5 - (c3 + c4 - 96) / 32;
    lat += (c1 + c2 - 110) / 96;
    g.sizeCode = 128;
    g.symbolComment = "q" + mid(u, c + 7);
  } else {
    // The fifth letter steps 5 minutes east and the sixth 2.5 minutes north. FN31MM moves from 74
    // and 41 to 73 and 41.5 before the small offsets taken from the call.
    lon = lon - (5.0 * u1 - 325) / 60 - 0.02 - (c3 + 32 - 110) / 1200;
    lat += (u2 - 65) * 2.5 / 60 + 0.01 + (c1 + c2 - 110) / 2400;
    g.sizeCode = 8;
    g.symbolComment = "?" + mid(u, c + 9);
  }
  // Field letters are checked only through the resulting degrees, while the two square characters
  // must be digits. Both checks come before the Morse output, so a refused grid is not sent.
  if (std::fabs(lat) >= 90 || std::fabs(lon) >= 180) return g;
  if (!isDigit(s1) || !isDigit(s2)) return g;
  LatLonText t = FormatLatLon(lat, lon);
  g.positionString = "/" + t.lat + "/" + t.lon;
  SendMorse(kivo, mid(u, c + 2, 4), 18);
  // Digits finer than the grid can support are blanked, keeping the column layout: the hundredths
  // of a minute for six characters, both decimals for four, as in "4110.  N".
  if (six) {
    setMid(g.positionString, 8, " ");
    setMid(g.positionString, 18, " ");
  } else {
    setMid(g.positionString, 6, ".  ");
    setMid(g.positionString, 16, ".  ");
  }
  return g;
}

// Tests the columns in the same order of preference as GridToPosition, so both agree on the grid's
// length. The result of the shared tail is not passed on: true means that the grid was valid.
bool DecodeGridBeacon(Kivo& kivo, ReceivedLine& rl) {
  const std::string& payload = rl.payload;
  int commentStart = 0;
  if (mid(payload, 6, 1) == "]") commentStart = 7;
  else if (mid(payload, 8, 1) == "]") commentStart = 9;
  else return false;
  GridPosition g = GridToPosition(kivo, rl.text, rl.colonPosition, rl.paddedCall);
  if (g.positionString.empty()) return false;
  StoreDerivedPosition(kivo, rl, g.positionString, left(payload, 8), g.symbolComment, commentStart);
  return true;
}

bool DecodePositionReport(Kivo& kivo, ReceivedLine& rl) {
  const StationLists& l = kivo.lists;
  const std::string& payload = rl.payload;
  int n = static_cast<int>(payload.size());
  char t = rl.typeCharacter;
  PositionRecord rec;
  // A raw weather payload carries no position. The record borrows the entered field and position
  // already stored, which needs a known station other than entry 0 whose symbol is "_"; otherwise
  // the record stays blank and false is returned.
  if (n == 14 && (t == '*' || t == '#')) {
    std::string weather = ParseSensorData(kivo, ":" + payload, 99);
    int p = LookupPosition(kivo, rl.paddedCall);
    if (p > 0 && field(l.pList[p], plist::symbol) == "_" && left(weather, 1) == "_") {
      rec.record = record80(rl.paddedCall + kivo.core.dtgPadded + std::string(1, t) +
                            field(l.pList[p], span(plist::entered, plist::position)) + weather);
      rec.commentStart = 1;
    }
  } else if (midView(payload, 8, 1) == "/" &&
             (midView(payload, 17, 1) == "/" || (rl.modernLine && isSymbolTable(mid(payload, 17, 1)[0])))) {
    std::string& record = rec.record;
    record.reserve(positionRecordWidth);
    record.assign(rl.paddedCall);
    record += kivo.core.dtgPadded;
    record += payload;
    record.resize(positionRecordWidth, ' ');
    rec.commentPrefix.assign(leftView(payload, 7));
    rec.commentPrefix += '/';
    // The eight-column stamp and 19 columns of position and symbol put the comment at column 28. A
    // "/" at 31 marks a "CCC/SSS" group in 28 to 34, and with the blank after it the comment moves
    // to 36.
    rec.commentStart = midView(payload, 31, 1) == "/" ? 36 : 28;
  }
  if (rtrimView(rec.record).empty()) return false;
  rec.killMarker = t == '-';
  return FinishPositionRecord(kivo, rl, rec);
}

bool DecodeBangPosition(Kivo& kivo, ReceivedLine& rl, int bang) {
  const std::string& line = rl.text;
  if (bang < 1) return false;
  PositionRecord rec;
  // This must be worked out before colonPosition moves. With the colon at 40 and bang at 41, the
  // comment starts at 40 + 21 = 61, after the position. With bang at 50 the value is -8, and 49 -
  // 8 = 41 takes in the whole payload, including the text before the "!".
  rec.commentStart = bang - 1 == rl.colonPosition ? 21 : rl.colonPosition - bang + 2;
  rl.colonPosition = bang - 1;
  std::string& record = rec.record;
  record.reserve(positionRecordWidth);
  record.assign(rl.paddedCall);
  record += kivo.core.dtgPadded;
  // Stars fill the entered field because this form has no time stamp; the eight characters keep
  // the position in its usual columns.
  record += "!******/";
  record += midView(line, bang + 1);
  record.resize(positionRecordWidth, ' ');
  rec.killMarker = rl.typeCharacter == '-';
  return FinishPositionRecord(kivo, rl, rec);
}

}  // namespace kivo
