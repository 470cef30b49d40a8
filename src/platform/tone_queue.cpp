/*
 * Turns queued tones into square-wave samples. Callers add tones with push() or pushOrMerge(),
 * which give out rising numbers; fill() plays the front tone, counts down its samples and
 * publishes its number in finished_ when none are left. One mutex guards the queue, the numbers
 * and the phase, and changed_ wakes waitChange() whenever fill() or clear() moves finished_.
 */
#include "platform/tone_queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kivo {

ToneQueue::ToneQueue(int sampleRate, size_t capacity, int16_t amplitude)
    : rate_(sampleRate > 0 ? sampleRate : 44100), capacity_(capacity > 0 ? capacity : 1), amplitude_(amplitude) {}

bool ToneQueue::push(double frequency, double seconds, uint64_t& number) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An hour is far beyond any tone the station plays; longer is a bad value.
  const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 3600.0) : 0.0;
  const int64_t samples = std::llround(s * rate_);
  // At 44100 samples a second, 0.00001 s rounds to 0 samples; handing back finished_ means a
  // caller waiting for this number is already done.
  if (samples <= 0) {
    number = finished_;
    return true;
  }
  if (tones_.size() >= capacity_) return false;
  number = ++lastNumber_;
  tones_.push_back({frequency, samples, number});
  return true;
}

void ToneQueue::pushOrMerge(double frequency, double seconds, uint64_t& number) {
  if (push(frequency, seconds, number)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // A NaN or infinite length never gets here: push() turns it into 0 samples and returns true.
  const int64_t samples = std::llround(std::clamp(seconds, 0.0, 3600.0) * rate_);
  if (tones_.size() < capacity_) {  // room came free meanwhile
    number = ++lastNumber_;
    tones_.push_back({frequency, samples, number});
    return;
  }
  Tone& last = tones_.back();
  if (last.frequency == frequency && last.samples == samples) {
    number = last.number;
    return;
  }
  if (tones_.size() < 2) {  // the only tone is already sounding
    number = last.number;
    return;
  }
  // The newer tone numbers after every earlier one, so tones still finish
  // in order.
  number = ++lastNumber_;
  // The replaced tone's number is skipped: with 5, 6, 7 queued, 7 becomes 8 and finished_ runs 5,
  // 6, 8, so waiters must test for "at least", not equality.
  last = {frequency, samples, number};
}

size_t ToneQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tones_.size();
}

uint64_t ToneQueue::finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

double ToneQueue::secondsQueued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t samples = 0;
  for (const Tone& t : tones_) samples += t.samples;
  return double(samples) / rate_;
}

void ToneQueue::clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tones_.clear();
    finished_ = lastNumber_;
  }
  changed_.notify_all();
}

void ToneQueue::waitChange(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only changes after this point count; the predicate also filters out spurious wake-ups.
  const uint64_t seen = finished_;
  changed_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)), [&] { return finished_ != seen; });
}

void ToneQueue::fill(int16_t* out, size_t n) {
  bool anyFinished = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (n > 0) {
      if (tones_.empty()) {
        std::fill(out, out + n, int16_t(0));
        break;
      }
      Tone& t = tones_.front();
      const size_t k = size_t(std::min<int64_t>(t.samples, int64_t(n)));
      // The negated comparisons make a NaN frequency a rest too.
      if (!(t.frequency > 0) || !(t.frequency <= highestTone)) {
        std::fill(out, out + k, int16_t(0));
      } else {
        const double step = t.frequency / rate_;
        for (size_t i = 0; i < k; ++i) {
          out[i] = phase_ < 0.5 ? amplitude_ : int16_t(-amplitude_);
          phase_ += step;
          // Dropping only the whole part keeps the fraction, so the pitch does not drift across
          // cycles or calls.
          if (phase_ >= 1) phase_ -= std::floor(phase_);
        }
      }
      out += k;
      n -= k;
      t.samples -= int64_t(k);
      if (t.samples == 0) {
        finished_ = t.number;
        tones_.pop_front();
        anyFinished = true;
      }
    }
  }
  if (anyFinished) changed_.notify_all();
}

}  // namespace kivo
