#include "datafiles/backup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "base/colours.h"
#include "base/core_fields.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "datafiles/logs.h"
#include "screens/list_screens.h"
#include "stations/list_edits.h"
#include "stations/lists.h"
#include "base/screen_draw.h"
#include "map/view.h"

namespace kivo {

namespace {

constexpr int printZoneWidth = 14;
constexpr int hourColumnLimit = heardLastHour - 1;  // the heard counts use columns 0-24
// Counts taken from a file are cut here before they drive any loop, so that
// a hand-edited "1E30" cannot turn into an endless skip.
constexpr int fileCountLimit = 1000000;
// Far beyond the largest backup the lists can make: about 40 KB with the
// modern formats switch off, some 300 bytes a station with it on.
size_t maxBackupBytes(const Kivo& kivo) {
  return (size_t{4} << 20) + size_t{1024} * static_cast<size_t>(std::max(kivo.settings.listCapacity, 0));
}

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

// A number as the station writes one ("12", "-.5", "1.5E+07"); anything
// else where a number belongs means the counts do not fit the file.
bool numberToken(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') ++i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == t.size();
}

// Reading a backup: numbers separated by blanks, commas or line ends, and
// whole lines, from the file's lines read beforehand. The first thing that
// does not fit (the end of the file, a text where a number belongs) is
// noted in `why`; every read after it fails.
struct BackupInput {
  Kivo& kivo;
  const std::vector<std::string>& lines;
  size_t next = 0;
  std::string line{};
  size_t pos = 0;
  bool inLine = false;
  bool ended = false;
  std::string why{};
  int dropped = 0;  // stations read and left out: the lists were full

  bool fail(const std::string& reason) {
    if (!ended) {
      ended = true;
      why = reason;
    }
    return false;
  }

  bool fetch(const char* what) {
    if (!ended && next < lines.size()) {
      line = lines[next++];
      pos = 0;
      inLine = true;
      return true;
    }
    if (!ended) trapError(kivo, errPastEnd);
    return fail(std::string("the file ends before ") + what);
  }

  bool number(double& x, const char* what) {
    if (ended) return false;
    while (true) {
      if (!inLine && !fetch(what)) return false;
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos < line.size()) break;
      inLine = false;
    }
    size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',') ++pos;
    std::string_view token = std::string_view(line).substr(start, pos - start);
    if (!numberToken(token)) return fail("line " + std::to_string(next) + " holds text where " + what + " should be");
    x = val(token);
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos < line.size() && line[pos] == ',') ++pos;
    return true;
  }

  // Drops what is left of the line the last number came from.
  void endLine() { inLine = false; }

  bool wholeLine(std::string& out, const char* what) {
    if (ended) return false;
    if (inLine) {
      out = line.substr(std::min(pos, line.size()));
      inLine = false;
      return true;
    }
    if (!fetch(what)) return false;
    out = line;
    inLine = false;
    return true;
  }

  // A LATEST or P-list entry: the call in columns 1-9, a blank, and the
  // date-time group; a blank slot passes.
  bool stationRecord(std::string& out, const char* what) {
    if (!wholeLine(out, what)) return false;
    if (rtrim(out).empty()) return true;
    bool shaped = out.size() >= 16 && out[9] == ' ';
    for (size_t i = 10; shaped && i < 16; ++i) shaped = std::isdigit(static_cast<unsigned char>(out[i])) != 0;
    if (!shaped) return fail("line " + std::to_string(next) + " is not one of " + what);
    return true;
  }

  // Nothing but blank lines may follow the last section.
  bool endOfFile() {
    if (inLine && pos < line.size() && !rtrim(line.substr(pos)).empty())
      return fail("line " + std::to_string(next) + " holds more than its counts say");
    for (size_t i = next; i < lines.size(); ++i)
      if (!rtrim(lines[i]).empty()) return fail("line " + std::to_string(i + 1) + " is past what the counts say");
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

void listFileNames(Kivo& kivo, const std::string& pattern) { printFileNames(kivo, kivo.dev.files->list(pattern)); }

void printFileNames(Kivo& kivo, const std::vector<std::string>& names) {
  Screen& s = kivo.dev.screen;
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
  setScreenName(kivo.core, screenOther);
  s.print("");
  s.print("The following backup files are available.  Typically you save files for special");
  s.print("events and for each frequency you monitor.  To facilitate reloading frequency ");
  s.print("files, you only need to type the numeric digits (for the band you are on).");
  s.print("");
  listFileNames(kivo, "BAKS\\*.BK");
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
  setCurrentFile(kivo.core, name);
  TextReader file;
  if (int e = kivo.dev.files->openRead(path, file, static_cast<long long>(maxBackupBytes(kivo)))) {
    trapError(kivo, e);
    // (far too large to be one: left alone, and not copied either)
    if (e == errFileTooLarge && kivo.dev.report)
      kivo.dev.report(name + " not loaded: the file is far larger than any backup");
    return;
  }
  std::string why;
  const bool loaded = ReadBackup(kivo, file, key, &why);
  file.close();
  ShowLatestList(kivo);
  if (!loaded) {
    // Nothing was taken; the file stays as it is, and a copy of it is kept
    // where no save of the station writes.
    const std::string copy = path + ".DAMAGED";
    const bool kept = kivo.dev.files->copy(path, copy) == 0;
    const std::string text = name + " not loaded: " + why + (kept ? "; kept as " + name + ".DAMAGED" : "");
    s.locate(24, 1);
    s.print(left(text, 79), false);
    if (kivo.dev.report) kivo.dev.report(text);
  } else if (!why.empty()) {
    // A backup from a station with longer lists: what fits is taken.
    const std::string text = name + " loaded: " + why;
    s.locate(24, 1);
    s.print(left(text, 79), false);
    if (kivo.dev.report) kivo.dev.report(text);
  }
}

namespace {

// What section 1 says the file holds, and where its entries go.
struct BackupCounts {
  int latest = 0, positions = 0, all = 0, hours = 0;
  bool append = false;
  int latestFrom = 1, positionFrom = 1;
};

// Section 1: the counts; the lists take their new sizes.
bool readListCounts(Kivo& kivo, BackupInput& in, const std::string& key, BackupCounts& c) {
  const StationLists& l = kivo.lists;
  double n[4];
  for (double& x : n)
    if (!in.number(x, "the list counts")) return false;
  in.endLine();
  c.latest = countFrom(n[0], 0, fileCountLimit);
  c.positions = countFrom(n[1], 0, fileCountLimit);
  c.all = countFrom(n[2], 0, fileCountLimit);
  c.hours = countFrom(n[3], 0, fileCountLimit);

  c.append = key == "A" && l.pCount >= 1 && l.latestCount >= 1;
  if (c.append) {
    c.latestFrom = l.latestCount + 1;
    c.positionFrom = l.pCount + 1;
    // Entries past a list's capacity are read and dropped.
    setListCounts(kivo.lists, std::min(l.pCount + c.positions, positionCapacityNow(kivo) - 1),
                  std::min(l.latestCount + c.latest, latestCapacityNow(kivo) - 1));
  } else {
    setListCounts(kivo.lists, std::min(c.positions, positionCapacityNow(kivo) - 1),
                  std::min(c.latest, latestCapacityNow(kivo) - 1));
    setAllCounts(kivo.lists, std::min(c.all, allCapacity - 1), std::min(c.hours, hourColumnLimit));
  }
  in.dropped = std::max(c.latestFrom - 1 + c.latest - l.latestCount, c.positionFrom - 1 + c.positions - l.pCount);
  makeListRoom(kivo, l.pCount, l.latestCount);
  return true;
}

// Section 2: the map view; a view the projection could not use is ignored.
bool readMapView(Kivo& kivo, BackupInput& in) {
  double view[3];
  for (double& x : view)
    if (!in.number(x, "the map view")) return false;
  in.endLine();
  if (finiteIn(view[0], -90, 90) && finiteIn(view[1], -360, 360) && finiteIn(view[2], 1e-6, 1e7)) {
    setView(kivo.map, view[0], view[1], view[2]);
  }
  return true;
}

// Sections 3 and 4: LATEST and P-list entries.
bool readStationEntries(Kivo& kivo, BackupInput& in, const BackupCounts& c) {
  const StationLists& l = kivo.lists;
  std::string text;
  for (int i = 0; i < c.latest; ++i) {
    if (!in.stationRecord(text, "its LATEST entries")) return false;
    const int at = c.latestFrom + i;
    if (at > l.latestCount) continue;
    setLatestRecord(kivo.lists, at, padTo(text, latestRecordWidth));
    // A station read in starts with no header and none of the counts the
    // file does not hold, not with those of whoever held the slot before.
    if (!kivo.settings.dxClusterMode) setRawHeader(kivo.lists, at, std::string(positionRecordWidth, ' '));
    for (int h = 0; h <= (c.append ? heardLastHour : 0); ++h) setHeardCount(kivo.lists, h, at, 0);
  }
  // Own objects come back as received objects.
  for (int i = 0; i < c.positions; ++i) {
    if (!in.stationRecord(text, "its position entries")) return false;
    const int at = c.positionFrom + i;
    if (at > l.pCount) continue;
    std::string record = padTo(text, positionRecordWidth);
    if (field(record, plist::type) == "+") setField(record, plist::type, "*");
    setPositionRecord(kivo.lists, at, record);
  }
  return true;
}

// Sections 5 and 6: the ALL entries and the heard counts, taken on a load
// and stepped over on an append.
bool readAllAndHeard(Kivo& kivo, BackupInput& in, const BackupCounts& c) {
  const StationLists& l = kivo.lists;
  std::string text;
  for (int i = 1; i <= c.all; ++i) {
    if (!in.wholeLine(text, "its ALL entries")) return false;
    if (!c.append && i <= l.allCount) setAllEntry(kivo.lists, i, padTo(text, latestRecordWidth));
  }
  for (int h = 1; h <= c.hours; ++h)
    for (int i = 0; i <= c.latest; ++i) {
      double x;
      if (!in.number(x, "its heard counts")) return false;
      if (!c.append && h <= l.hourColumn && i <= l.latestCount)
        setHeardCount(kivo.lists, h, i, countFrom(x, 0, heardCountLimit));
    }
  return true;
}

// Sections 7 to 10: the message counts and the mail cursor (on the
// heard-count line), the mail log, and the outgoing and received messages
// as they were stored.
bool readMessageSections(Kivo& kivo, BackupInput& in) {
  Messages& m = kivo.messages;  // owner-check: messaging is above datafiles
  double counts[3];
  for (double& x : counts)
    if (!in.number(x, "its message counts")) return false;
  in.endLine();
  const int fileOutgoing = countFrom(counts[0], 0, fileCountLimit);
  const int fileReceived = countFrom(counts[1], 0, fileCountLimit);
  m.outgoingCount = std::min(fileOutgoing, outgoingLastIndex);
  m.receivedCount = std::min(fileReceived, std::min(receivedLastIndex, messageWindowLines - m.outgoingCount));
  m.mailCursor = countFrom(counts[2], 0, mailLogLastIndex);

  std::string text;
  for (int i = 1; i <= mailLogLastIndex; ++i) {
    if (!in.wholeLine(text, "its mail log")) return false;
    m.mailLog[i] = padTo(text, mailRecordWidth);
  }
  // Loaded outgoing messages start their retries afresh.
  for (int i = 1; i <= fileOutgoing; ++i) {
    if (!in.wholeLine(text, "its outgoing messages")) return false;
    if (i > m.outgoingCount) continue;
    m.outgoing[i] = left(text, mailRecordWidth);
    m.outgoingDue[i] = 0;
    m.outgoingPeriod[i] = firstRetryPeriod;
    m.outgoingTries[i] = 0;
  }
  for (int i = 1; i <= fileReceived; ++i) {
    if (!in.wholeLine(text, "its received messages")) return false;
    if (i > m.receivedCount) continue;
    m.received[i] = left(text, mailRecordWidth);
    m.duplicateCount[i] = 0;
  }
  return true;
}

// The ten sections into the lists; false at the first thing that does not fit.
bool readBackupSections(Kivo& kivo, BackupInput& in, const std::string& key) {
  BackupCounts counts;
  if (!readListCounts(kivo, in, key, counts) || !readMapView(kivo, in) || !readStationEntries(kivo, in, counts) ||
      !readAllAndHeard(kivo, in, counts))
    return false;
  setLatestTop(kivo.lists, kivo.lists.latestCount / 16);
  return readMessageSections(kivo, in);
}

}  // namespace

bool ReadBackup(Kivo& kivo, TextReader& file, const std::string& key, std::string* why) {
  // The whole file first: it is taken only when its counts fit what it
  // holds, so a cut or miscounted file changes nothing.
  std::vector<std::string> lines;
  size_t bytes = 0;
  std::string one;
  while (file.lineInput(one)) {
    bytes += one.size() + 2;
    if (bytes > maxBackupBytes(kivo)) {
      if (why) *why = "the file is far larger than any backup";
      return false;
    }
    lines.push_back(std::move(one));
  }
  const StationLists before = kivo.lists;
  const Messages messagesBefore = kivo.messages;
  const double viewBefore[3] = {kivo.map.centerLat, kivo.map.centerLon, kivo.map.range};
  BackupInput in{kivo, lines};
  if (readBackupSections(kivo, in, key) && in.endOfFile()) {
    restartHeardOrder(kivo);
    if (why) *why = in.dropped > 0 ? intText(in.dropped) + " stations did not fit the lists" : "";
    return true;
  }
  putBackLists(kivo.lists, before);
  kivo.messages = messagesBefore;  // owner-check: messaging is above datafiles
  setView(kivo.map, viewBefore[0], viewBefore[1], viewBefore[2]);
  if (why) *why = in.why;
  return false;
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
  mapBox(kivo, 0, 23 * h, 639, 24 * h, colours::lightCyan);
  const std::string answer = upper(trim(askOnPromptRow(kivo, "Enter NONE or filename if other than (" + name + ")")));
  if (!answer.empty()) name = answer;
  if (instr(3, name, ".") == 0) name += ".BK";

  s.locate(24, 1);
  s.print(repeat(' ', 80), false);
  s.locate(24, 1);
  if (name == "NONE.BK") return;
  s.print("SAVING BACKUP=" + name, false);

  const std::string path = PrefixPath(name, "BAKS");
  setCurrentFile(kivo.core, name);
  kivo.datafiles.lastSaveError = 0;
  TextWriter file;
  if (int e = kivo.dev.files->openWrite(path, file)) {
    kivo.datafiles.lastSaveError = e;
    trapError(kivo, e);
    return;
  }
  WriteBackup(kivo, file);
  showBackupWritten(kivo);
  // The file is put in place only when it was written whole; a full disk
  // leaves the old one.
  if (int e = file.close()) {
    kivo.datafiles.lastSaveError = e;
    trapError(kivo, e);
    return;
  }

  if (!endsWith(upper(path), "BACKUP.BK")) {
    kivo.datafiles.logForce = true;
    WriteTrackHistory(kivo);
    kivo.datafiles.logForce = true;
    WriteBeaconLog(kivo);
    kivo.datafiles.logForce = false;
  }
}

BackupWritten WriteBackup(const Kivo& kivo, TextWriter& w) {
  const StationLists& l = kivo.lists;
  const Messages& m = kivo.messages;
  const int latestCount = std::clamp(l.latestCount, 0, std::min(latestCapacityNow(kivo) - 1, l.latestLast() - 1));
  const int pCount = std::clamp(l.pCount, 0, std::min(positionCapacityNow(kivo) - 1, l.pListLast() - 1));
  const int allCount = std::clamp(l.allCount, 0, allCapacity - 1);
  const int hourColumn = std::clamp(l.hourColumn, 0, hourColumnLimit);

  printZones(w, {double(latestCount), double(pCount), double(allCount), double(hourColumn)});
  w.print(numberText(kivo.map.centerLat) + numberText(kivo.map.centerLon) + numberText(kivo.map.range) + "\r\n", false);
  for (int i = 1; i <= latestCount; ++i) w.print(lineSafe(rtrim(l.latest[i])));
  for (int i = 1; i <= pCount; ++i) w.print(lineSafe(rtrim(l.pList[i])));
  for (int i = 1; i <= allCount; ++i) w.print(lineSafe(rtrim(l.all[i])));
  for (int h = 1; h <= hourColumn; ++h)
    for (int i = 0; i <= latestCount; ++i) w.print(numberText(l.heard[h][i]), false);

  const int outgoing = std::clamp(m.outgoingCount, 0, outgoingLastIndex);
  const int received = std::clamp(m.receivedCount, 0, receivedLastIndex);
  w.print(intText(outgoing) + "," + intText(received) + "," + intText(std::clamp(m.mailCursor, 0, mailLogLastIndex)));
  for (int i = 1; i <= mailLogLastIndex; ++i) w.print(lineSafe(rtrim(m.mailLog[i])));
  // Messages go out as stored, trailing blanks and all.
  for (int i = 1; i <= outgoing; ++i) w.print(lineSafe(m.outgoing[i]) + "\r\n", false);
  for (int i = 1; i <= received; ++i) w.print(lineSafe(m.received[i]) + "\r\n", false);
  return {latestCount, pCount, allCount, outgoing, received};
}

void showBackupWritten(Kivo& kivo) {
  kivo.dev.speaker->beep();
  const double rh = rowHeight(kivo);
  mapBox(kivo, 0, 22 * rh, 639, 24 * rh, colours::yellow);
}

namespace {

std::filesystem::path stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::filesystem::path(state) / "kivo";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".local" / "state" / "kivo";
  return {};
}

std::string errorWords(int code) {
  switch (code) {
    case errDiskFull:
      return "the disk is full";
    case errPermission:
    case errPathFileAccess:
      return "it may not be written";
    case errPathNotFound:
      return "its folder is missing";
    default:
      return "error " + intText(code);
  }
}

}  // namespace

void saveQuitBackup(Kivo& kivo) {
  DataFiles& d = kivo.datafiles;
  SaveBackup(kivo, "BACKUP.BK");
  if (d.lastSaveError == 0) return;
  d.quitSaveFailed = true;
  std::string text = "BAKS/BACKUP.BK could not be written (" + errorWords(d.lastSaveError) + ")";
  // Everything heard since the start is in this one save: put it where it
  // can be written, outside the station directory.
  const std::filesystem::path folder = stateFolder();
  std::error_code ec;
  int e = errPathNotFound;
  std::string saved;
  if (!folder.empty() && (std::filesystem::create_directories(folder, ec), !ec)) {
    Files other(folder);
    // A name of its own for every rescue: a second failing run must not
    // replace the first one's lists.
    const std::string date = kivo.dev.clock->dateText(), time = kivo.dev.clock->timeText();
    const std::string stamp = date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2) + "-" + time.substr(0, 2) +
                              time.substr(3, 2) + time.substr(6, 2);
    for (int n = 1; n <= 100; ++n) {
      saved = "BACKUP-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".BK";
      if (!other.exists(saved)) break;
    }
    TextWriter w;
    e = other.openWrite(saved, w);
    if (e == 0) {
      WriteBackup(kivo, w);
      showBackupWritten(kivo);
      e = w.close();
    }
  }
  if (e == 0) text += "; saved as " + (folder / saved).string() + " instead";
  else
    text += "; nor could it be saved in " + (folder.empty() ? std::string("a state folder") : folder.string()) +
            ": what was heard since the start is lost";
  if (kivo.dev.report) kivo.dev.report(text);
}

bool logWritesPaused(const Kivo& kivo) {
  const DataFiles& d = kivo.datafiles;
  return !d.diskFullDtg.empty() && d.diskFullDtg == kivo.core.dtg;
}

void noteLogWrite(Kivo& kivo, int error) {
  DataFiles& d = kivo.datafiles;
  if (error == errDiskFull) {
    d.diskFullDtg = kivo.core.dtg;
    if (!d.diskFullTold) trapError(kivo, error);
    else setLastError(kivo.core, error);
    d.diskFullTold = true;
    return;
  }
  if (error == 0) {
    d.diskFullDtg.clear();
    d.diskFullTold = false;
    return;
  }
  trapError(kivo, error);
}

}  // namespace kivo
