#pragma once
// The PC speaker: tones of a frequency for a number of clock ticks
// (18.2 a second), a beep, and a background mode in which tones are queued
// and played while the station goes on.
#include <memory>
#include <string>
#include <vector>

namespace kivo {

class Clock;

constexpr double ticksPerSecond = 18.2;

class Speaker {
public:
  virtual ~Speaker() = default;
  // In background mode the tone is queued and the call returns at once:
  // when the queue is full the tone merges with or replaces the last one
  // waiting. Otherwise it plays before returning.
  virtual void tone(double frequency, double ticks) = 0;
  // As tone(), but in background mode a full queue is waited on until there
  // is room, so a sequence that must sound whole (Morse) keeps every element
  // and paces itself by the sound device.
  virtual void toneInTurn(double frequency, double ticks) { tone(frequency, ticks); }
  virtual void beep() = 0;
  virtual void setBackground(bool on) = 0;
};

// Plays nothing, but takes the time a tone takes when not in background
// mode, so timing stays the same without a sound device.
class SilentSpeaker final : public Speaker {
public:
  explicit SilentSpeaker(Clock& clock) : clock_(clock) {}
  void tone(double frequency, double ticks) override;
  void beep() override;
  void setBackground(bool on) override { background_ = on; }

private:
  Clock& clock_;
  bool background_ = false;
};

// Records every tone for tests; takes no time.
class RecordingSpeaker final : public Speaker {
public:
  struct Tone {
    double frequency;
    double ticks;
  };
  void tone(double frequency, double ticks) override { tones.push_back({frequency, ticks}); }
  void toneInTurn(double frequency, double ticks) override {
    tone(frequency, ticks);
    ++inTurn;
  }
  void beep() override { ++beeps; }
  void setBackground(bool on) override { background = on; }
  std::vector<Tone> tones;
  int beeps = 0;
  int inTurn = 0;  // of the tones, those asked to wait for room
  bool background = false;
};

// SDL2 audio square-wave speaker; null (with the reason) when no audio
// device can be opened.
std::unique_ptr<Speaker> openSdlSpeaker(Clock& clock, std::string& error);

// True when sound can be had: an audio driver was asked for by name
// (SDL_AUDIODRIVER), a sound server is reachable (PULSE_SERVER, or a
// PulseAudio or PipeWire socket in the runtime folder), or the sound
// device folder holds a PCM device. The folders are parameters for tests.
bool soundPossible(const std::string& soundDevices = "/dev/snd", const char* runtimeDir = nullptr);

}  // namespace kivo
