/*
 * Puts weather into the station lists from a serial station, typed answers and two text files, and
 * steps the display through the listed weather stations. Live readings and typed reports rewrite
 * entry 0; the positions file adds entries, and the data file only updates entries already listed,
 * so positions have to be loaded first for new stations. Records are edited as copies and stored
 * whole through the list setters before anything is redrawn from them.
 */
#include "sensors/weather.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "map/station_fields.h"
#include "sensors/nmea.h"
#include "sensors/raw_weather.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"
#include "base/screen_draw.h"
#include "base/position_text.h"
#include "base/core_fields.h"
#include "map/view.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

// One line of what the weather station sent, up to its carriage return (all
// that is there when none came).
std::string takeLine(std::string& buf) {
  size_t cr = buf.find('\r');
  std::string line = cr == std::string::npos ? buf : buf.substr(0, cr);
  // The carriage return goes with its line. Each call on a non-empty buffer removes at least one
  // character, so a loop that calls this until the buffer is short must end.
  buf.erase(0, cr == std::string::npos ? buf.size() : cr + 1);
  return line;
}

void row25Notice(Kivo& kivo, const std::string& text) {
  Screen& s = kivo.dev.screen;
  int h = s.cellHeight();
  s.locate(25, 1);
  s.print(padTo(text, 79), false);
  s.box(0, 24 * h - 1, 639, 25 * h - 1, colours::lightBlue);
}

void blankRow25(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.locate(25, 1);
  s.print(repeat(' ', 80), false);
}

// Whole part of a value as the bounds need it, kept within any sane range.
long long wholePart(double x) {
  // NaN and infinity give 0, and the clamp below keeps the cast inside the integer's range, where
  // it is defined.
  if (!std::isfinite(x)) return 0;
  return static_cast<long long>(std::trunc(std::clamp(x, -1e9, 1e9)));
}

// "-" + the right-most 2 of the digits below zero, else 3 digits.
std::string typedThree(const std::string& prefix, const std::string& answer) {
  // The prefix must be two characters, as columns 3 and 4 are fixed. "72" gives "/T072"; "-5"
  // first gives "/T0-5", whose zero is then blanked to "/T -5"; "-12" already fills its three
  // columns.
  std::string t = prefix + right("000" + answer, 3);
  if (mid(t, 4, 1) == "-") setMid(t, 3, " ");
  return t;
}

}  // namespace

void ReadWeatherStation(Kivo& kivo) {
  Sensors& g = kivo.sensors;
  Screen& s = kivo.dev.screen;
  SerialPort* port = kivo.dev.channel[2];
  s.locate(1, 17);
  s.print("     Getting WX station data      ", false);
  std::string& buf = g.wxBuffer;
  if (port && port->waiting() > 0) buf += port->readAll();
  constexpr size_t limit = 4096;  // a station that never ends its lines
  // The front is cut, so the newest characters are the ones kept.
  if (buf.size() > limit) buf.erase(0, buf.size() - limit);
  // Each pass of the loop overwrites the line before it, so a backlog comes down to the last line
  // taken. Up to 19 characters stay in the buffer for the next call, which lets an unfinished line
  // be completed.
  std::string line;
  while (buf.size() > 19) line = takeLine(buf);
  line = printableText(line);
  if (line.size() == 15) {
    std::string text = ParseSensorData(kivo, line, kivo.settings.rainGaugeUnits);
    ShowWeatherLine(kivo, 0);
    std::string own = padTo(kivo.lists.pList[0], positionRecordWidth);
    setField(own, plist::weather, text);
    if (!kivo.map.gridMode) setField(own, plist::entered, kivo.core.dtg);
    setPositionRecord(kivo.lists, 0, std::move(own));
  } else if (!line.empty()) {
    // Shown as it came, cut to what the top line holds.
    s.locate(1, 17);
    s.print(left(line, 64), true);
    s.box(132, 0, 402, s.cellHeight(), colours::lightMagenta);
  }
}

void NextWeatherStation(Kivo& kivo) {
  Sensors& g = kivo.sensors;
  const StationLists& l = kivo.lists;
  // The search resumes one past the entry shown last; from -1 it starts at entry 0, the own
  // station.
  g.weatherDisplayIndex = std::max(g.weatherDisplayIndex + 1, 0);
  int last = std::min(l.pCount, l.pListLast());
  for (int i = g.weatherDisplayIndex; i <= last; ++i) {
    const std::string& record = l.pList[static_cast<size_t>(i)];
    if (field(record, plist::symbol) != "_") continue;
    g.weatherDisplayIndex = i;
    ShowWeatherLine(kivo, i);
    // Unhook clears the hooked flag and the alarm switch; hookPosition then sets the index alone.
    Unhook(kivo);
    hookPosition(kivo.lists, i);
    std::string name;
    double lat = kivo.map.cursorLat, lon = kivo.map.cursorLon;
    PositionFromRecord(record, name, lat, lon);
    placeCursor(kivo.map, lat, lon);
    if (kivo.core.screenName == screenMap) DrawCursor(kivo);
    return;
  }
  // Past the last weather station the line is blanked and the index rewound, so the next call
  // starts over from entry 0.
  g.weatherDisplayIndex = -1;
  kivo.dev.screen.locate(1, 17);
  kivo.dev.screen.print(repeat(' ', 34), false);
}

void EnterWeatherReport(Kivo& kivo) {
  const CoreState& c = kivo.core;
  // Direction, speed and temperature are always written: "90" gives "_090" and an empty answer
  // "_000". Dew point, rainfall and pressure are left out when their answer is empty.
  std::string a = "_" + right("000" + askOnPromptRow(kivo, "Enter Wind direction"), 3);
  std::string b = "/" + right("000" + askOnPromptRow(kivo, "Enter Wind speed"), 3);
  std::string t = typedThree("/T", askOnPromptRow(kivo, "Enter Temperature"));
  std::string answer = askOnPromptRow(kivo, "Enter DewPoint");
  std::string d = answer.empty() ? "" : typedThree("/D", answer);
  answer = askOnPromptRow(kivo, "Enter Rainfall (10ths) in the last hour");
  std::string e = answer.empty() ? "" : "/R" + right("00" + answer, 2);
  answer = askOnPromptRow(kivo, "Barometric Pressure in tenths of Millibars (last 3 digits)");
  std::string f = answer.empty() ? "" : "/B" + right("000" + answer, 3);

  std::string own = padTo(kivo.lists.pList[0], positionRecordWidth);
  setField(own, plist::received, c.dtg);
  setField(own, span(plist::type, plist::entered), c.entryStamp);
  setField(own, plist::weather, a + b + t);
  // The stored order is dew point, pressure, rainfall, which differs from the order of the
  // prompts.
  setField(own, plist::weatherRest, d + f + e + "/WX rept" + repeat(' ', 26));
  setPositionRecord(kivo.lists, 0, std::move(own));

  answer = askOnPromptRow(kivo, "Enter any other WX conditions");
  // The call is read from the old entry 0 while the new text is being built, so it carries over
  // into the replacement.
  setLatestRecord(
      kivo.lists, 0,
      padTo(field(kivo.lists.latest[0], latestRecord::paddedCall) + c.dtgPadded + "@" + c.dtg + "/" + answer,
            latestRecordWidth));

  restartPositionReports(kivo.schedule, 15, c.now);
  restartBeacons(kivo.schedule, 15, c.now);
  ShowWeatherLine(kivo, 0);
  if (c.screenName == screenMap) PlotStation(kivo, 0);
}

void LoadNwsStations(Kivo& kivo) {
  const CoreState& c = kivo.core;
  const MapView& m = kivo.map;
  const StationLists& l = kivo.lists;
  setCurrentFile(kivo.core, "NWSposns.dat");
  std::vector<std::string> lines;
  if (int e = kivo.dev.files->readLines("NWSposns.dat", lines)) {
    trapError(kivo, e);
    return;
  }
  row25Notice(kivo, "Loading P-List with POSITIONS of all NWS stations in range...");
  // m refers to the same map, so the bounds below use the range set here and not the one the
  // operator had.
  setRange(kivo.map, std::clamp(m.range, 32.0, 256.0));
  // Near a pole the cosine goes to zero; the floor keeps the longitude bounds from dividing by it.
  double cosLat = std::fabs(m.cosLat) > 1e-6 ? m.cosLat : 1e-6;
  // Bounds are compared with the file's columns as text, so they are right-aligned to the same
  // width: 900 in four columns becomes " 900", and a blank sorts below any digit.
  auto bound = [](double x, int width) {
    return right(repeat(' ', width - 3) + numberString(static_cast<double>(wholePart(x * 100))), width);
  };
  std::string latHigh = bound(m.range / 60 + m.cursorLat, 4);
  std::string latLow = bound(m.cursorLat - m.range / 60, 4);
  std::string lonHigh = bound(m.range / (cosLat * 60) + m.cursorLon, 5);
  std::string lonLow = bound(m.cursorLon - m.range / (cosLat * 60), 5);
  for (const std::string& raw : lines) {
    std::string line = printableText(raw);
    std::string lat = mid(line, 8, 4), lon = mid(line, 13, 5);
    if (!(lat > latLow && lat < latHigh && lon > lonLow && lon < lonHigh)) continue;
    // At capacity the last entry is overwritten rather than the lists grown.
    setListCounts(kivo.lists, l.pCount < positionCapacityNow(kivo) - 1 ? l.pCount + 1 : l.pCount,
                  l.latestCount < latestCapacityNow(kivo) - 1 ? l.latestCount + 1 : l.latestCount);
    // The setters index straight into the tables, so room for both new counts has to exist before
    // they run.
    makeListRoom(kivo, l.pCount, l.latestCount);
    std::string record = padTo(left(line, 5), 10) + c.dtgPadded + "*" + c.dtg + "/" + lat + ".  N/" + lon +
                         ".  W_NWS in " + mid(line, 20);
    setPositionRecord(kivo.lists, l.pCount, padTo(record, positionRecordWidth));
    // The front of the P-list record, from the call through the slash after its time, is reused,
    // so both lists carry the same call and stamps.
    setLatestRecord(kivo.lists, l.latestCount,
                    padTo(field(record, span(plist::call, plist::enteredSlash)) + mid(line, 20), latestRecordWidth));
  }
  blankRow25(kivo);
  if (c.screenName == screenMap) PlotAllStations(kivo);
}

void LoadNwsData(Kivo& kivo) {
  const CoreState& c = kivo.core;
  const StationLists& l = kivo.lists;
  std::string name = trim(askOnPromptRow(kivo, "Enter filename for NWS data if other than NWSDATA.TXT"));
  if (name.empty()) name = "NWSDATA.TXT";
  setCurrentFile(kivo.core, name);
  std::vector<std::string> lines;
  if (int e = kivo.dev.files->readLines(name, lines)) {
    trapError(kivo, e);
    return;
  }
  row25Notice(kivo, "Parsing NWS data for all stations in P-List...");
  int count = std::min(l.pCount, l.pListLast());
  // Entries ahead of the first weather symbol are skipped. With no such entry the search starts at
  // 0; from the start on, only the first four characters of the call decide.
  int start = 0;
  for (int i = 1; i <= count; ++i)
    if (field(l.pList[static_cast<size_t>(i)], plist::symbol) == "_") {
      start = i;
      break;
    }
  int lastMatch = 0;
  // Values a line does not carry are those of the line before.
  std::string pressure, temperature, dew, direction, speed;
  for (const std::string& raw : lines) {
    std::string line = printableText(raw);
    std::string id = left(line, 4);
    for (int i = start; i <= count; ++i) {
      if (left(l.pList[static_cast<size_t>(i)], 4) != id) continue;
      std::string record = l.pList[static_cast<size_t>(i)];
      bool garbled = false;
      setField(record, plist::enteredHourMinute, padTo(mid(line, 8, 4), 4));
      // The slashes locate the values. With "/45/30/2710/992" the first three give "/T045" and
      // "/D030", then "27" becomes "270/", "10" becomes "010" and the last three digits "/B992",
      // stored as "270/010/T045/D030/B992/NWS data".
      int s1 = instr(line, "/");
      if (s1 != 0) pressure = "/B" + mid(line, s1 - 3, 3);
      int s2 = instr(s1 + 1, line, "/");
      if (s2 != 0) temperature = "/T" + right("0" + mid(line, s1 + 1, s2 - s1 - 1), 3);
      int s3 = instr(s2 + 1, line, "/");
      if (s3 != 0) dew = "/D" + right("0" + mid(line, s2 + 1, s3 - s2 - 1), 3);
      // These are text comparisons, which work as numeric ones because the values are filled to
      // three digits; a direction of "37" becomes "370" and is rejected.
      if (dew > "/D130" || temperature > "/T130") garbled = true;
      direction = mid(line, s3 + 1, 2) + "0/";
      if (left(direction, 3) > "360") garbled = true;
      speed = "0" + mid(line, s3 + 3, 2);
      pressure = "/B" + mid(line, s3 + 6, 3);
      std::string text = direction + speed + temperature + dew + pressure + "/NWS data";
      setField(record, plist::weatherData, garbled ? "NWS Wx garbled..." + repeat(' ', 19) : padTo(text, 33));
      setPositionRecord(kivo.lists, i, std::move(record));
      lastMatch = i;
      // Only the first matching P-list entry is updated, whereas the LATEST loop below has no
      // break and rewrites each entry with this id.
      break;
    }
    if (lastMatch != 0) {
      int latestCount = std::min(l.latestCount, l.latestLast());
      for (int j = 1; j <= latestCount; ++j) {
        if (left(l.latest[static_cast<size_t>(j)], 4) != id) continue;
        std::string entry = l.latest[static_cast<size_t>(j)];
        setField(entry, latestRecord::beaconText, padTo(mid(line, 5, 3) + mid(line, 13), latestRecordWidth - 25));
        setField(entry, latestRecord::stampHourMinute,
                 field(l.pList[static_cast<size_t>(lastMatch)], plist::enteredHourMinute));
        setLatestRecord(kivo.lists, j, std::move(entry));
      }
    }
  }
  blankRow25(kivo);
  if (c.screenName == screenMap) PlotAllStations(kivo);
}

}  // namespace kivo
