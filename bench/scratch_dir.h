#pragma once
// A fresh scratch folder under the temporary directory, one per benchmark
// process, so that two benchmark runs side by side never share (and wipe)
// each other's files.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kivo::bench {

inline std::filesystem::path scratchDir(const std::string& name) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kivo-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kivo::bench
