/*
 * Turns a weather station's hexadecimal data line into weather text and prints a stored entry's
 * weather on the top row. ParseSensorData takes wind and temperature straight from the digits,
 * while rainText compares the counter with totals kept in Sensors and updates them, so a call with
 * a usable gauge is not free of side effects.
 */
#include "sensors/raw_weather.h"

#include <cstdlib>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "stations/lists.h"

namespace kivo {

namespace {

// Decimal digits without a sign, zero-padded, the right-most `width`.
std::string digitsText(long long n, int width) { return right(repeat('0', width) + intText(std::llabs(n)), width); }

// Rain in tenths of an inch over the last hour and the last day, from the
// scaled counter and the history of 10-minute slots and hours.
std::string rainText(Kivo& kivo, int counter, int units) {
  // Leaves before the history is touched, so received data (99) cannot mix with the local gauge's
  // totals.
  if (units <= 0 || units == 99) return {};
  Sensors& g = kivo.sensors;
  // Widened before multiplying so the product cannot overflow; with units 100, a counter of 250
  // gives 25 tenths.
  int rain = static_cast<int>(static_cast<long long>(counter) * 10 / units);
  std::string time = kivo.dev.clock->timeText();  // hh:mm:ss
  // "14:37:05" gives slot 3 and hour 14.
  int slot = static_cast<int>(val(midView(time, 4, 1)));
  int hour = static_cast<int>(val(midView(time, 1, 2)));
  if (slot < 0 || slot > 5) slot = 0;
  if (hour < 0 || hour > 23) hour = 0;
  if (g.rainSlots[7] == 9) {  // the first reading since start
    // Every total starts at the present one, so the first reading reports no rain.
    for (int i = 0; i <= 5; ++i) g.rainSlots[i] = rain;
    g.rainSlots[7] = slot;
    for (int i = 0; i <= 24; ++i) g.rainHours[i] = rain;
    g.rainHours[26] = hour;
  }
  // The slot still holds the total saved when it last ended, almost an hour ago: 130 now against
  // 125 gives "/R05". The hour entry does the same for a day, so both are read before the updates
  // below.
  int lastHour = rain - g.rainSlots[slot];
  int lastDay = rain - g.rainHours[hour];
  std::string text = "/R" + digitsText(lastHour, 2);
  if (lastDay != 0) text += "/P" + digitsText(lastDay, 2);
  int seenSlot = g.rainSlots[7];
  if (seenSlot != slot) {
    if (seenSlot >= 0 && seenSlot <= 5) g.rainSlots[seenSlot] = rain;  // the slot just finished
    g.rainSlots[7] = slot;
  }
  int seenHour = g.rainHours[26];
  if (seenHour != hour) {
    if (seenHour >= 0 && seenHour <= 23) g.rainHours[seenHour] = rain;
    g.rainHours[26] = hour;
  }
  return text;
}

}  // namespace

int HexDigitValue(const std::string& character) {
  if (character.empty()) return 0;
  char c = character[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string ParseSensorData(Kivo& kivo, const std::string& data, int units) {
  auto digit = [&](int col) { return HexDigitValue(mid(data, col, 1)); };
  // Sixteen steps of 22.5 degrees, fractions dropped: "4" gives 90, "1" gives 22.
  int direction = static_cast<int>(static_cast<float>(digit(3)) * 22.5f);
  int speed = 16 * digit(4) + digit(5);
  // The "#" format counts wind in units 1.6 times finer.
  if (mid(data, 2, 1) == "#") speed = static_cast<int>(static_cast<float>(speed) / 1.6f);
  // The offset allows for cold: "70" is 112 - 56 = 56, "33" is 51 - 56 = -5, written "-05".
  int temperature = 16 * digit(6) + digit(7) - 56;
  int rain = 4096 * digit(12) + 256 * digit(13) + 16 * digit(14) + digit(15);
  std::string directionText = digitsText(direction, 3);
  // North is written as 360, not 000.
  if (directionText == "000") directionText = "360";
  std::string temperatureText = temperature < 0 ? "-" + digitsText(temperature, 2) : digitsText(temperature, 3);
  return "_" + directionText + "/" + digitsText(speed, 3) + "/T" + temperatureText + rainText(kivo, rain, units) +
         "/U-II(auto)" + repeat(' ', 8);
}

void ShowWeatherLine(Kivo& kivo, int index) {
  if (index < 0 || index > kivo.lists.pListLast()) return;
  const std::string& record = kivo.lists.pList[static_cast<size_t>(index)];
  std::string w = fieldOn(record, plist::weather);
  auto at = [&](int from, int len) { return mid(w, from, len); };
  const std::string degree(1, static_cast<char>(248));
  Screen& s = kivo.dev.screen;
  s.locate(1, 17);
  s.print(" " + field(record, plist::call), false);
  // Columns match ParseSensorData's text: "_090/012/T056/R05" shows 090:12 MPH, 056 degrees and
  // 0.5 in. NWS entries show 30 characters of their own text instead.
  if (at(2, 3) != "NWS") {
    std::string text = at(2, 3) + ":" + at(7, 2) + " MPH " + at(11, 3) + degree + "F ";
    std::string kind = at(15, 1);
    if (kind == "R") text += at(16, 1) + "." + at(17, 1) + " in";
    else if (kind == "D") text += "Dp " + at(16, 3) + degree;
    else text += repeat(' ', 7);
    s.print(text, false);
  } else {
    s.print(at(9, 30), true);
  }
  s.box(132, 0, 402, s.cellHeight(), colours::lightBlue);
}

}  // namespace kivo
