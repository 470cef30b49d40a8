#pragma once
// One piece of long work on a thread of its own (making local maps), so the
// station goes on hearing and drawing meanwhile. The loop looks at how far
// it has come; the work sees when it should stop.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace kivo {

// What the work has done of how much (the total may grow as it goes), and
// how many of the steps did real work.
struct WorkProgress {
  std::atomic<int> done{0}, total{0}, worked{0};
};

class BackgroundWork {
public:
  // The work returns "" or why it failed; it looks at `stop` between steps.
  using Task = std::function<std::string(const std::atomic<bool>& stop, WorkProgress& progress)>;

  BackgroundWork() = default;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  // Asks the work to stop and waits for it.
  ~BackgroundWork() { cancel(); }

  // Starts `task`; false when work is still running.
  bool start(Task task);
  bool running() const { return started_ && !finished_.load(std::memory_order_acquire); }
  // True once when finished work is taken back (its thread joined); then
  // failure() holds what it returned.
  bool takeFinished();
  const WorkProgress& progress() const { return progress_; }
  const std::string& failure() const { return failure_; }
  // Waits for the work to end (tests, the station's shutdown).
  void wait();
  void cancel();

private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  WorkProgress progress_;
  bool started_ = false;
  std::string result_;   // written by the thread before finished_
  std::string failure_;  // the last finished work's result
};

}  // namespace kivo
