#include "datafiles/backup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "core/error_trap.h"
#include "core/kivo.h"
#include "core/menus.h"
#include "core/prompts.h"
#include "core/text.h"
#include "datafiles/logs.h"
#include "map/projection.h"
#include "stations/list_screens.h"

namespace kivo {

namespace {

constexpr int printZoneWidth = 14;
constexpr int hourColumnLimit = heardLastHour - 1;  // the heard counts use columns 0-24
// Counts taken from a file are cut here before they drive any loop, so that
// a hand-edited "1E30" cannot turn into an endless skip.
constexpr int fileCountLimit = 1000000;

// A number read from a file as a count in lo..hi; text or NaN gives lo.
int countFrom(double x, int lo, int hi) {
  if (!(x >= lo)) return lo;
  if (x >= hi) return hi;
  return static_cast<int>(x);
}

// Line ends inside a stored text would split it into two lines of the
// file and shift every section after it.
std::string lineSafe(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\x1a') c = ' ';
  return text;
}

// Reading a backup: numbers separated by blanks, commas or line ends, and
// whole lines. The end of the file is reported once to the error trap;
// every read after it fails, so what was not read keeps its contents.
struct BackupInput {
  Kivo& kivo;
  TextReader& file;
  std::string line;
  size_t pos = 0;
  bool inLine = false;
  bool ended = false;

  bool fetch() {
    if (!ended && file.lineInput(line)) {
      pos = 0;
      inLine = true;
      return true;
    }
    if (!ended) {
      ended = true;
      trapError(kivo, errPastEnd);
    }
    return false;
  }

  bool number(double& x) {
    while (true) {
      if (!inLine && !fetch()) return false;
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos < line.size()) break;
      inLine = false;
    }
    size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',') ++pos;
    x = val(std::string_view(line).substr(start, pos - start));
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos < line.size() && line[pos] == ',') ++pos;
    return true;
  }

  // Drops what is left of the line the last number came from.
  void endLine() { inLine = false; }

  bool wholeLine(std::string& out) {
    if (inLine) {
      out = line.substr(std::min(pos, line.size()));
      inLine = false;
      return true;
    }
    if (!fetch()) return false;
    out = line;
    inLine = false;
    return true;
  }
};

bool finiteIn(double x, double lo, double hi) { return std::isfinite(x) && x >= lo && x <= hi; }

void printZones(TextWriter& w, const std::initializer_list<double> values) {
  std::string text;
  bool first = true;
  for (double v : values) {
    if (!first) {
      size_t zone = (text.size() + printZoneWidth - 1) / printZoneWidth * printZoneWidth;
      text.resize(zone, ' ');
    }
    first = false;
    text += numberText(v);
  }
  // The line keeps the last number's trailing blank.
  w.print(text + "\r\n", false);
}

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string PrefixPath(const std::string& name, const std::string& directory) {
  if (mid(name, 2, 1) == ":" || left(name, 1) == "\\" || left(name, 1) == ".") return name;
  return directory + "\\" + name;
}

void ListFileNames(Kivo& kivo, const std::string& pattern) {
  Screen& s = kivo.dev.screen;
  const std::vector<std::string> names = kivo.dev.files->list(pattern);
  if (names.empty()) {
    s.print("File not found");
    return;
  }
  std::string row;
  for (size_t i = 0; i < names.size(); ++i) {
    row += padTo(left(names[i], 17), 18);
    if (i % 4 == 3 || i + 1 == names.size()) {
      s.print(rtrim(row));
      row.clear();
    }
  }
}

void LoadBackup(Kivo& kivo, const std::string& key) {
  Screen& s = kivo.dev.screen;
  s.clear();
  kivo.core.screenName = "OTHR";
  s.print("");
  s.print("The following backup files are available.  Typically you save files for special");
  s.print("events and for each frequency you monitor.  To facilitate reloading frequency ");
  s.print("files, you only need to type the numeric digits (for the band you are on).");
  s.print("");
  ListFileNames(kivo, "BAKS\\*.BK");
  s.print("");
  std::string name = upper(trim(inputLine(kivo, "Enter file for reload (B for BACKUP or CR for none):? ")));
  if (name.empty()) {
    s.clear();
    s.print("KIVO HAS RESUMED PROCESSING...", false);
    s.locate(23, 1);
    s.print("Enter next KIVO command...");
    s.print("");
    s.print("load aborted... ", false);
    return;
  }
  if (name == "B") {
    name = "BACKUP.BK";
  } else if (allDigits(name)) {
    if (!kivo.settings.hfBand && name.size() <= 4) name = "FREQ" + name;
    else if (kivo.settings.hfBand && name.size() <= 6) name = "HF" + name;
  }
  if (instr(2, name, ".") == 0) name += ".BK";
  if (left(name, 4) == "FREQ" || left(name, 2) == "HF") kivo.datafiles.lastLoadedName = name;

  const std::string path = PrefixPath(name, "BAKS");
  kivo.core.currentFileName = name;
  TextReader file;
  if (int e = kivo.dev.files->openRead(path, file)) {
    trapError(kivo, e);
    return;
  }
  ReadBackup(kivo, file, key);
  file.close();
  ShowLatestList(kivo);
}

void ReadBackup(Kivo& kivo, TextReader& file, const std::string& key) {
  StationLists& l = kivo.lists;
  Messages& m = kivo.messages;
  BackupInput in{kivo, file, {}, 0, false, false};

  // Section 1: the counts. A file that does not even hold them changes nothing.
  double n[4];
  for (double& x : n)
    if (!in.number(x)) return;
  in.endLine();
  const int fileLatest = countFrom(n[0], 0, fileCountLimit);
  const int filePositions = countFrom(n[1], 0, fileCountLimit);
  const int fileAll = countFrom(n[2], 0, fileCountLimit);
  const int fileHours = countFrom(n[3], 0, fileCountLimit);

  const bool append = key == "A" && l.pCount >= 1 && l.latestCount >= 1;
  int latestFrom = 1, positionFrom = 1;
  if (append) {
    latestFrom = l.latestCount + 1;
    positionFrom = l.pCount + 1;
    // Entries past a list's capacity are read and dropped.
    l.latestCount = std::min(l.latestCount + fileLatest, latestCapacity - 1);
    l.pCount = std::min(l.pCount + filePositions, pListCapacity - 1);
  } else {
    l.latestCount = std::min(fileLatest, latestCapacity - 1);
    l.pCount = std::min(filePositions, pListCapacity - 1);
    l.allCount = std::min(fileAll, allCapacity - 1);
    l.hourColumn = std::min(fileHours, hourColumnLimit);
  }

  // Section 2: the map view; a view the projection could not use is ignored.
  double view[3];
  for (double& x : view)
    if (!in.number(x)) return;
  in.endLine();
  if (finiteIn(view[0], -90, 90) && finiteIn(view[1], -360, 360) && finiteIn(view[2], 1e-6, 1e7)) {
    kivo.map.centerLat = view[0];
    kivo.map.centerLon = view[1];
    kivo.map.range = view[2];
  }

  std::string text;
  // Section 3: LATEST entries.
  for (int i = 0; i < fileLatest; ++i) {
    if (!in.wholeLine(text)) return;
    const int at = latestFrom + i;
    if (at > l.latestCount) continue;
    l.latest[at] = padTo(text, latestRecordWidth);
    // A station read in starts with no header and none of the counts the
    // file does not hold, not with those of whoever held the slot before.
    if (!kivo.settings.dxClusterMode) l.rawHeaders[at].assign(positionRecordWidth, ' ');
    for (int h = 0; h <= (append ? heardLastHour : 0); ++h) l.heard[h][at] = 0;
  }
  // Section 4: P-list entries; own objects come back as received objects.
  for (int i = 0; i < filePositions; ++i) {
    if (!in.wholeLine(text)) return;
    const int at = positionFrom + i;
    if (at > l.pCount) continue;
    std::string record = padTo(text, positionRecordWidth);
    if (mid(record, 18, 1) == "+") setMid(record, 18, "*");
    l.pList[at] = record;
  }

  // Sections 5 and 6: the ALL entries and the heard counts, taken on a load
  // and stepped over on an append.
  for (int i = 1; i <= fileAll; ++i) {
    if (!in.wholeLine(text)) return;
    if (!append && i <= l.allCount) l.all[i] = padTo(text, latestRecordWidth);
  }
  for (int h = 1; h <= fileHours; ++h)
    for (int i = 0; i <= fileLatest; ++i) {
      double x;
      if (!in.number(x)) return;
      if (!append && h <= l.hourColumn && i <= l.latestCount)
        l.heard[h][i] = static_cast<int16_t>(countFrom(x, 0, heardCountLimit));
    }

  l.latestTop = l.latestCount / 16;

  // Section 7, on the heard-count line: the message counts and the mail cursor.
  double counts[3];
  for (double& x : counts)
    if (!in.number(x)) return;
  in.endLine();
  const int fileOutgoing = countFrom(counts[0], 0, fileCountLimit);
  const int fileReceived = countFrom(counts[1], 0, fileCountLimit);
  m.outgoingCount = std::min(fileOutgoing, outgoingLastIndex);
  m.receivedCount = std::min(fileReceived, std::min(receivedLastIndex, messageWindowLines - m.outgoingCount));
  m.mailCursor = countFrom(counts[2], 0, mailLogLastIndex);

  // Section 8: the mail log.
  for (int i = 1; i <= mailLogLastIndex; ++i) {
    if (!in.wholeLine(text)) return;
    m.mailLog[i] = padTo(text, mailRecordWidth);
  }
  // Sections 9 and 10: outgoing and received messages, as they were stored.
  // Loaded outgoing messages start their retries afresh.
  for (int i = 1; i <= fileOutgoing; ++i) {
    if (!in.wholeLine(text)) return;
    if (i > m.outgoingCount) continue;
    m.outgoing[i] = left(text, mailRecordWidth);
    m.outgoingDue[i] = 0;
    m.outgoingPeriod[i] = firstRetryPeriod;
  }
  for (int i = 1; i <= fileReceived; ++i) {
    if (!in.wholeLine(text)) return;
    if (i > m.receivedCount) continue;
    m.received[i] = left(text, mailRecordWidth);
    m.duplicateCount[i] = 0;
  }
}

void SaveBackup(Kivo& kivo) {
  std::string name = kivo.datafiles.lastLoadedName;
  if (name.empty()) name = "BK" + kivo.core.dtg + ".BK";
  SaveBackupAs(kivo, name);
}

void SaveBackup(Kivo& kivo, const std::string& name) { SaveBackupAs(kivo, name); }

void SaveBackupAs(Kivo& kivo, const std::string& proposed) {
  Screen& s = kivo.dev.screen;
  const double h = rowHeight(kivo);
  std::string name = proposed;
  clearRow25(kivo);
  s.locate(24, 2);
  s.print("Consider using the format FREQxxxx or HFxxxxx for saving stations on this freq", false);
  mapBox(kivo, 0, 23 * h, 639, 24 * h, 11);
  const std::string answer = upper(trim(askOnPromptRow(kivo, "Enter NONE or filename if other than (" + name + ")")));
  if (!answer.empty()) name = answer;
  if (instr(3, name, ".") == 0) name += ".BK";

  s.locate(24, 1);
  s.print(repeat(' ', 80), false);
  s.locate(24, 1);
  if (name == "NONE.BK") return;
  s.print("SAVING BACKUP=" + name, false);

  const std::string path = PrefixPath(name, "BAKS");
  kivo.core.currentFileName = name;
  TextWriter file;
  if (int e = kivo.dev.files->openWrite(path, file)) {
    trapError(kivo, e);
    return;
  }
  WriteBackup(kivo, file);
  // The file is put in place only when it was written whole; a full disk
  // leaves the old one.
  if (int e = file.close()) {
    trapError(kivo, e);
    return;
  }

  if (!endsWith(upper(path), "BACKUP.BK")) {
    kivo.datafiles.logForce = -1;
    WriteTrackHistory(kivo);
    kivo.datafiles.logForce = -1;
    WriteBeaconLog(kivo);
    kivo.datafiles.logForce = 0;
  }
}

void WriteBackup(Kivo& kivo, TextWriter& w) {
  const StationLists& l = kivo.lists;
  const Messages& m = kivo.messages;
  const int latestCount = std::clamp(l.latestCount, 0, latestCapacity - 1);
  const int pCount = std::clamp(l.pCount, 0, pListCapacity - 1);
  const int allCount = std::clamp(l.allCount, 0, allCapacity - 1);
  const int hourColumn = std::clamp(l.hourColumn, 0, hourColumnLimit);

  printZones(w, {double(latestCount), double(pCount), double(allCount), double(hourColumn)});
  w.print(numberText(kivo.map.centerLat) + numberText(kivo.map.centerLon) + numberText(kivo.map.range) + "\r\n",
          false);
  for (int i = 1; i <= latestCount; ++i) w.print(lineSafe(rtrim(l.latest[i])));
  for (int i = 1; i <= pCount; ++i) w.print(lineSafe(rtrim(l.pList[i])));
  for (int i = 1; i <= allCount; ++i) w.print(lineSafe(rtrim(l.all[i])));
  for (int h = 1; h <= hourColumn; ++h)
    for (int i = 0; i <= latestCount; ++i) w.print(numberText(l.heard[h][i]), false);

  kivo.dev.speaker->beep();
  const double rh = rowHeight(kivo);
  mapBox(kivo, 0, 22 * rh, 639, 24 * rh, 14);

  const int outgoing = std::clamp(m.outgoingCount, 0, outgoingLastIndex);
  const int received = std::clamp(m.receivedCount, 0, receivedLastIndex);
  w.print(intText(outgoing) + "," + intText(received) + "," + intText(std::clamp(m.mailCursor, 0, mailLogLastIndex)));
  for (int i = 1; i <= mailLogLastIndex; ++i) w.print(lineSafe(rtrim(m.mailLog[i])));
  // Messages go out as stored, trailing blanks and all.
  for (int i = 1; i <= outgoing; ++i) w.print(lineSafe(m.outgoing[i]) + "\r\n", false);
  for (int i = 1; i <= received; ++i) w.print(lineSafe(m.received[i]) + "\r\n", false);
}

void ZeroLists(Kivo& kivo) {
  StationLists& l = kivo.lists;
  const int latestCount = std::clamp(l.latestCount, 0, heardLastStation);
  const int hourColumn = std::clamp(l.hourColumn, 0, heardLastHour);
  for (int i = 1; i <= latestCount; ++i) {
    l.latest[i].assign(latestRecordWidth, ' ');
    for (int h = 1; h <= hourColumn; ++h) l.heard[h][i] = 0;
  }
  l.latestCount = 0;
  const int pCount = std::clamp(l.pCount, 0, pListLastIndex);
  for (int i = 1; i <= pCount; ++i) {
    l.pList[i].assign(positionRecordWidth, ' ');
    l.markFlags[i] = 0;
  }
  l.pCount = 0;
  kivo.core.alarmStation = -1;
  l.trackedIndex = -1;
  l.allCount = 0;
  l.hourColumn = 0;
}

}  // namespace kivo
