#include "platform/speaker.h"

#include <cmath>

#include "platform/clock.h"

namespace kivo {

namespace {
// The PC timer counted ticks in 16 bits; nothing longer was ever asked of it.
constexpr double maxTicks = 65535;
}  // namespace

void SilentSpeaker::tone(double /*frequency*/, double ticks) {
  if (background_) return;
  if (!std::isfinite(ticks) || ticks <= 0) return;
  if (ticks > maxTicks) ticks = maxTicks;
  clock_.sleep(ticks / ticksPerSecond);
}

// The PC beep: 800 Hz for about a quarter of a second.
void SilentSpeaker::beep() { tone(800, ticksPerSecond / 4); }

}  // namespace kivo
