/*
 * Compares the station folder with the shipped one, by name and then by bytes, and deletes station
 * files that are only the beginning of their shipped namesake. The entry point checks both
 * folders, dropIn pairs the files and recurses into MAPS, and isCutCopy judges each pair. A file
 * whose size or bytes cannot be read is kept.
 */
#include "platform/shipped_files.h"

#include <cctype>
#include <fstream>
#include <map>
#include <vector>

namespace kivo {

namespace {

namespace fs = std::filesystem;

std::string upperName(const fs::path& p) {
  std::string s = p.filename().string();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// True when `cut` holds the first bytes of `whole` and fewer of them.
bool isCutCopy(const fs::path& cut, const fs::path& whole) {
  std::error_code ec;
  const auto cutSize = fs::file_size(cut, ec);
  if (ec) return false;
  const auto wholeSize = fs::file_size(whole, ec);
  // A copy of equal or greater size is never cut, whatever its bytes.
  if (ec || cutSize >= wholeSize) return false;
  std::ifstream a(cut, std::ios::binary), b(whole, std::ios::binary);
  std::vector<char> x(8192), y(8192);
  // An empty copy skips the loop and counts as cut; one of 10000 bytes is compared as 8192, then
  // 1808.
  for (std::uintmax_t left = cutSize; left > 0;) {
    const std::streamsize n = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, x.size()));
    if (!a.read(x.data(), n) || !b.read(y.data(), n)) return false;
    if (!std::equal(x.begin(), x.begin() + n, y.begin())) return false;
    left -= static_cast<std::uintmax_t>(n);
  }
  return true;
}

int dropIn(const fs::path& station, const fs::path& shipped, const std::function<void(const std::string&)>& report) {
  std::map<std::string, fs::path> ours;
  std::error_code ec;
  // Keys are upper-cased so names match whatever their case; of two station names differing only
  // in case, the last listed is kept.
  for (const auto& e : fs::directory_iterator(station, ec))
    if (e.is_regular_file(ec)) ours[upperName(e.path())] = e.path();
  int dropped = 0;
  for (const auto& e : fs::directory_iterator(shipped, ec)) {
    if (e.is_directory(ec)) {
      if (upperName(e.path()) != "MAPS") continue;
      // The station's folder may be spelled in another case, so it is searched for, not built from
      // the shipped name.
      for (const auto& s : fs::directory_iterator(station, ec))
        if (s.is_directory(ec) && upperName(s.path()) == "MAPS") dropped += dropIn(s.path(), e.path(), report);
      continue;
    }
    auto found = ours.find(upperName(e.path()));
    if (found == ours.end() || !isCutCopy(found->second, e.path())) continue;
    // A failed removal is neither counted nor reported.
    if (fs::remove(found->second, ec)) {
      ++dropped;
      if (report)
        report(found->second.string() +
               " was cut short (an earlier start ran out of disk?): removed, the shipped one is read");
    }
  }
  return dropped;
}

}  // namespace

int dropCutShippedCopies(const fs::path& station, const fs::path& shipped,
                         const std::function<void(const std::string&)>& report) {
  std::error_code ec;
  if (!fs::is_directory(station, ec) || !fs::is_directory(shipped, ec)) return 0;
  return dropIn(station, shipped, report);
}

}  // namespace kivo
