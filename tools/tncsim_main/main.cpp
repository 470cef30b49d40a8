// kivo-tncsim: the simulated TNC on a pseudo-terminal, so that the station
// (--com1 /dev/pts/N) or a terminal program can be tried against it.
//
// Usage: kivo-tncsim [FILE][,pace=S][,log=FILE][,loop][,tnc=tapr|aea|kam]
//   FILE      monitor lines to play ("SOURCE>DEST,DIGI*:payload")
//   pace=S    seconds between played lines (default 1)
//   log=FILE  append every transmitted packet as "HH:MM:SS SOURCE>APRS,PATH:text"
//   loop      play FILE again when it ends
//   tnc=...   which command dialect it answers (default tapr)
// The options may also be given as separate arguments, with or without a
// leading "sim:"; for example: kivo-tncsim data/demo.txt pace=2 loop
// It prints the slave path and runs until Ctrl-C or SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "tncsim/tncsim.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

void usage(FILE* to) {
  std::fputs(
      "usage: kivo-tncsim [FILE][,pace=S][,log=FILE][,loop][,tnc=tapr|aea|kam]\n"
      "Plays a TNC-2-style TNC on a new pseudo-terminal and prints its path.\n"
      "  FILE      monitor lines to play (SOURCE>DEST,DIGI*:payload)\n"
      "  pace=S    seconds between played lines (default 1)\n"
      "  log=FILE  append every transmitted packet as HH:MM:SS SOURCE>APRS,PATH:text\n"
      "  loop      play FILE again when it ends\n"
      "  tnc=...   command dialect: tapr (default), aea or kam\n",
      to);
}

// Writes what the pseudo-terminal takes; the rest is lost, as bytes sent
// down a serial line nobody reads are.
void sendToTerminal(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// Opens a pseudo-terminal with its slave held open in raw mode. Returns the
// master, or -1 after saying why there is none.
int openPseudoTerminal(std::string& slavePath, int& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::fprintf(stderr, "kivo-tncsim: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
    return -1;
  }
  const char* slaveName = ptsname(master);
  if (!slaveName) {
    std::fprintf(stderr, "kivo-tncsim: cannot name the pseudo-terminal: %s\n", std::strerror(errno));
    return -1;
  }
  slavePath = slaveName;
  // Holding the slave open keeps the master readable between clients, and
  // raw mode makes the far end a plain byte pipe, as a serial line is.
  slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  if (slave >= 0) {
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(slave, TCSANOW, &tio);
    }
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// Passes bytes between the pseudo-terminal and the simulated TNC until a
// stop signal.
void relay(kivo::SimTnc* tnc, int master) {
  char buf[4096];
  while (!stopRequested) {
    // Sleep until a byte comes in or the next played line is due.
    double wait = tnc->secondsUntilNextEvent();
    int timeoutMs = static_cast<int>(std::ceil(std::min(wait, 60.0) * 1000.0));
    pollfd pfd{master, POLLIN, 0};
    int ready = ::poll(&pfd, 1, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "kivo-tncsim: poll: %s\n", std::strerror(errno));
      break;
    }
    if (ready > 0 && (pfd.revents & POLLIN)) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) tnc->write(std::string_view(buf, static_cast<size_t>(n)));
    } else if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
      // No slave open (ours failed): wait rather than spin on the hang-up.
      ::poll(nullptr, 0, 200);
    }
    std::string out = tnc->readAll();
    if (!out.empty()) sendToTerminal(master, out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      usage(stdout);
      return 0;
    }
    if (arg.rfind("sim:", 0) == 0) arg = arg.substr(4);
    if (i > 1) options += ",";
    options += arg;
  }

  kivo::SystemClock clock;
  std::string error;
  std::unique_ptr<kivo::SerialPort> port = kivo::makeSimulatorPort(options, clock, error);
  if (!port) {
    std::fprintf(stderr, "kivo-tncsim: %s\n", error.c_str());
    usage(stderr);
    return 2;
  }
  auto* tnc = static_cast<kivo::SimTnc*>(port.get());

  std::string slavePath;
  int slave = -1;
  int master = openPseudoTerminal(slavePath, slave);
  if (master < 0) return 1;

  catchStopSignals();

  // The far side drains at once, so the receive buffer only needs to hold
  // one look's worth of output.
  kivo::SerialParams params;
  tnc->open(params, 1 << 16);
  std::printf("%s\n", slavePath.c_str());
  std::printf("TNC simulator (%s) on %s; Ctrl-C stops it.\n", tnc->describe().c_str(), slavePath.c_str());
  std::fflush(stdout);

  relay(tnc, master);
  tnc->close();
  if (slave >= 0) ::close(slave);
  ::close(master);
  return 0;
}
