/*
 * Derives what the map needs from a P-list record and plots one station with it. stationFieldsOf
 * collects colour, age, position and motion; PlotStation applies the display filter, projects the
 * position, may dead-reckon it, then draws symbol, course vector, DF line and label. The index
 * version stores fresh fields in kivo.plot.fields first, and the pixel results of a drawn station
 * stay in kivo.plot.
 */
#include "map/station_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/dead_reckoning.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "base/screen_draw.h"
#include "base/position_text.h"

namespace kivo {

namespace {

// Hours since the start of the month of a DDHHMM text.
double monthHours(std::string_view ddhhmm) {
  // Day 15 at 12:30, "151230", gives 360 + 12 + 0.5 = 372.5.
  return 24 * val(midView(ddhhmm, 1, 2)) + val(midView(ddhhmm, 3, 2)) + val(midView(ddhhmm, 5, 2)) / 60;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

double AgeHours(const Kivo& kivo, std::string_view field) {
  const double now = monthHours(kivo.core.dtg);
  double then = monthHours(mid(field, 2, 6));
  const char t = field.empty() ? ' ' : field[0];
  // The date-time group is taken as local time, so a UTC stamp is shifted before the two are
  // compared.
  if (t == 'z' || t == 'Z') then += kivo.settings.utcOffset;
  double age = now - then;
  // 744 hours are 31 days. On day 1 at 02:00 (26) a stamp of day 31 at 23:00 (767) gives -741,
  // which becomes 3 hours. A stamp at most 0.1 hour ahead just loses its sign: 3 minutes ahead
  // reads as 3 minutes old.
  if (age < -0.1) age += 744;
  else if (age < 0) age = -age;
  // A day number beyond the month (a damaged record) can leave the age
  // negative even after the month rule; an age is never below 0.
  if (!(age >= 0)) age = 0;
  return std::min(age, 48.0);
}

ColourAndAge StationColour(const Kivo& kivo, const std::string& record) {
  const std::string r = padTo(record, positionRecordWidth);
  const char type = fieldChar(r, plist::type);
  ColourAndAge c;
  c.symbol = fieldChar(r, plist::symbol);
  c.colour = colours::lightRed;
  if (type == '@' || type == '!' || type == 'z') c.colour = colours::white;
  if (type == '*') c.colour = colours::lightMagenta;
  if (type == '[' || type == '/') c.colour = kivo.tnc.afterCutover ? colours::lightGrey : colours::white;
  if (type == '_') c.colour = colours::brown;
  if (c.symbol == '_') c.colour = colours::lightBlue;
  if (type == '-') c.symbol = ' ';
  if (upper(field(r, plist::wideNote)) == "WIDE") c.colour = colours::lightGreen;
  // Grey follows the time of receipt, while c.age below prefers the report's own time, so the two
  // can disagree.
  if (AgeHours(kivo, field(r, span(plist::callGap, plist::received))) > 2) c.colour = colours::darkGrey;
  // Has to stay last: a "+" record is yellow even when its receipt is over 2 hours old.
  if (type == '+') c.colour = colours::yellow;
  // A report without its own time ("******") is as old as its receipt;
  // read as a time it would always count as 48 hours old.
  c.age = allDigits(field(r, plist::entered)) ? AgeHours(kivo, field(r, span(plist::type, plist::entered)))
                                              : AgeHours(kivo, field(r, span(plist::callGap, plist::received)));
  return c;
}

Motion RecordMotion(const std::string& record) {
  Motion m;
  if (field(record, plist::courseSlash) == "/") {
    const std::string course = field(record, plist::course), speed = field(record, plist::speed);
    // A "%" in either field makes that value 0 instead of a partly read number.
    m.course = instr(course, "%") ? 0 : val(course);
    m.speed = instr(speed, "%") ? 0 : val(speed);
    if (!std::isfinite(m.course)) m.course = 0;
    if (!std::isfinite(m.speed)) m.speed = 0;
  }
  m.dfBearing = field(record, plist::dfBearing);
  m.dfQuality = field(record, plist::dfQuality);
  return m;
}

StationFields stationFieldsOf(const Kivo& kivo, const std::string& record, int index) {
  StationFields f;
  f.index = index;
  f.record = padTo(record, positionRecordWidth);
  f.call = rtrim(field(f.record, plist::call));
  const ColourAndAge c = StationColour(kivo, f.record);
  f.colour = c.colour;
  f.age = c.age;
  f.symbol = c.symbol;
  std::string name;
  PositionFromRecord(f.record, name, f.lat, f.lon);
  // 0/0 stands for no position; PlotStation skips such a station.
  if (!std::isfinite(f.lat) || !std::isfinite(f.lon)) f.lat = f.lon = 0;
  const Motion m = RecordMotion(f.record);
  f.course = m.course;
  f.speed = m.speed;
  f.dfBearing = m.dfBearing;
  f.dfQuality = m.dfQuality;
  f.comment = field(f.record, plist::comment);
  return f;
}

void LoadStationFields(Kivo& kivo, int index) {
  // An index off either end picks the nearest entry.
  index = std::clamp(index, 0, kivo.lists.pListLast());
  const StationLists& l = kivo.lists;
  kivo.plot.fields = stationFieldsOf(kivo, l.pList[static_cast<size_t>(index)], index);
}

namespace {

bool shown(const Kivo& kivo, const StationFields& f) {
  const MapView& m = kivo.map;
  if (m.showAllSymbols) return true;
  // "L" is the latest-only filter, not a symbol to match, so it is excluded here.
  if (!m.selectedSymbol.empty() && m.selectedSymbol[0] == f.symbol && m.selectedSymbol != "L") return true;
  if (kivo.core.keyText == "*") return true;
  // Colour 8 is the dark grey StationColour gives when the receipt is over 2 hours old; a yellow
  // "+" record passes at any age.
  if (m.selectedSymbol == "L") return f.colour != 8;
  // "#": the filter without a symbol shows the stations marked on the list.
  if (m.selectedSymbol.empty() && f.index >= 0 && f.index <= kivo.lists.pListLast())
    return kivo.lists.markFlags[static_cast<size_t>(f.index)] != 0;
  return false;
}

}  // namespace

// When the station has no position, is filtered out or projects to a non-finite pixel, the result
// has drawn = false and kivo.plot keeps the pixel values of the previous plot.
PlotResult PlotStation(Kivo& kivo, const StationFields& f, int colour) {
  PlotResult out;
  const MapView& m = kivo.map;
  if (f.lat == 0 && f.lon == 0) return out;
  if (!shown(kivo, f)) return out;
  double x = ScreenX(kivo, f.lon), y = ScreenY(kivo, f.lat);
  if (!std::isfinite(x) || !std::isfinite(y)) return out;

  // Comes before DrawSymbol, so that symbol, vector and label use the x and y left by the dead
  // reckoning. A course or speed of 0 counts as none.
  if (kivo.settings.drEnabled && !kivo.plot.deadReckoningHeld && f.speed != 0 && f.course != 0 && f.symbol != '_') {
    DeadReckonStation(kivo, f, x, y);
    colour = colours::lightCyan;
  }
  DrawSymbol(kivo, x, y, f.symbol, colour);

  double endX = x, endY = y;
  if (m.showHeading && f.course != 0 && f.speed >= 0) {
    // The logarithm keeps the vector short for fast stations: speed 0 gives about 6 pixels, speed
    // 60 about 37. Adding 2 keeps the length positive at speed 0.
    const double length = 9 * std::log(f.speed + 2);
    // Turns a compass course into a mathematical angle in radians: 90 (east) becomes 0. Screen y
    // grows downwards, hence the minus for endY.
    const double a = (90 - f.course) / 57.3;
    endX = x + length * std::cos(a) / m.cosLat;
    endY = y - length * std::sin(a) * kivo.core.verticalScale;
    if (f.symbol != ' ') mapLine(kivo, x, y, endX, endY, colours::white);
  }

  if (f.symbol == '\\') {
    const double bearing = val(f.dfBearing), quality = val(f.dfQuality);
    if (bearing > 0 && quality >= 1 && m.showHeading && std::isfinite(bearing) && std::isfinite(quality)) {
      // Only the part of the quality below 100 counts. 305 gives q = 5 and the pattern 4^5 - 1 =
      // 0x03FF, ten of sixteen bits set; from q = 8 on all bits are set.
      const double q = quality - 100 * std::floor(quality / 100);
      const uint16_t pattern = q >= 8 ? 0xFFFF : static_cast<uint16_t>(std::pow(4.0, std::floor(q)) - 1);
      const double length = std::min(4 * m.range, 512.0);
      const LatLonOffset d = DeadReckonOffset(kivo, bearing, length);
      mapLine(kivo, x, y, ScreenX(kivo, f.lon - d.dLon), ScreenY(kivo, f.lat + d.dLat), colours::yellow, pattern);
    }
  }

  // An overlay (table character "A"-"Z" or "0"-"9" in column 34) is written
  // beside the call; the symbol is the primary one of the same character.
  const char table =
      fieldView(f.record, plist::positionSlash).empty() ? '/' : fieldChar(f.record, plist::positionSlash);
  const bool overlay = (table >= 'A' && table <= 'Z') || (table >= '0' && table <= '9');
  if (m.showCalls) DrawStationLabel(kivo, x, y, f.symbol, f.age, overlay ? f.call + " " + table : f.call);

  out = {true, x, y, endX, endY};
  kivo.plot.symbolX = x, kivo.plot.symbolY = y;
  kivo.plot.vectorEndX = endX, kivo.plot.vectorEndY = endY;
  return out;
}

void PlotStation(Kivo& kivo, int index) {
  // The fields are derived again: the age (and so the colour and the
  // dead-reckoned point) moves with the clock.
  LoadStationFields(kivo, index);
  // A copy, so a change to kivo.plot.fields during the plot cannot alter the station being drawn.
  const StationFields fields = kivo.plot.fields;
  PlotStation(kivo, fields, fields.colour);
}

void DrawStationLabel(Kivo& kivo, double x, double y, char symbol, double age, const std::string& call) {
  const double vs = kivo.core.verticalScale;
  const double range = kivo.map.range;
  if (!(14 * vs < y && y < 349 * vs && 8 < x && x < 616)) return;
  // These symbols stand for areas: areaShape outlines them at close range, and each label starts
  // at twice the range where its outline ends.
  if (symbol == '?' && range < 8) return;
  if (symbol == 'q' && range < 128) return;
  if (symbol == 'c' && range < 1024) return;
  if (symbol == ' ') return;
  if (kivo.core.keyText == "J" && age > 2) return;
  if (kivo.core.keyText == "*") return;
  // Characters that fit before pixel 616: x = 560 leaves 7, written in columns 73 to 79.
  const int width = static_cast<int>(std::nearbyint((616 - x) / 8));
  const std::string text = left(rtrim(call), width);
  const int row = static_cast<int>(std::nearbyint(y / (14 * vs)));
  const int col = static_cast<int>(std::nearbyint(x / 8 + 3));
  if (text.empty()) return;
  mapText(kivo, row, col, text);
}

}  // namespace kivo
