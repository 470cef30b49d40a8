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
  // "hh:mm:ss"; hundredths of 50 or more round up to the next second.
  std::string timeText();
  // Moves the program clock so that now() reads `seconds` (same date).
  void setTimeOfDay(double seconds);
  // Moves the program clock to a date as well (used when a GPS gives one).
  void setDate(int year, int month, int day);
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
  // Parses "YYYY-MM-DD HH:MM:SS"; false on bad text.
  static bool parse(const std::string& text, int& y, int& mo, int& d, int& h, int& mi, double& s);
  void sleep(double seconds) override { advance(seconds); }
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

}  // namespace kivo
