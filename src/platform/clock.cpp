#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace kivo {

namespace {

// Division that rounds towards minus infinity, so times before 1970 still
// split into a day and a non-negative time of day.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && isLeap(y)) return 29;
  return days[m - 1];
}

std::string twoDigits(int64_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", int(v % 100));
  return buf;
}

}  // namespace

// Days since the epoch by the era method (400-year cycles of 146097 days).
int64_t daysFromCivil(int y, int m, int d) {
  int64_t yy = int64_t(y) - (m <= 2 ? 1 : 0);
  const int64_t era = floorDiv(yy, 400);
  const int64_t yoe = yy - era * 400;                         // [0, 399]
  const int64_t mp = (m + 9) % 12;                            // March = 0
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;             // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t days, int& y, int& m, int& d) {
  days += 719468;
  const int64_t era = floorDiv(days, 146097);
  const int64_t doe = days - era * 146097;                                    // [0, 146096]
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool validDate(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

int64_t Clock::localMicros() { return baseLocalMicros() + offsetMicros_; }

double Clock::now() { return double(floorMod(localMicros(), microsPerDay)) / microsPerSecond; }

std::string Clock::dateText() {
  int y, m, d;
  civilFromDays(floorDiv(localMicros(), microsPerDay), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, d, y % 10000);
  return buf;
}

std::string Clock::timeText() {
  const int64_t ofDay = floorMod(localMicros(), microsPerDay);
  int64_t secs = ofDay / microsPerSecond;
  if (ofDay % microsPerSecond >= microsPerSecond / 2) ++secs;
  // Rounding up past midnight would show 00:00 beside yesterday's date (a
  // day-group 24 hours behind); hold at the day's last second instead.
  if (secs >= 86400) secs = 86399;
  return twoDigits(secs / 3600) + ":" + twoDigits(secs / 60 % 60) + ":" + twoDigits(secs % 60);
}

bool Clock::setTimeOfDay(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0 || seconds >= 86400) return false;
  const int64_t current = localMicros();
  const int64_t dayStart = floorDiv(current, microsPerDay) * microsPerDay;
  int64_t target = dayStart + std::llround(seconds * microsPerSecond);
  if (target >= dayStart + microsPerDay) target = dayStart + microsPerDay - 1;
  offsetMicros_ += target - current;
  return true;
}

bool Clock::setDate(int year, int month, int day) {
  if (!validDate(year, month, day)) return false;
  const int64_t current = localMicros();
  const int64_t target = daysFromCivil(year, month, day) * microsPerDay + floorMod(current, microsPerDay);
  offsetMicros_ += target - current;
  return true;
}

int64_t SystemClock::baseLocalMicros() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The zone offset only changes on a second's boundary; the station asks
  // for the time many times a second.
  static thread_local time_t offsetSecond = -1;
  static thread_local long gmtoff = 0;
  if (ts.tv_sec != offsetSecond) {
    struct tm local {};
    time_t t = ts.tv_sec;
    gmtoff = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
    offsetSecond = ts.tv_sec;
  }
  return (int64_t(ts.tv_sec) + gmtoff) * microsPerSecond + ts.tv_nsec / 1000;
}

void SystemClock::sleep(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  // No single wait of the station is longer than a day; a larger request is
  // a fault upstream and must not hang the program for ever.
  if (seconds > 86400) seconds = 86400;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

VirtualClock::VirtualClock(int year, int month, int day, int hour, int minute, double second) {
  if (!std::isfinite(second)) second = 0;
  micros_ = (daysFromCivil(year, month, day) * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60) * microsPerSecond +
            std::llround(second * microsPerSecond);
}

void VirtualClock::advance(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  if (seconds > 1e9) seconds = 1e9;  // keeps the sum far from overflow
  micros_ += std::llround(seconds * microsPerSecond);
}

bool VirtualClock::parse(const std::string& text, int& y, int& mo, int& d, int& h, int& mi, double& s) {
  // Fixed layout: YYYY-MM-DD HH:MM:SS with an optional fraction of a second.
  const std::string layout = "NNNN-NN-NN NN:NN:NN";
  if (text.size() < layout.size()) return false;
  for (size_t i = 0; i < layout.size(); ++i) {
    const char c = text[i];
    if (layout[i] == 'N') {
      if (c < '0' || c > '9') return false;
    } else if (c != layout[i]) {
      return false;
    }
  }
  auto num = [&](size_t pos, size_t len) {
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  double frac = 0;
  if (text.size() > layout.size()) {
    if (text[layout.size()] != '.' || text.size() == layout.size() + 1) return false;
    double scale = 0.1;
    for (size_t i = layout.size() + 1; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      frac += (text[i] - '0') * scale;
      scale /= 10;
    }
  }
  const int yy = num(0, 4), mm = num(5, 2), dd = num(8, 2);
  const int hh = num(11, 2), mn = num(14, 2), ss = num(17, 2);
  if (!validDate(yy, mm, dd) || hh > 23 || mn > 59 || ss > 59) return false;
  y = yy;
  mo = mm;
  d = dd;
  h = hh;
  mi = mn;
  s = ss + frac;
  return true;
}

}  // namespace kivo
