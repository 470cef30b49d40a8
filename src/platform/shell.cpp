#include "platform/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kivo {

std::vector<std::string> shellEnvironment(char* const* environment) {
  static const std::string secret = "KIVO_APRSIS_PASSCODE=";
  std::vector<std::string> kept;
  for (char* const* e = environment; e && *e; ++e) {
    std::string entry(*e);
    if (entry.compare(0, secret.size(), secret) != 0) kept.push_back(std::move(entry));
  }
  return kept;
}

bool TerminalShell::run(std::string& notice) {
  notice.clear();
  // A station started in the background has no terminal of its own to
  // lend: the shell would stop on its first read.
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    notice = "No terminal to run a shell in";
    return false;
  }
  // Only the operator's own choice of interpreter is run, with no
  // arguments: nothing the station received reaches its command line.
  const char* env = std::getenv("SHELL");
  const char* shell = (env && env[0] == '/') ? env : "/bin/sh";

  // Ctrl-C and Ctrl-\ typed in the shell go to the whole foreground group;
  // the station must not take them as a request to quit while it waits.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  struct termios saved {};
  const bool haveTermios = tcgetattr(STDIN_FILENO, &saved) == 0;

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t noMask;
  sigemptyset(&noMask);
  posix_spawnattr_setsigmask(&attr, &noMask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char* argv[] = {const_cast<char*>(shell), nullptr};
  std::vector<std::string> environment = shellEnvironment(environ);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, shell, nullptr, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);

  bool ok = false;
  if (rc != 0) {
    notice = std::string("Cannot run ") + shell + ": " + std::strerror(rc);
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ok = true;
  }

  // A job-control shell may leave the terminal to another process group or
  // in another mode; take it back as it was.
  struct sigaction oldTtou {};
  sigaction(SIGTTOU, &ignore, &oldTtou);
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) tcsetpgrp(STDIN_FILENO, getpgrp());
  if (haveTermios) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  sigaction(SIGTTOU, &oldTtou, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return ok;
}

}  // namespace kivo
