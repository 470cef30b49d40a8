// The PC speaker on the sound card: square waves through SDL2 audio, fed
// from a bounded tone queue by the audio thread.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/tone_queue.h"

namespace kivo {

namespace {

constexpr int wantedRate = 44100;
constexpr size_t queueLength = 64;

class SdlSpeaker final : public Speaker {
public:
  explicit SdlSpeaker(Clock& clock) : clock_(clock) {}
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  bool open(std::string& error);
  void tone(double frequency, double ticks) override { play(frequency, ticks, false); }
  void toneInTurn(double frequency, double ticks) override { play(frequency, ticks, true); }
  void beep() override { tone(800, 0.25 * ticksPerSecond); }
  void setBackground(bool on) override { background_ = on; }

private:
  void play(double frequency, double ticks, bool waitForRoom);
  static void callback(void* self, Uint8* stream, int len);
  bool playing() const { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING; }
  template <class Done>
  void waitUntil(Done done);

  Clock& clock_;
  bool audioUp_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneQueue> queue_;
  bool background_ = false;
};

SdlSpeaker::~SdlSpeaker() {
  if (device_) SDL_CloseAudioDevice(device_);  // stops the audio thread first
  if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeaker::open(std::string& error) {
  // Stop signals belong to the station's own handler, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without a sound card or a sound server the audio library would fill
  // standard error with its search for one; there is nothing to find.
  if (!soundPossible()) {
    error = "no sound: no sound card or sound server";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  audioUp_ = true;
  // The dummy driver plays into nothing at its own pace; the silent speaker
  // does that better, on the station's clock.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) {
    error = "no sound: no audio device (dummy driver)";
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = wantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  // About 46 ms: tones keep their exact lengths (they are counted in
  // samples), start at most that late, and the audio thread wakes only
  // some 20 times a second while nothing sounds.
  want.samples = 2048;
  want.callback = &SdlSpeaker::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  queue_ = std::make_unique<ToneQueue>(have.freq, queueLength);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::callback(void* self, Uint8* stream, int len) {
  auto* speaker = static_cast<SdlSpeaker*>(self);
  if (!speaker->queue_) {
    std::memset(stream, 0, size_t(len));
    return;
  }
  speaker->queue_->fill(reinterpret_cast<int16_t*>(stream), size_t(len) / sizeof(int16_t));
}

// Sleeps in short steps until `done`. Gives up when the device stops or
// falls far behind what it should have played, so a lost sound card never
// hangs the station; what was waiting is then dropped.
template <class Done>
void SdlSpeaker::waitUntil(Done done) {
  using steady = std::chrono::steady_clock;
  const auto giveUp = steady::now() + std::chrono::duration<double>(queue_->secondsQueued() + 2.0);
  while (!done()) {
    if (!playing() || steady::now() > giveUp) {
      queue_->clear();
      return;
    }
    // A virtual clock does not pass real time when slept on; there the
    // device's own progress sets the pace.
    if (clock_.isVirtual()) queue_->waitChange(0.02);
    else clock_.sleep(0.01);
  }
}

void SdlSpeaker::play(double frequency, double ticks, bool waitForRoom) {
  if (!(ticks > 0) || !std::isfinite(ticks)) return;
  const double seconds = ticks / ticksPerSecond;
  if (!playing()) {
    // The device went away: keep the station's timing as the silent
    // speaker does.
    if (!background_) clock_.sleep(seconds);
    return;
  }
  uint64_t number = 0;
  if (background_ && !waitForRoom) {
    // A full queue must not hold the station to the pace of the sound.
    queue_->pushOrMerge(frequency, seconds, number);
    return;
  }
  if (!queue_->push(frequency, seconds, number)) {
    waitUntil([&] { return queue_->size() < queue_->capacity(); });
    if (!queue_->push(frequency, seconds, number)) return;
  }
  if (background_) return;
  waitUntil([&] { return queue_->finished() >= number; });
  // On a virtual clock the tone's time passes for the station as well.
  if (clock_.isVirtual()) clock_.sleep(seconds);
}

}  // namespace

std::unique_ptr<Speaker> openSdlSpeaker(Clock& clock, std::string& error) {
  auto speaker = std::make_unique<SdlSpeaker>(clock);
  if (!speaker->open(error)) return nullptr;
  return speaker;
}

}  // namespace kivo
