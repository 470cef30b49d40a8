#include "sensors/direction_finding.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "sensors/stored_position.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"
#include "base/settings_fields.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

// Bearings are angles counted anticlockwise from east, in radians of 57.3
// degrees, summed in single precision as the units' readings always were.
constexpr float degreesPerRadian = 57.3f;
constexpr float northAngle = 1.5706806f;  // 90 / 57.3

struct Sums {
  int count = 0;
  float s = 0, c = 0;
  void add(float theta) {
    s += std::sin(theta);
    c += std::cos(theta);
    ++count;
  }
};

int hitsDigit(double samples, double perSecond) {
  double h = perSecond > 0 ? samples / perSecond : 8;
  return static_cast<int>(std::clamp(h, 0.0, 8.0));
}

bool isNumber(const std::string& item) {
  std::string t = trim(item);
  if (t.empty()) return false;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  return i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.');
}

// Doppler Systems unit: decimal bearings separated by commas or line ends.
// A number still arriving (no separator after it yet) waits for the next poll.
void readDoppler(std::string& buf, Sums& sums) {
  while (buf.size() >= 6) {
    size_t end = buf.find_first_of(",\r\n");
    if (end == std::string::npos) break;
    std::string item = buf.substr(0, end);
    buf.erase(0, end + 1);
    if (!isNumber(item)) continue;  // an empty item (CR LF) or noise
    double value = val(item);
    // A bearing outside the compass (or no number at all) is noise, and
    // would be undefined behaviour once turned into a whole degree.
    if (!(value >= 0 && value <= 360)) continue;
    sums.add(northAngle - static_cast<float>(value) / degreesPerRadian);
  }
}

// X9DFU: one character per sample, 22.5 degrees a step.
void readX9dfu(std::string& buf, Sums& sums) {
  for (unsigned char ch : buf) {
    int k;
    if (ch >= 64 && ch <= 79) k = ch - 64;
    else if (ch >= 96 && ch <= 111) k = 112 - ch;
    else continue;
    sums.add(northAngle - static_cast<float>(k) * 0.39267f);
  }
  buf.clear();
}

void promptRowText(Kivo& kivo, const std::string& text) {
  openPrompt(kivo);
  kivo.dev.screen.print(text, false);
}

}  // namespace

std::string DfResult(Kivo& kivo, const std::string& data) {
  const Settings& st = kivo.settings;
  std::string buf = data;
  Sums sums;
  double hits;
  if (st.dfAttached == 99) {
    readDoppler(buf, sums);
    hits = sums.count * 4.0;
  } else {
    readX9dfu(buf, sums);
    hits = sums.count;
  }
  kivo.sensors.dfBuffer = buf;
  if (sums.count == 0) return "none";
  int hitsValue = hitsDigit(hits, st.sensorPeriod);
  float bearing;
  if (sums.c != 0) {
    bearing = (sums.c > 0 ? 90.0f : 270.0f) - std::atan(sums.s / sums.c) * degreesPerRadian;
  } else {
    // Straight north or south: the one-argument arc tangent has no answer.
    bearing = sums.s > 0 ? 0.0f : (sums.s < 0 ? 180.0f : 0.0f);
  }
  int b = static_cast<int>(bearing);
  if (st.gpsAttached) {
    // The unit is relative to the vehicle; the GPS course makes it true.
    double course = val(fieldView(kivo.lists.pList[0], plist::course));
    if (std::isfinite(course) && std::fabs(course) < 1e6) b += static_cast<int>(course);
    while (b > 360) b -= 360;
    while (b < 0) b += 360;
  }
  float n = static_cast<float>(sums.count);
  float q = (sums.s * sums.s + sums.c * sums.c) / (n * n) * 8.0f;
  int quality = static_cast<int>(std::clamp(q, 0.0f, 8.0f));
  return right("000" + intText(b), 3) + "/" + intText(hitsValue) + "0" + intText(quality);
}

void ReadDfUnit(Kivo& kivo) {
  Sensors& g = kivo.sensors;
  SerialPort* port = kivo.dev.channel[2];
  std::string& buf = g.dfBuffer;
  auto take = [&] {
    if (port && port->waiting() > 0) buf += port->readAll();
  };
  take();
  while (buf.size() >= 254) buf.erase(0, 80);
  if (buf.size() < 8) {
    waitSeconds(kivo, 1);
    take();
    while (buf.size() >= 254) buf.erase(0, 80);
  }
  std::string text = DfResult(kivo, buf);
  if (text == "none") return;
  std::string tag = kivo.settings.dfAttached == 99 ? "/DSI" : "/X9DFU";
  std::string own = padTo(kivo.lists.pList[0], positionRecordWidth);
  setField(own, plist::symbol, "\\");
  setField(own, plist::comment, "/" + text + tag + " DF Brg/Qual");
  setPositionRecord(kivo.lists, 0, std::move(own));
  Screen& s = kivo.dev.screen;
  s.locate(1, 17);
  s.print(repeat(' ', 34), false);
  s.locate(1, 17);
  s.print(" DF Bearing/Hits-Quality = " + text, false);
  s.box(132, 0, 402, s.cellHeight(), colours::lightMagenta);
}

void BeamHeadingOwn(Kivo& kivo) {
  const std::string own = padTo(kivo.lists.pList[0], positionRecordWidth);
  std::string buffer = padTo(
      field(own, plist::paddedCall) + kivo.core.dtgPadded + "+" + kivo.core.dtg + fieldOn(own, plist::enteredSlash),
      positionRecordWidth);
  BeamHeadingEntry(kivo, buffer);
  StorePositionRecord(kivo, 0, buffer);
}

void BeamHeadingEntry(Kivo& kivo, std::string& record) {
  record = padTo(record, positionRecordWidth);
  openPrompt(kivo);
  std::string answer = trim(inputLine(kivo, "Beam Heading (end with R if Relative)? "));
  double heading;
  if (upper(right(answer, 1)) != "R") {
    heading = val(answer);
  } else {
    heading = val(fieldView(record, plist::course)) + val(leftView(answer, static_cast<int>(answer.size()) - 1));
    if (heading > 360) heading -= 360;
  }
  std::string headingText = right("000" + numberDigits(std::fabs(heading)), 3);
  if (headingText != "000") {
    promptRowText(kivo, "Enter 1 to 8 Quality (8)? _");
    std::string key = waitKey(kivo);
    if (key.empty()) key = "8";
    std::string quality = key.size() == 1 && key[0] >= '1' && key[0] <= '8' ? "90" + key : "000";
    setField(record, plist::symbol, "\\");
    setField(record, plist::comment, "/" + headingText + "/" + quality + "/DF-BRG/QAL");
    promptRowText(kivo, "(P)ermanent  or  (T)emporary (canceled after 3 hrs)(T)? _");
    if (waitKey(kivo) != "P") kivo.sensors.beamHeadingTime = now(kivo);
    restartPositionReports(kivo.schedule, 5, now(kivo));
    openPrompt(kivo);
    std::string frequency = inputLine(kivo, "What frequency? ", 20);
    if (!frequency.empty()) setField(record, plist::dfFrequency, " on " + frequency);
    closePrompt(kivo);
  }
  if (kivo.settings.wxAttached) {
    setWxAttached(kivo.settings, false);  // the own symbol is no longer the weather symbol
    kivo.dev.speaker->beep();
    promptRowText(kivo, "Your WX reporting is NOW OFF.  You must ReSTART KIVO to resume WX reporting...");
    kivo.dev.speaker->beep();
  }
}

void CancelOldBeamHeading(Kivo& kivo) {
  Sensors& g = kivo.sensors;
  if (g.beamHeadingTime == 0) return;
  // Time since entry, counted on through midnight (the clock drops to 0).
  double elapsed = now(kivo) - g.beamHeadingTime;
  if (elapsed < 0) elapsed += 86400;
  if (elapsed <= 10800) return;
  setPositionRecord(
      kivo.lists, 0,
      padTo(field(kivo.lists.pList[0], span(plist::call, plist::symbol)) + "Beam heading canceled after 3 hours",
            positionRecordWidth));
  g.beamHeadingTime = 0;
}

}  // namespace kivo
