// The speaker's tone queue and square wave, driven sample by sample as the
// audio thread would; and the SDL speaker declining to open without sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/tone_queue.h"

namespace kivo {
namespace {

std::vector<int16_t> take(ToneQueue& q, size_t n) {
  std::vector<int16_t> out(n, 12345);
  q.fill(out.data(), n);
  return out;
}

TEST(ToneQueue, SquareWaveOfTheToneFrequencyForItsLength) {
  ToneQueue q(8000, 64, 1000);
  uint64_t n = 0;
  ASSERT_TRUE(q.push(1000, 0.01, n));  // 80 samples, 8 to a period
  const std::vector<int16_t> s = take(q, 79);
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], (i % 8) < 4 ? 1000 : -1000) << i;
  EXPECT_LT(q.finished(), n);  // one sample still to play
  const std::vector<int16_t> rest = take(q, 5);
  EXPECT_EQ(rest[0], -1000);
  EXPECT_EQ(q.finished(), n);
  for (size_t i = 1; i < rest.size(); ++i) EXPECT_EQ(rest[i], 0);  // nothing waits: silence
}

TEST(ToneQueue, TonesPlayInOrderAndRestsAreSilentForTheirLength) {
  ToneQueue q(1000, 64, 500);
  uint64_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(q.push(250, 0.008, a));    // 8 samples
  ASSERT_TRUE(q.push(20000, 0.010, b));  // the Morse pause: 10 silent samples
  ASSERT_TRUE(q.push(125, 0.008, c));    // 8 samples, one period
  EXPECT_NEAR(q.secondsQueued(), 0.026, 1e-9);
  const std::vector<int16_t> s = take(q, 26);
  const std::vector<int16_t> want = {500, 500, -500, -500, 500, 500, -500, -500, 0,   0,    0,    0,    0,
                                     0,   0,   0,    0,    0,   500, 500,  500,  500, -500, -500, -500, -500};
  EXPECT_EQ(s, want);
  EXPECT_EQ(q.finished(), c);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(q.size(), 0u);
}

TEST(ToneQueue, IsBoundedAndMakesRoomAsTonesFinish) {
  ToneQueue q(1000, 3);
  uint64_t n = 0;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.push(440, 0.002, n));
  EXPECT_FALSE(q.push(440, 0.002, n));
  EXPECT_EQ(q.size(), 3u);
  take(q, 2);
  EXPECT_TRUE(q.push(440, 0.002, n));
  q.clear();  // what was waiting counts as played
  EXPECT_EQ(q.size(), 0u);
  EXPECT_EQ(q.finished(), n);
}

TEST(ToneQueue, BadValuesNeitherQueueForeverNorMakeNoise) {
  ToneQueue q(1000, 64, 500);
  uint64_t n = 99;
  // No length: nothing queued, and it counts as played at once.
  for (double len : {0.0, -1.0, std::nan(""), 0.0001}) {
    EXPECT_TRUE(q.push(440, len, n));
    EXPECT_EQ(q.size(), 0u);
    EXPECT_LE(n, q.finished());
  }
  // An endless length is held to an hour.
  ASSERT_TRUE(q.push(440, INFINITY, n));
  EXPECT_EQ(q.size(), 0u);
  ASSERT_TRUE(q.push(440, 1e12, n));
  EXPECT_NEAR(q.secondsQueued(), 3600, 1e-9);
  q.clear();
  // No usable frequency: silence of the tone's length.
  for (double f : {0.0, -440.0, std::nan(""), 1e9}) {
    ASSERT_TRUE(q.push(f, 0.004, n));
    EXPECT_EQ(take(q, 4), std::vector<int16_t>(4, 0)) << f;
    EXPECT_EQ(q.finished(), n);
  }
}

TEST(SdlSpeaker, DoesNotOpenWithoutASoundDevice) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  for (const char* driver : {"dummy", "none"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    std::string error;
    EXPECT_EQ(openSdlSpeaker(clock, error), nullptr) << driver;
    EXPECT_NE(error.find("no sound"), std::string::npos) << driver << ": " << error;
  }
  if (saved) setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
}

// A full queue in background mode: new tones merge or replace instead of
// waiting for the sound device.
TEST(ToneQueueFull, SameToneMergesOtherToneReplacesTheLastWaitingOne) {
  ToneQueue q(1000, 3, 100);
  uint64_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(q.push(250, 0.004, a));
  ASSERT_TRUE(q.push(20000, 0.004, b));
  ASSERT_TRUE(q.push(250, 0.004, c));
  uint64_t merged = 0;
  q.pushOrMerge(250, 0.004, merged);  // the same as the last: one sound
  EXPECT_EQ(merged, c);
  EXPECT_EQ(q.size(), 3u);
  uint64_t replaced = 0;
  q.pushOrMerge(125, 0.008, replaced);  // takes the last one's place
  EXPECT_GT(replaced, c);
  EXPECT_EQ(q.size(), 3u);
  EXPECT_NEAR(q.secondsQueued(), 0.016, 1e-9);
  const std::vector<int16_t> s = take(q, 16);
  const std::vector<int16_t> want = {100, 100, -100, -100, 0, 0, 0, 0, 100, 100, 100, 100, -100, -100, -100, -100};
  EXPECT_EQ(s, want);
  EXPECT_EQ(q.finished(), replaced);  // the numbers still finish in order
}

TEST(ToneQueueFull, TheToneSoundingNowIsNeverCutShort) {
  ToneQueue q(1000, 1, 100);
  uint64_t a = 0, b = 0;
  ASSERT_TRUE(q.push(250, 0.004, a));
  take(q, 2);  // half played
  q.pushOrMerge(500, 0.004, b);
  EXPECT_EQ(b, a);
  EXPECT_EQ(take(q, 2), (std::vector<int16_t>{-100, -100}));
  EXPECT_EQ(q.finished(), a);
  q.pushOrMerge(500, 0.004, b);  // room again: queued as usual
  EXPECT_GT(b, a);
  EXPECT_EQ(q.size(), 1u);
}

}  // namespace
}  // namespace kivo
