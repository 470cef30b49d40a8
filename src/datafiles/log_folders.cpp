#include "datafiles/log_folders.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "datafiles/backup.h"

namespace kivo {

namespace {

constexpr long long mebibyte = 1048576;
const char* const logFolders[] = {"LOGS", "HSTS"};

int monthIndex(const std::string& month) {
  return std::stoi(month.substr(0, 4)) * 12 + std::stoi(month.substr(5, 2)) - 1;
}

long long totalBytes(const DataFiles& d) {
  long long total = 0;
  for (const auto& [month, bytes] : d.monthBytes) total += bytes;
  return total;
}

void learnMonths(Kivo& kivo) {
  DataFiles& d = kivo.datafiles;
  d.monthBytes.clear();
  for (const char* folder : logFolders)
    for (const std::string& month : monthFolders(kivo, folder))
      d.monthBytes[month] += kivo.dev.files->folderBytes(std::string(folder) + "\\" + month);
  d.monthBytesKnown = true;
}

// Removes the files of a month from LOGS and HSTS, and the folders when
// they are empty; the bytes left (a file that would not go) are counted.
void removeMonth(Kivo& kivo, const std::string& month) {
  const Files& f = *kivo.dev.files;
  long long left = 0;
  for (const char* folder : logFolders) {
    const std::string path = std::string(folder) + "\\" + month;
    for (const std::string& name : f.list(path + "\\*")) (void)f.remove(path + "\\" + name);
    (void)f.removeFolder(path);
    left += f.folderBytes(path);
  }
  if (left > 0) kivo.datafiles.monthBytes[month] = left;
  else kivo.datafiles.monthBytes.erase(month);
}

// This month alone is over the budget: its oldest files go (by the
// day, hour and minute in their names) down to nine tenths of the budget,
// so that this does not come again at the next write. The files of this
// minute stay.
void trimMonth(Kivo& kivo, const std::string& month, long long target) {
  const Files& f = *kivo.dev.files;
  std::vector<std::pair<std::string, std::string>> files;  // (stamp, path)
  for (const char* folder : logFolders) {
    const std::string path = std::string(folder) + "\\" + month;
    for (const std::string& name : f.list(path + "\\*"))
      files.emplace_back(upper(mid(name, 3, 6)) + name, path + "\\" + name);
  }
  std::sort(files.begin(), files.end());
  long long& bytes = kivo.datafiles.monthBytes[month];
  for (const auto& [stamp, path] : files) {
    if (bytes <= target) break;
    if (stamp.compare(0, 6, kivo.core.dtg) == 0) continue;
    const long long size = f.fileBytes(path);
    if (size >= 0 && f.remove(path) == 0) bytes -= size;
  }
}

// The notice goes on row 1; the text being printed goes on where it was.
void tell(Kivo& kivo, const std::string& notice, const std::string& text) {
  Screen& s = kivo.dev.screen;
  const int row = s.cursorRow(), col = s.cursorCol();
  showNotice(kivo, padTo(notice, 21));
  s.locate(row, col);
  if (kivo.dev.report) kivo.dev.report(text);
}

}  // namespace

bool isMonthFolder(const std::string& name) {
  if (name.size() != 7 || name[4] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6})
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  const int month = std::stoi(name.substr(5, 2));
  return month >= 1 && month <= 12;
}

std::vector<std::string> monthFolders(const Kivo& kivo, const std::string& folder) {
  std::vector<std::string> months;
  for (std::string& name : kivo.dev.files->listFolders(folder + "\\*"))
    if (isMonthFolder(name)) months.push_back(std::move(name));
  return months;
}

std::string logFilePath(Kivo& kivo, const std::string& folder, const std::string& name) {
  // Before the clock was first read there is no month to file under.
  if (!isMonthFolder(kivo.core.monthNow)) return PrefixPath(name, folder);
  const std::string month = folder + "\\" + kivo.core.monthNow;
  // A missing top folder fails here and again at the open, which reports it
  // (and the folder is tried again at the next write).
  std::string& made = kivo.datafiles.monthFolderMade[folder];
  if (made != month) made = kivo.dev.files->makeFolder(month) == 0 ? month : std::string();
  return PrefixPath(name, month);
}

std::string historyFilePath(Kivo& kivo, const std::string& answer) {
  std::string path = PrefixPath(answer, "HSTS");
  if (path != "HSTS\\" + answer || answer.find_first_of("\\/") != std::string::npos) return path;
  const Files& f = *kivo.dev.files;
  std::string thisMonth = "HSTS\\" + kivo.core.monthNow + "\\" + answer;
  if (f.exists(thisMonth)) return thisMonth;
  const std::vector<std::string> months = monthFolders(kivo, "HSTS");
  for (auto m = months.rbegin(); m != months.rend(); ++m) {
    std::string candidate = "HSTS\\" + *m + "\\" + answer;
    if (f.exists(candidate)) return candidate;
  }
  return path;
}

void listHistoryFiles(Kivo& kivo) {
  const Files& f = *kivo.dev.files;
  std::vector<std::string> names = f.list("HSTS\\*.hst");
  std::vector<std::string> months = monthFolders(kivo, "HSTS");
  std::string shown;
  for (auto m = months.rbegin(); m != months.rend() && shown.empty(); ++m) {
    std::vector<std::string> inMonth = f.list("HSTS\\" + *m + "\\*.hst");
    if (inMonth.empty()) continue;
    shown = *m;
    names.insert(names.end(), inMonth.begin(), inMonth.end());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  printFileNames(kivo, names);
  std::string earlier;
  for (auto m = months.rbegin(); m != months.rend(); ++m)
    if (*m != shown && earlier.size() + 8 <= 79 - 22) earlier += " " + *m;
  if (!earlier.empty()) kivo.dev.screen.print("Earlier months (answer MONTH\\NAME):" + earlier);
}

void checkDiskFloor(Kivo& kivo) {
  DataFiles& d = kivo.datafiles;
  if (d.diskCheckedDtg == kivo.core.dtg) return;
  d.diskCheckedDtg = kivo.core.dtg;
  const long long free = kivo.dev.files->freeBytes();
  if (free < 0) return;
  const double floor = kivo.settings.diskFloorMb * mebibyte;
  if (static_cast<double>(free) >= floor) {
    d.diskLowTold = false;
    return;
  }
  if (d.diskLowTold) return;
  d.diskLowTold = true;
  tell(kivo, " DISK SPACE LOW",
       "only " + std::to_string(free / mebibyte) + " MB free on the disk of the station folder (disk-floor-mb " +
           trim(numberText(kivo.settings.diskFloorMb)) + "): logs and saves will soon fail");
}

void keepLogBudget(Kivo& kivo, long long bytes) {
  DataFiles& d = kivo.datafiles;
  const std::string& now = kivo.core.monthNow;
  if (!isMonthFolder(now)) return;
  // The first look counts what is on disk, this write included.
  if (!d.monthBytesKnown) learnMonths(kivo);
  else d.monthBytes[now] += bytes;

  std::vector<std::string> removed;
  if (kivo.settings.logKeepMonths > 0) {
    // The months on disk were all learnt at the first write; the folders
    // are not read again at every write.
    const int oldestKept = monthIndex(now) - kivo.settings.logKeepMonths + 1;
    std::vector<std::string> old;
    for (const auto& [month, size] : d.monthBytes)
      if (monthIndex(month) < oldestKept) old.push_back(month);
    for (const std::string& month : old) {
      removeMonth(kivo, month);
      removed.push_back(month);
    }
  }
  const double budget = kivo.settings.logBudgetMb * mebibyte;
  while (static_cast<double>(totalBytes(d)) > budget) {
    auto oldest = std::find_if(d.monthBytes.begin(), d.monthBytes.end(), [&](const auto& m) { return m.first != now; });
    if (oldest == d.monthBytes.end()) break;
    const std::string month = oldest->first;
    removeMonth(kivo, month);
    removed.push_back(month);
    if (d.monthBytes.count(month)) break;  // it would not go: no endless loop
  }
  bool trimmed = false;
  if (static_cast<double>(totalBytes(d)) > budget) {
    const long long others = totalBytes(d) - d.monthBytes[now];
    trimMonth(kivo, now, static_cast<long long>(budget * 0.9) - others);
    trimmed = true;
  }
  if (removed.empty() && !trimmed) return;
  std::string text = "logs and track histories";
  if (!removed.empty()) {
    text += " of";
    for (const std::string& m : removed) text += " " + m;
  }
  if (trimmed) text += std::string(removed.empty() ? "" : " and") + " the oldest of " + now;
  text += " removed to keep within log-budget-mb " + trim(numberText(kivo.settings.logBudgetMb));
  if (kivo.settings.logKeepMonths > 0) text += " and log-keep-months " + std::to_string(kivo.settings.logKeepMonths);
  tell(kivo, " OLD LOGS REMOVED", text);
}

}  // namespace kivo
