#pragma once
// A demo station in a temporary station directory, for the fault runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "support/station.h"

namespace kivo::test {

inline std::string sourceDir() {
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  return source ? source : ".";
}

inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Copies the shipped station directory and the demo configuration into `dir`.
inline void layOutDemoStation(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::copy(sourceDir() + "/data", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(sourceDir() + "/data/demo/CFIG506.KVO", dir / "CFIG506.KVO", fs::copy_options::overwrite_existing);
}

struct FaultStation : TestStation {
  FaultStation() { layOutDemoStation(dir.path()); }

  // True when `call` is in the LATEST list.
  bool heard(const std::string& call) const {
    const StationLists& l = kivo->lists;
    for (int i = 1; i <= l.latestCount; ++i)
      if (left(l.latest[static_cast<size_t>(i)], 9) == padTo(call, 9)) return true;
    return false;
  }
  // The notice area of row 1.
  std::string notice() const { return rtrim(textAt(1, 60, 21)); }
};

// A position report from `call`, as a TNC hands it over.
inline std::string monitorLine(const std::string& call) {
  return call + ">APRS,WIDE*:!3900.00N/07630.00W-fault run " + call + "\r\n";
}

}  // namespace kivo::test
