#include "platform/signals.h"

#include <atomic>
#include <csignal>

namespace kivo {

namespace {
// The one piece of process-wide state: a signal handler can reach nothing else.
std::atomic<bool> stopFlag{false};
std::atomic<int> stopCount{0};
extern "C" void onStopSignal(int) {
  stopFlag.store(true);
  stopCount.fetch_add(1);
}
}  // namespace

void installStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A hang-up (the terminal or SSH session gone) is a stop, not a kill.
  sigaction(SIGHUP, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool stopSignalled() { return stopFlag.load(); }
int stopSignalCount() { return stopCount.load(); }
void raiseStopSignal() {
  stopFlag.store(true);
  stopCount.fetch_add(1);
}
void clearStopSignal() {
  stopFlag.store(false);
  stopCount.store(0);
}

}  // namespace kivo
