// Arrival counter and the wait on it: a condition variable when headless, the
// window's own event wait when there is one (woken through its waker).
#include "platform/input_wake.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/display.h"

namespace kivo {

namespace {
std::atomic<uint64_t> arrivals{0};
std::atomic<void (*)()> windowWaker{nullptr};
std::atomic<bool> windowWakeQueued{false};
std::mutex waitMutex;
std::condition_variable arrived;
}  // namespace

uint64_t inputMark() { return arrivals.load(std::memory_order_acquire); }

void wakeForInput() {
  {
    std::lock_guard<std::mutex> lock(waitMutex);
    arrivals.fetch_add(1, std::memory_order_acq_rel);
  }
  arrived.notify_all();
  // One wake waiting in the window's queue is enough.
  if (void (*waker)() = windowWaker.load(std::memory_order_acquire)) {
    if (!windowWakeQueued.exchange(true)) waker();
  }
}

void waitForInput(Display* display, uint64_t mark, double seconds) {
  if (!(seconds > 0) || inputMark() != mark) return;
  if (display && windowWaker.load(std::memory_order_acquire)) {
    display->waitEvent(seconds);
    return;
  }
  std::unique_lock<std::mutex> lock(waitMutex);
  arrived.wait_for(lock, std::chrono::duration<double>(seconds), [mark] { return inputMark() != mark; });
}

void setWindowWaker(void (*waker)()) {
  windowWakeQueued.store(false);
  windowWaker.store(waker, std::memory_order_release);
}

void windowWakeSeen() { windowWakeQueued.store(false); }

}  // namespace kivo
