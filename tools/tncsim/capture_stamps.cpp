/*
 * Makes recorded packet lines look current by rewriting the day and time digits inside them.
 * captureBase scans the whole capture for its earliest stamps, and restampLine turns each later
 * stamp into an offset from that base, adds it to a given start time and writes the result over
 * the old digits. Both go through the same recognisers, so what sets the base is also what gets
 * moved. Digits are replaced one for one, so positions found before a write still hold after it.
 */
#include "tncsim/capture_stamps.h"

#include <algorithm>

namespace kivo {

namespace {

constexpr int64_t microsPerMinute = 60'000'000;

bool digits(const std::string& s, size_t at, size_t n) {
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Checks nothing itself: digits() must already have accepted both positions.
int number(const std::string& s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// Where a "DDHHMM" stamp starts at `at` (just after its type character):
// "/", "@", "*" or "z" before, six digits of a real day and time, then "/"
// or "z".
bool stampAt(const std::string& s, size_t at) {
  // The test for 0 protects the look at s[at - 1]; the 7 covers six digits plus the character
  // after them.
  if (at == 0 || at + 7 > s.size() || !digits(s, at, 6)) return false;
  const char type = s[at - 1], after = s[at + 6];
  if (type != '/' && type != '@' && type != '*' && type != 'z') return false;
  if (after != '/' && after != 'z') return false;
  const int day = number(s, at), hour = number(s, at + 2), minute = number(s, at + 4);
  return day >= 1 && day <= 31 && hour <= 23 && minute <= 59;
}

// Stamp "091230" gives 9 * 1440 + 12 * 60 + 30 = 13710.
int stampMinutes(const std::string& s, size_t at) {
  return number(s, at) * 1440 + number(s, at + 2) * 60 + number(s, at + 4);
}

size_t payloadStart(const std::string& line) {
  // Without a colon the payload is empty, so such a line is neither scanned nor changed.
  const size_t colon = line.find(':');
  return colon == std::string::npos ? line.size() : colon + 1;
}

// v must be 0 to 99, or the characters written are not digits.
void twoDigits(std::string& s, size_t at, int64_t v) {
  s[at] = static_cast<char>('0' + v / 10);
  s[at + 1] = static_cast<char>('0' + v % 10);
}

// The comma-separated fields of a $GPRMC sentence at `at`: where its time
// (field 1) and date (field 9) begin, when both are six digits.
bool rmcFields(const std::string& s, size_t at, size_t& time, size_t& date) {
  if (s.compare(at, 7, "$GPRMC,") != 0) return false;
  size_t field = at + 7;
  time = field;
  // Eight commas lie between the start of field 1 and the start of field 9.
  for (int n = 1; n < 9; ++n) {
    field = s.find(',', field);
    if (field == std::string::npos) return false;
    ++field;
  }
  date = field;
  // Only the time is range-checked, because the old date is overwritten without being read.
  return digits(s, time, 6) && digits(s, date, 6) && number(s, time) <= 23 && number(s, time + 2) <= 59 &&
         number(s, time + 4) <= 59;
}

int rmcSecondsAt(const std::string& s, size_t time) {
  return number(s, time) * 3600 + number(s, time + 2) * 60 + number(s, time + 4);
}

// Year, month and day of a day count since 1970-01-01 (proleptic Gregorian).
struct Date {
  int64_t year;
  int month, day;
};
Date civil(int64_t days) {
  // Counts from 1 March of year 0, so a leap day falls at the end of its year. Day 0 becomes
  // 719468: era 4, year 369 of the era, day 306 of that year, which comes out as 1 January 1970.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Plain division rounds toward zero; this rounds down for a positive b, so floorDiv(-1, 60) is -1
// and the remainder stays non-negative before 1970.
int64_t floorDiv(int64_t a, int64_t b) { return (a >= 0 ? a : a - b + 1) / b; }

void fixChecksum(std::string& s, size_t dollar) {
  const size_t star = s.find('*', dollar);
  // A sentence without "*" and two characters after it is left as it is.
  if (star == std::string::npos || star + 3 > s.size()) return;
  unsigned sum = 0;
  for (size_t i = dollar + 1; i < star; ++i) sum ^= static_cast<unsigned char>(s[i]);
  static const char hex[] = "0123456789ABCDEF";
  s[star + 1] = hex[(sum >> 4) & 15];
  s[star + 2] = hex[sum & 15];
}

}  // namespace

CaptureBase captureBase(const std::vector<std::string>& lines) {
  CaptureBase base;
  for (const std::string& line : lines) {
    for (size_t i = payloadStart(line) + 1; i < line.size(); ++i)
      if (stampAt(line, i)) {
        const int m = stampMinutes(line, i);
        // A negative base means none found yet, so the first stamp is taken whatever its value.
        if (base.stampMinutes < 0 || m < base.stampMinutes) base.stampMinutes = m;
      }
    size_t time = 0, date = 0;
    const size_t rmc = line.find("$GPRMC,", payloadStart(line));
    if (rmc != std::string::npos && rmcFields(line, rmc, time, date)) {
      const int t = rmcSecondsAt(line, time);
      if (base.rmcSeconds < 0 || t < base.rmcSeconds) base.rmcSeconds = t;
    }
  }
  return base;
}

std::string restampLine(const std::string& line, const CaptureBase& base, int64_t startMicros, int64_t nowMicros) {
  std::string out = line;
  const size_t payload = payloadStart(out);
  if (base.stampMinutes >= 0) {
    for (size_t i = payload + 1; i < out.size(); ++i) {
      if (!stampAt(out, i)) continue;
      const int64_t offset = std::max(0, stampMinutes(out, i) - base.stampMinutes);
      // Lines may be played faster than they were recorded, so the shifted time can run ahead of
      // the clock; the cap keeps a report from being stamped in the future.
      const int64_t at = std::min(startMicros + offset * microsPerMinute, nowMicros);
      const int64_t minutes = floorDiv(at, microsPerMinute);
      const int64_t days = floorDiv(minutes, 1440);
      const int64_t ofDay = minutes - days * 1440;
      twoDigits(out, i, civil(days).day);
      twoDigits(out, i + 2, ofDay / 60);
      twoDigits(out, i + 4, ofDay % 60);
      // Together with the loop's own step this resumes just past the closing character, which may
      // still serve as the type character of a following stamp.
      i += 6;
    }
  }
  size_t time = 0, date = 0;
  const size_t rmc = out.find("$GPRMC,", payload);
  if (base.rmcSeconds >= 0 && rmc != std::string::npos && rmcFields(out, rmc, time, date)) {
    const int64_t offset = std::max(0, rmcSecondsAt(out, time) - base.rmcSeconds);
    const int64_t at = std::min(startMicros + offset * 1'000'000, nowMicros);
    const int64_t seconds = floorDiv(at, 1'000'000);
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t ofDay = seconds - days * 86400;
    const Date d = civil(days);
    twoDigits(out, time, ofDay / 3600);
    // Second 45296 of the day splits into 12, 34 and 56.
    twoDigits(out, time + 2, ofDay / 60 % 60);
    twoDigits(out, time + 4, ofDay % 60);
    twoDigits(out, date, d.day);
    twoDigits(out, date + 2, d.month);
    twoDigits(out, date + 4, ((d.year % 100) + 100) % 100);
    // Has to follow all six writes, since the checksum covers the digits they change.
    fixChecksum(out, rmc);
  }
  return out;
}

}  // namespace kivo
