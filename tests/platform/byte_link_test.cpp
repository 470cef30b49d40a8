// The one reconnection rule shared by every network link.
#include <gtest/gtest.h>

#include <vector>

#include "platform/byte_link.h"

namespace kivo {
namespace {

std::vector<double> pauses(Backoff& b, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(b.next());
  return out;
}

TEST(Backoff, OneSecondDoublingToThirtyAndBackAfterAGoodConnection) {
  Backoff b;
  EXPECT_EQ(pauses(b, 7), (std::vector<double>{1, 2, 4, 8, 16, 30, 30}));
  // A connection that dropped soon after it came up does not start over...
  EXPECT_EQ(b.afterDrop(Backoff::stableSeconds - 1), 30);
  // ...one that stayed up does.
  EXPECT_EQ(b.afterDrop(Backoff::stableSeconds), 1);
  EXPECT_EQ(b.next(), 2);

  // Tests shorten the pauses; a cap below the base is the base.
  b.set(0.02, 0.05);
  EXPECT_EQ(pauses(b, 3), (std::vector<double>{0.02, 0.04, 0.05}));
  b.set(0.5, 0.1);
  EXPECT_EQ(pauses(b, 2), (std::vector<double>{0.5, 0.5}));
}

}  // namespace
}  // namespace kivo
