#pragma once
// The real devices the benchmarks run on: an X display for the SDL window
// (a virtual X server started here when there is none) and SDL's disk
// audio driver, which plays into a file at the pace of a sound card.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace kivo::bench {

class XDisplay {
public:
  // The display in DISPLAY, else a fresh Xvfb; `why` says what is missing.
  static XDisplay& get() {
    static XDisplay display;
    return display;
  }
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  ~XDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

private:
  XDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      ok_ = true;
      return;
    }
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
      why_ = "no X display and no Xvfb (Debian package xvfb): window not measured";
      return;
    }
    const int number = 90 + static_cast<int>(::getpid() % 100);
    const std::string name = ":" + std::to_string(number);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(socket)) {
      why_ = "Xvfb did not start";
      return;
    }
    ::setenv("DISPLAY", name.c_str(), 1);
    ok_ = true;
  }
  bool ok_ = false;
  std::string why_;
  pid_t pid_ = -1;
};

// SDL's disk driver: real-time pacing, the samples into nothing.
inline void useDiskAudio() {
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
}

}  // namespace kivo::bench
