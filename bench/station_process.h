#pragma once
// What the benchmarks that run the real program need around it: its CPU
// time and memory from /proc, and a loopback listener for it to connect to.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kivo::bench {

// CPU seconds (user + system) of a process.
inline double processCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) {
      stime = std::stoull(f);
      break;
    }
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// A /proc/PID/status figure in kB ("VmRSS:", "VmHWM:"), -1 if absent.
inline long processKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const std::string k = key;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(k, 0) == 0) return std::atol(line.c_str() + k.size());
  return -1;
}

// A listening socket on 127.0.0.1 at a free port (into `port`), or -1.
inline int listenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

#ifdef KIVO_BINARY
// Starts the real program with `args` (after its name), standard error into
// `errFile`, KIVO_STATS set so it tells how much it classified. The pid, or
// -1 when it could not be started.
inline pid_t startStation(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<char*> argv{const_cast<char*>("kivo")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::setenv("KIVO_STATS", "1", 1);
    ::execv(KIVO_BINARY, argv.data());
    ::_exit(127);
  }
  return pid;
}
#endif

// The station's connection to `listener` within 15 s, made non-blocking, or
// -1; the listener is closed either way.
inline int acceptStation(int listener) {
  pollfd pl{listener, POLLIN, 0};
  const int client = ::poll(&pl, 1, 15000) > 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  ::close(listener);
  if (client >= 0) ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
  return client;
}

// Plays an APRS-IS server's side of the login on `client` (non-blocking):
// the banner, then, once the station's "user" line is in, the verdict a
// real server gives (the station sends nothing before it). What the
// station sent with its login is read and dropped.
inline bool greetStation(int client) {
  const std::string banner = "# aprsc 2.1.14 bench\r\n";
  if (::send(client, banner.data(), banner.size(), MSG_NOSIGNAL) < 0) return false;
  std::string in;
  const auto t = std::chrono::steady_clock::now();
  while (in.find('\n') == std::string::npos) {
    if (std::chrono::steady_clock::now() - t > std::chrono::seconds(15)) return false;
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n == 0) return false;
    if (n > 0) in.append(buf, static_cast<size_t>(n));
  }
  if (in.rfind("user ", 0) != 0) return false;
  const size_t end = in.find(' ', 5);
  const std::string call = in.substr(5, end == std::string::npos ? 0 : end - 5);
  const std::string verdict = "# logresp " + call + " verified, server BENCH\r\n";
  return ::send(client, verdict.data(), verdict.size(), MSG_NOSIGNAL) > 0;
}

// Hands the station what TCP takes now of `out`, without waiting, and
// counts down `outLines` for every line end that went.
inline void sendWhatFits(int client, std::string& out, size_t& outLines) {
  while (!out.empty()) {
    ssize_t n = ::send(client, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (out[size_t(i)] == '\n') --outLines;
    out.erase(0, size_t(n));
  }
}

// Asks the station to stop (as a service manager would) and waits for it,
// killing it after 20 s.
inline void stopStation(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  const auto t = std::chrono::steady_clock::now();
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - t > std::chrono::seconds(20)) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits for the station to connect and log in; stops it when it does not.
inline bool logInStation(pid_t pid, int listener, int& client, std::string& why) {
  client = acceptStation(listener);
  auto finish = [&] { stopStation(pid); };
  if (client < 0) {
    why = "the station did not connect";
    finish();
    return false;
  }
  if (!greetStation(client)) {
    why = "the station did not log in";
    ::close(client);
    finish();
    return false;
  }
  return true;
}

}  // namespace kivo::bench
