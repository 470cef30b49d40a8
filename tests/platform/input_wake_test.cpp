// The idle loop's wait: bytes or keys that arrived since the loop last
// looked end the wait at once, from any thread. (A missed wake would make
// these waits last an hour and the test time out.)
#include <gtest/gtest.h>

#include <thread>

#include "platform/input_wake.h"
#include "platform/serial.h"

namespace kivo {
namespace {

TEST(InputWake, BytesArrivingBeforeOrDuringTheWaitEndIt) {
  RingBuffer rx(16);
  uint64_t mark = inputMark();
  rx.push("");  // nothing stored: no arrival
  EXPECT_EQ(inputMark(), mark);
  rx.push("abc");
  EXPECT_NE(inputMark(), mark);
  waitForInput(nullptr, mark, 3600);  // arrived before the wait: returns at once

  mark = inputMark();
  std::thread reader([&rx] { rx.push("def"); });
  waitForInput(nullptr, mark, 3600);
  reader.join();
  EXPECT_NE(inputMark(), mark);
  EXPECT_EQ(rx.takeAll(), "abcdef");
}

}  // namespace
}  // namespace kivo
