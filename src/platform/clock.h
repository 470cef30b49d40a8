#pragma once
// The PC clock: local time of day in seconds since midnight, the date and
// time texts, and a program clock offset the station may set (it never
// changes the machine's own clock).
#include <cstdint>
#include <string>

namespace kivo {

class Clock {
public:
  virtual ~Clock() = default;

  // Seconds since local midnight with fractions; drops to 0 at midnight.
  double now();
  std::string dateText();  // "mm-dd-yyyy"
  // "hh:mm:ss"; hundredths of 50 or more round up to the next second. The
  // last half second of the day shows "23:59:59" rather than "00:00:00", so
  // the time text never runs ahead of the date text.
  std::string timeText();
  // Moves the program clock so that now() reads `seconds` (same date).
  // Returns false (and changes nothing) unless 0 <= seconds < 86400.
  bool setTimeOfDay(double seconds);
  // Moves the program clock to a date as well (used when a GPS gives one),
  // keeping the time of day. Returns false (and changes nothing) on a date
  // that does not exist or a year outside 1..9999.
  bool setDate(int year, int month, int day);
  // Sleeps; a virtual clock advances at once instead.
  virtual void sleep(double seconds) = 0;
  // Local time in microseconds since 1970-01-01 00:00 local, program offset
  // included.
  int64_t localMicros();
  virtual bool isVirtual() const = 0;

protected:
  virtual int64_t baseLocalMicros() = 0;  // without the program offset

private:
  int64_t offsetMicros_ = 0;
};

// The machine's clock in local time.
class SystemClock final : public Clock {
public:
  void sleep(double seconds) override;
  bool isVirtual() const override { return false; }

protected:
  int64_t baseLocalMicros() override;
};

// A clock that starts at a given local date and time and moves only when
// slept on or advanced.
class VirtualClock final : public Clock {
public:
  VirtualClock(int year, int month, int day, int hour, int minute, double second);
  // Parses "YYYY-MM-DD HH:MM:SS" (seconds may carry a fraction, "12:00:00.5");
  // false on bad text or a field out of range (month 13, 30 February, 24:00).
  static bool parse(const std::string& text, int& y, int& mo, int& d, int& h, int& mi, double& s);
  void sleep(double seconds) override { advance(seconds); }
  // Moves the clock forward; negative or non-finite amounts are ignored.
  void advance(double seconds);
  bool isVirtual() const override { return true; }

protected:
  int64_t baseLocalMicros() override { return micros_; }

private:
  int64_t micros_;
};

// Days since 1970-01-01 of a civil date, and back.
int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(int64_t days, int& y, int& m, int& d);
// True when the date exists (proleptic Gregorian calendar).
bool validDate(int y, int m, int d);

constexpr int64_t microsPerSecond = 1000000;
constexpr int64_t microsPerDay = 86400 * microsPerSecond;

}  // namespace kivo
