#pragma once
// One station per folder: a lock file in the station folder, held with
// flock for as long as the program runs and holding its pid. The kernel
// drops the lock when the program ends in any way, so a lock file left
// behind by a crash is no lock at all: the next start takes it over.
#include <string>

namespace kivo {

class StationLock {
public:
  StationLock() = default;
  ~StationLock();
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

  // Takes the lock on `folder`. False with the reason in `error` when
  // another program holds it (its pid is named) or the file cannot be made.
  bool take(const std::string& folder, std::string& error);

private:
  int fd_ = -1;
};

// The lock file's name in the station folder.
constexpr const char* stationLockName = "KIVO.LOCK";

}  // namespace kivo
