#pragma once
// One piece of long work on a thread of its own (making local maps), so the
// station goes on hearing and drawing meanwhile. The loop looks at how far
// it has come; the work sees when it should stop.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kivo {

class BackgroundWork {
public:
  // The work counts its steps in `done` and returns "" or why it failed;
  // it looks at `stop` between steps.
  using Task = std::function<std::string(const std::atomic<bool>& stop, std::atomic<int>& done)>;

  BackgroundWork() = default;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  // Asks the work to stop and waits for it.
  ~BackgroundWork() { cancel(); }

  // Starts `task` of `total` steps; false when work is still running.
  bool start(int total, Task task);
  bool running() const { return started_ && !finished_.load(std::memory_order_acquire); }
  // True once when finished work is taken back (its thread joined); then
  // failure() holds what it returned.
  bool takeFinished();
  int done() const { return done_.load(std::memory_order_relaxed); }
  int total() const { return total_; }
  const std::string& failure() const { return failure_; }
  // Waits for the work to end (tests, the station's shutdown).
  void wait();
  void cancel();

private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> done_{0};
  bool started_ = false;
  int total_ = 0;
  std::string result_;   // written by the thread before finished_
  std::string failure_;  // the last finished work's result
};

}  // namespace kivo
