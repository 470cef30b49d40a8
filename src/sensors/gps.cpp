#include "sensors/gps.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "sensors/stored_position.h"
#include "sensors/nmea.h"
#include "stations/lists.h"
#include "base/position_text.h"
#include "base/core_fields.h"

namespace kivo {

namespace {

// Characters of the sensor port not yet parsed: the line buffer and the
// port's receive buffer together.
size_t sensorWaiting(Kivo& kivo, SerialPort* port) {
  std::string& buf = kivo.sensors.gpsLineBuffer;
  if (port && port->waiting() > 0) buf += port->readAll();
  // A receiver that never sends a carriage return cannot grow this forever.
  constexpr size_t limit = 4096;
  if (buf.size() > limit) buf.erase(0, buf.size() - limit);
  return buf.size();
}

// Everything up to the next carriage return. A line still arriving is
// waited for until `deadline`; after that what came is the line.
std::string readSensorLine(Kivo& kivo, SerialPort* port, double start, double budget) {
  std::string& buf = kivo.sensors.gpsLineBuffer;
  while (buf.find('\r') == std::string::npos) {
    double elapsed = std::fabs(now(kivo) - start);
    if (elapsed > budget || stopRequested(kivo)) break;
    waitSeconds(kivo, 0.05);
    sensorWaiting(kivo, port);
  }
  size_t cr = buf.find('\r');
  std::string line = cr == std::string::npos ? buf : buf.substr(0, cr);
  buf.erase(0, cr == std::string::npos ? buf.size() : cr + 1);
  return line;
}

// Distance to the next 14-column print zone after a number.
std::string zoned(const std::string& text) {
  size_t width = (text.size() + 13) / 14 * 14;
  return padTo(text, static_cast<int>(std::max<size_t>(width, 14)));
}

}  // namespace

void ReadGpsPort(Kivo& kivo) {
  Sensors& g = kivo.sensors;
  Screen& s = kivo.dev.screen;
  SerialPort* port = kivo.dev.channel[2];
  s.locate(1, 60);
  s.print(" Getting NMEA fix... ", false);
  s.box(404, 0, 639, s.cellHeight(), colours::lightGreen);
  // Only recent data is parsed: what piled up beyond 500 goes, 250 at a time.
  sensorWaiting(kivo, port);
  std::string& buf = g.gpsLineBuffer;
  while (buf.size() > 500) buf.erase(0, 250);
  g.fixTaken = false;
  g.positionSentenceSeen = false;
  double start = now(kivo);
  constexpr double budget = 3;
  std::string own = field(kivo.lists.pList[0], plist::paddedCall);
  while (!g.fixTaken && std::fabs(now(kivo) - start) <= budget && sensorWaiting(kivo, port) >= 40) {
    std::string line = readSensorLine(kivo, port, start, budget);
    ParseNmeaSentence(kivo, line, 1, own);
  }
  runHousekeeping(kivo);
}

void CommitPendingFix(Kivo& kivo) {
  Sensors& g = kivo.sensors;
  g.pendingFixTime = 0;
  // The lists may have moved on since the fix was built (a full P-list drops
  // its oldest entry): the fix goes to its own station or nowhere.
  int index = LookupPosition(kivo, field(g.pendingFix, plist::paddedCall));
  if (g.pendingFix.empty() || index < 0) return;
  StorePositionRecord(kivo, index, padTo(g.pendingFix, positionRecordWidth));
}

void WriteStreetsFile(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  Files& files = *kivo.dev.files;
  s.locate(1, 18);
  s.print(" *** outputing STREETS.GPS *** ", false);
  setCurrentFile(kivo.core, "temp.pos");
  TextWriter out;
  int e = files.openWrite("temp.pos", out);
  if (e != 0) {
    trapError(kivo, e);
    return;
  }
  // Nothing there yet is not a problem; the street program reads what is.
  (void)files.remove("STREETS.GPS");
  const StationLists& l = kivo.lists;
  int last = std::min(l.pCount, 49);
  for (int i = 0; i <= last; ++i) {
    const std::string& record = l.pList[static_cast<size_t>(i)];
    std::string name;
    double lat = 0, lon = 0;
    PositionFromRecord(record, name, lat, lon);
    if (lat == 0 || lon == 0) continue;
    out.print(zoned(numberText(lat)) + zoned(numberText(lon)) + " Type" + field(record, plist::symbol) + " " +
              printableText(left(record, 8)));
  }
  e = out.close();
  if (e == 0) e = files.rename("temp.pos", "STREETS.GPS");
  if (e != 0) trapError(kivo, e);
}

void toggleInfoGga(Kivo& kivo) { kivo.sensors.infoGgaEnabled = !kivo.sensors.infoGgaEnabled; }

void requestGpsTimeSync(Kivo& kivo) { kivo.sensors.timeSyncRequested = true; }

}  // namespace kivo
