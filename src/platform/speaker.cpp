#include "platform/speaker.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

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

bool soundPossible(const std::string& soundDevices, const char* runtimeDir) {
  namespace fs = std::filesystem;
  const char* asked = std::getenv("SDL_AUDIODRIVER");
  const char* server = std::getenv("PULSE_SERVER");
  if ((asked && *asked) || (server && *server)) return true;
  if (!runtimeDir) runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (runtimeDir && *runtimeDir)
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (fs::exists(fs::path(runtimeDir) / socket, ec)) return true;
  for (const auto& e : fs::directory_iterator(soundDevices, ec))
    if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}

}  // namespace kivo
