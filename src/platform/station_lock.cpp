#include "platform/station_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kivo {

StationLock::~StationLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool StationLock::take(const std::string& folder, std::string& error) {
  const std::string path = folder + "/" + stationLockName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot make the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
    if (why == EWOULDBLOCK)
      error = "another KIVO is running on the station folder " + folder + (pid.empty() ? "" : " (pid " + pid + ")") +
              ": one station per folder; give another with --dir, or end that one first";
    else error = "cannot lock " + path + ": " + std::strerror(why);
    return false;
  }
  // Ours now: a pid a crashed owner left behind is replaced.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds all the same; only the pid in the message is missing.
  }
  fd_ = fd;
  return true;
}

}  // namespace kivo
