// A full tone queue in background mode: new tones merge or replace instead
// of waiting for the sound device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tone_queue.h"

namespace kivo {
namespace {

std::vector<int16_t> take(ToneQueue& q, size_t n) {
  std::vector<int16_t> out(n, 0);
  q.fill(out.data(), n);
  return out;
}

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
  const std::vector<int16_t> want = {100, 100, -100, -100, 0, 0, 0, 0,
                                     100, 100, 100,  100,  -100, -100, -100, -100};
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
