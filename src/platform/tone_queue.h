#pragma once
// The tones waiting for the sound device and the square wave they make. The
// station queues tones; the audio thread turns them into samples.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kivo {

// Frequencies above this are rests: silence of the tone's length (the Morse
// sender uses 20000 Hz for its pauses).
constexpr double highestTone = 15000;

class ToneQueue {
public:
  explicit ToneQueue(int sampleRate, size_t capacity = 64, int16_t amplitude = 6000);

  int sampleRate() const { return rate_; }
  size_t capacity() const { return capacity_; }
  // Adds a tone of `seconds`; false (and nothing added) when the queue is
  // full. `number` is the tone's number for finished(); a tone too short
  // for one sample is not added and counts as finished at once.
  bool push(double frequency, double seconds, uint64_t& number);
  // Adds a tone without ever waiting for room. When the queue is full the
  // tone merges with the last one waiting if that is the same tone, and
  // otherwise takes its place (the tone playing now is never cut short).
  void pushOrMerge(double frequency, double seconds, uint64_t& number);
  size_t size() const;
  // Number of the last tone played to its end (tones finish in order).
  uint64_t finished() const;
  // Seconds of sound still to come.
  double secondsQueued() const;
  // Drops every waiting tone; they count as finished.
  void clear();
  // Waits up to `seconds` of real time for a tone to finish.
  void waitChange(double seconds);

  // Audio thread: the next n samples, silence when nothing waits.
  void fill(int16_t* out, size_t n);

private:
  struct Tone {
    double frequency;
    int64_t samples;
    uint64_t number;
  };
  const int rate_;
  const size_t capacity_;
  const int16_t amplitude_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Tone> tones_;
  uint64_t lastNumber_ = 0;
  uint64_t finished_ = 0;
  double phase_ = 0;  // of the square wave, 0..1; kept across tones
};

}  // namespace kivo
