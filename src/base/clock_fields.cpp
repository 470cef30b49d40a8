// The clock fields and the waits every dialogue uses.
#include "base/clock_fields.h"

#include "base/kivo.h"
#include "base/text.h"
#include "platform/input_wake.h"
#include "platform/signals.h"

namespace kivo {

double now(Kivo& kivo) {
  kivo.core.now = kivo.dev.clock->now();
  return kivo.core.now;
}

bool stopRequested(Kivo& kivo) {
  return kivo.core.quitRequested || stopSignalled() || (kivo.dev.display && kivo.dev.display->closeRequested());
}

void keepWindowAlive(Kivo& kivo) {
  if (!kivo.dev.display) return;
  // While the background step draws, the window keeps the dialogue's screen.
  const CoreState& c = kivo.core;
  kivo.dev.display->pump(c.screenHeld && c.heldScreen ? *c.heldScreen : kivo.dev.screen);
}

void updateClock(Kivo& kivo) {
  CoreState& c = kivo.core;
  std::string date = kivo.dev.clock->dateText();  // mm-dd-yyyy
  std::string time = kivo.dev.clock->timeText();  // hh:mm:ss
  std::string day = mid(date, 4, 2), hour = mid(time, 1, 2), minute = mid(time, 4, 2);
  c.dtg = day + hour + minute;
  c.dtgPadded = c.dtg + " ";
  c.monthNow = mid(date, 7, 4) + "-" + mid(date, 1, 2);
  c.entryStamp = (kivo.settings.utcOffset == 0 ? "z" : "@") + c.dtg;
  c.dayNow = static_cast<int>(val(day));
  c.hourNow = static_cast<int>(val(hour));
  c.minuteNow = static_cast<int>(val(minute));
}

void waitSeconds(Kivo& kivo, double seconds) {
  double start = now(kivo);
  while (true) {
    double t = now(kivo);
    if (t < start) start = t;  // midnight: the wait restarts from 0
    double left = start + seconds - t;
    if (left < 0 || (left == 0 && seconds <= 0)) return;
    keepWindowAlive(kivo);
    // Sleep in short steps so the window stays alive during long waits.
    kivo.dev.clock->sleep(left < 0.05 ? left + 1e-6 : 0.05);
  }
}

void runHousekeeping(Kivo& kivo) {
  if (kivo.core.housekeeping) kivo.core.housekeeping(kivo);
}

void runBackgroundStep(Kivo& kivo, uint64_t inputMark, double maxSleep) {
  if (kivo.core.backgroundStep) kivo.core.backgroundStep(kivo, inputMark, maxSleep);
  else kivo.dev.clock->sleep(maxSleep < 0.02 ? maxSleep : 0.02);
}

void waitSecondsListening(Kivo& kivo, double seconds) {
  double start = now(kivo);
  while (!stopRequested(kivo)) {
    double t = now(kivo);
    if (t < start) start = t;  // midnight: the wait restarts from 0
    double left = start + seconds - t;
    if (left <= 0) return;
    keepWindowAlive(kivo);
    runBackgroundStep(kivo, inputMark(), left + 1e-6);
  }
}

}  // namespace kivo
