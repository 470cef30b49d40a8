/*
 * Runs one task at a time on its own thread; the release store to finished_ publishes result_ to
 * the thread that polls takeFinished().
 */
#include "platform/background_work.h"

namespace kivo {

bool BackgroundWork::start(Task task) {
  if (running()) return false;
  // Work that ended but was never taken back leaves a joinable thread, and assigning over one
  // calls std::terminate.
  if (thread_.joinable()) thread_.join();
  stop_.store(false);
  finished_.store(false);
  progress_.done.store(0);
  progress_.total.store(0);
  progress_.worked.store(0);
  result_.clear();
  started_ = true;
  thread_ = std::thread([this, task = std::move(task)] {
    result_ = task(stop_, progress_);
    finished_.store(true, std::memory_order_release);
  });
  return true;
}

bool BackgroundWork::takeFinished() {
  if (!started_ || !finished_.load(std::memory_order_acquire)) return false;
  if (thread_.joinable()) thread_.join();
  started_ = false;
  failure_ = result_;
  return true;
}

void BackgroundWork::wait() {
  if (thread_.joinable()) thread_.join();
}

void BackgroundWork::cancel() {
  // started_ stays set, so takeFinished() still reports cancelled work once.
  stop_.store(true);
  wait();
}

}  // namespace kivo
