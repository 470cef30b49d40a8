#include "reception/position_decoding.h"

#include <algorithm>
#include <cmath>

#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "datafiles/logs.h"
#include "map/map_list.h"
#include "map/station_fields.h"
#include "morse/morse.h"
#include "reception/classifier.h"
#include "reception/modern_formats.h"
#include "sensors/gps.h"
#include "sensors/raw_weather.h"
#include "stations/lists.h"
#include "base/position_text.h"

namespace kivo {

namespace {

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

// The map follows the tracked station: when it leaves the middle of the
// view the centre jumps so that it sits 0.8 of the limit on the far side.
bool applyTrackingRule(Kivo& kivo, double lat, double lon) {
  MapView& m = kivo.map;
  double scale = m.range;
  double k = m.cosLat;
  double dLat = m.centerLat - lat, dLon = m.centerLon - lon;
  auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
  double lonLimit = std::fabs(k) > 1e-9 ? scale / (k * 75) : INFINITY;
  double latLimit = 0.7 * scale / 75;
  if (std::fabs(dLon) > std::fabs(lonLimit)) {
    dLat = 0;
    dLon = 0.8 * std::fabs(lonLimit) * sign(dLon);
  } else if (std::fabs(dLat) > latLimit) {
    dLon = 0;
    dLat = 0.8 * latLimit * sign(dLat);
  } else {
    return false;
  }
  if (!std::isfinite(lat - dLat) || !std::isfinite(lon - dLon)) return false;
  m.centerLat = lat - dLat;
  m.centerLon = lon - dLon;
  return true;
}

}  // namespace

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
  if (p == kivo.core.alarmStation && result == 2) kivo.core.alarmOn = true;
  return result;
}

void StorePositionRecord(Kivo& kivo, int index, const std::string& newRecord) {
  Reception& r = kivo.reception;
  StationLists& l = kivo.lists;
  int p = index;
  if (p < 0 || p > kivo.lists.pListLast()) return;
  // The filter reads columns 26-44 only, which cutting or padding to 80
  // does not change; the entry then takes the record in its own storage.
  r.moved = PositionMoved(kivo, p, newRecord);
  std::string& record = l.pList[p];
  record.assign(newRecord, 0, positionRecordWidth);
  record.resize(positionRecordWidth, ' ');
  if (r.moved > 1) {
    if (l.historyCount >= historyWriteCount) WriteTrackHistory(kivo);
    // The writer restarts the memory; should it not, the list still ends
    // at its last index.
    l.historyCount = std::clamp(l.historyCount, 0, historyLastIndex - 1) + 1;
    l.history[l.historyCount] = record;
  }
  if (kivo.core.screenName != screenMap) {
    ShowReceivedEntry(kivo, l.pList[p], "Pos", p);
  } else {
    LoadStationFields(kivo, p);
    if (l.trackedIndex == p) {
      std::string name;
      double lat = 0, lon = 0;
      PositionFromRecord(record, name, lat, lon);
      if (applyTrackingRule(kivo, lat, lon)) {
        SelectMapForView(kivo);
        Unhook(kivo);
      }
    }
    PlotStation(kivo, p);
  }
  if (kivo.settings.streetsOutput) WriteStreetsFile(kivo);
}

void FinishPositionRecord(Kivo& kivo) {
  Reception& r = kivo.reception;
  StationLists& l = kivo.lists;
  const std::string& line = kivo.reception.lineText;
  // Built in the field's own storage: no new string per report.
  r.commentText.assign(r.commentPrefix);
  r.commentText.append(midView(line, r.colonPosition + r.commentStart));
  r.commentLength = std::max(0, static_cast<int>(line.size()) - r.colonPosition - r.commentStart + 1);
  r.receiveTag = "Pos:";
  int p = LookupPosition(kivo, r.paddedCall);
  if (r.typeCharacter == '-' && p < 0) {
    r.receiveTag = "Kll:";
    return;
  }
  // Entry 0 is the own station: a received report (an object named like
  // this station, say) never overwrites it.
  if (p == 0) {
    r.receiveTag = "My:";
    return;
  }
  if (p < 0) p = AddPositionStation(kivo, r.paddedCall, r.receiveTag);
  else positionHeard(kivo, p);
  StorePositionRecord(kivo, p, r.recordBuffer);
  if (p == kivo.sensors.weatherDisplayIndex) ShowWeatherLine(kivo, p);
  int li = r.latestIndex;
  if (li <= 0 || li > l.latestLast()) return;
  std::string& latest = l.latest[li];
  if (endsWithNew(latest)) {
    // First packet from the station: its comment goes on to the beacon step.
    r.payload = r.commentText;
    r.recordBuffer.assign(positionRecordWidth, ' ');
  }
  int n = r.commentLength;
  if (rightView(rtrimView(latest), n) == rightView(r.commentText, n))
    setField(latest, latestRecord::received, kivo.core.dtg);
}

void StoreDerivedPosition(Kivo& kivo, const std::string& positionString, const std::string& enteredField,
                          const std::string& symbolComment) {
  Reception& r = kivo.reception;
  if (positionString.empty()) return;
  r.recordBuffer = record80(r.paddedCall + kivo.core.dtgPadded + padTo(enteredField, 8) +
                            padTo(mid(positionString, 2), 18) + symbolComment);
  r.commentPrefix.clear();
  r.typeCharacter = '\0';
  FinishPositionRecord(kivo);
  r.recordBuffer.assign(positionRecordWidth, ' ');
}

GridPosition GridToPosition(Kivo& kivo, const std::string& line, int colonPosition, const std::string& paddedCall) {
  GridPosition g;
  std::string u = upper(line);
  int c = colonPosition;
  int f1 = codeAt(u, c + 2), f2 = codeAt(u, c + 3), s1 = codeAt(u, c + 4), s2 = codeAt(u, c + 5);
  int u1 = codeAt(u, c + 6), u2 = codeAt(u, c + 7);
  double c1 = codeAt(paddedCall, 1), c2 = codeAt(paddedCall, 2), c3 = codeAt(paddedCall, 3),
         c4 = codeAt(paddedCall, 4);
  bool six = codeAt(u, c + 8) == ']' && codeAt(u, c + 6) != ']';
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
    lon = lon - (5.0 * u1 - 325) / 60 - 0.02 - (c3 + 32 - 110) / 1200;
    lat += (u2 - 65) * 2.5 / 60 + 0.01 + (c1 + c2 - 110) / 2400;
    g.sizeCode = 8;
    g.symbolComment = "?" + mid(u, c + 9);
  }
  if (std::fabs(lat) >= 90 || std::fabs(lon) >= 180) return g;
  if (!isDigit(s1) || !isDigit(s2)) return g;
  LatLonText t = FormatLatLon(lat, lon);
  g.positionString = "/" + t.lat + "/" + t.lon;
  SendMorse(kivo, mid(u, c + 2, 4), 18);
  if (six) {
    setMid(g.positionString, 8, " ");
    setMid(g.positionString, 18, " ");
  } else {
    setMid(g.positionString, 6, ".  ");
    setMid(g.positionString, 16, ".  ");
  }
  return g;
}

void DecodeGridBeacon(Kivo& kivo) {
  Reception& r = kivo.reception;
  const std::string& line = kivo.reception.lineText;
  const std::string& payload = r.payload;
  if (mid(payload, 6, 1) == "]") r.commentStart = 7;
  else if (mid(payload, 8, 1) == "]") r.commentStart = 9;
  else return;
  GridPosition g = GridToPosition(kivo, line, r.colonPosition, r.paddedCall);
  r.positionString = g.positionString;
  r.gridSizeCode = g.sizeCode;
  r.symbolComment = g.symbolComment;
  r.enteredField = left(payload, 8);
  if (g.positionString.empty()) return;
  StoreDerivedPosition(kivo, r.positionString, r.enteredField, r.symbolComment);
}

void DecodePositionReport(Kivo& kivo) {
  Reception& r = kivo.reception;
  StationLists& l = kivo.lists;
  const std::string& payload = r.payload;
  int n = static_cast<int>(payload.size());
  char t = r.typeCharacter;
  if (n == 14 && (t == '*' || t == '#')) {
    std::string weather = ParseSensorData(kivo, ":" + payload, 99);
    int p = LookupPosition(kivo, r.paddedCall);
    if (p > 0 && field(l.pList[p], plist::symbol) == "_" && left(weather, 1) == "_") {
      r.recordBuffer = record80(r.paddedCall + kivo.core.dtgPadded + std::string(1, t) +
                                field(l.pList[p], span(plist::entered, plist::position)) + weather);
      r.commentPrefix.clear();
      r.commentStart = 1;
    }
  } else if (midView(payload, 8, 1) == "/" &&
             (midView(payload, 17, 1) == "/" || (r.modernLine && isSymbolTable(mid(payload, 17, 1)[0])))) {
    std::string& record = r.recordBuffer;
    record.assign(r.paddedCall);
    record += kivo.core.dtgPadded;
    record += payload;
    record.resize(positionRecordWidth, ' ');
    r.commentPrefix.assign(leftView(payload, 7));
    r.commentPrefix += '/';
    r.commentStart = midView(payload, 31, 1) == "/" ? 36 : 28;
  }
  if (!rtrimView(r.recordBuffer).empty()) FinishPositionRecord(kivo);
}

void DecodeBangPosition(Kivo& kivo, int bang) {
  Reception& r = kivo.reception;
  const std::string& line = kivo.reception.lineText;
  if (bang < 1) return;
  r.commentStart = bang - 1 == r.colonPosition ? 21 : r.colonPosition - bang + 2;
  r.colonPosition = bang - 1;
  // Built in the buffer's own storage: this runs for most received lines.
  std::string& record = r.recordBuffer;
  record.assign(r.paddedCall);
  record += kivo.core.dtgPadded;
  record += "!******/";
  record += midView(line, bang + 1);
  record.resize(positionRecordWidth, ' ');
  r.commentPrefix.clear();
  FinishPositionRecord(kivo);
}

}  // namespace kivo
