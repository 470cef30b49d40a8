/*
 * Keeps a set of station settings as "key = value" text and moves them between that text and
 * Settings. One table of keys drives both directions: applyStationLine looks a line's key up in it
 * and lets the entry check and store the value, while stationFileText walks the same table to
 * write the whole file again. The name of the file comes from the extension of the configuration
 * file, so configFileName has to be set before anything is read or saved. Reading collects
 * problems line by line instead of stopping at the first.
 */
#include "app/station_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/station_links.h"
#include "base/kivo.h"
#include "base/text.h"

namespace kivo {

namespace {

// One row of the key table. What get returns is written after the "=", so set has to accept that
// text for a saved file to read back unchanged. A set that returns a reason leaves the setting as
// it was.
struct StationKey {
  const char* key;
  const char* comment;  // one line, written above the key
  std::function<std::string(const Settings&)> get;
  // Returns "" or why the value does not do.
  std::function<std::string(Settings&, const std::string&)> set;
};

bool readInt(const std::string& text, long lo, long hi, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // errno catches a number too large for long, and *end catches trailing text such as "12x". The
  // range is tested while v is still a long, so the cast to int below loses nothing as long as the
  // limits fit an int.
  if (errno || *end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool readDouble(const std::string& text, double lo, double hi, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan". A NaN would pass both range comparisons, so isfinite has
  // to turn it away.
  if (errno || *end || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

// to_string gives six decimals, which are then trimmed: 2.5 goes from "2.500000" to "2.5", and 100
// from "100.000000" to "100." to "100". The point stops the trimming, so the zeros of 100 itself
// stay.
std::string plainNumber(double v) {
  std::string t = std::to_string(v);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

StationKey textKey(const char* key, const char* comment, std::string Settings::*field) {
  return {key, comment, [field](const Settings& st) { return st.*field; },
          [field](Settings& st, const std::string& v) {
            // A line break inside a value would split it into two lines when the file is written.
            // The bytes are taken as unsigned so that those above 127, as in UTF-8 names, do not
            // count as below 32.
            for (unsigned char c : v)
              if (c < 32 || c == 127) return std::string("control characters are not allowed");
            st.*field = v;
            return std::string();
          }};
}

StationKey intKey(const char* key, const char* comment, int Settings::*field, long lo, long hi) {
  return {key, comment, [field](const Settings& st) { return std::to_string(st.*field); },
          [field, lo, hi](Settings& st, const std::string& v) {
            int n = 0;
            if (!readInt(v, lo, hi, n))
              return "wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
            st.*field = n;
            return std::string();
          }};
}

StationKey numberKey(const char* key, const char* comment, double Settings::*field, double lo, double hi) {
  return {key, comment, [field](const Settings& st) { return plainNumber(st.*field); },
          [field, lo, hi](Settings& st, const std::string& v) {
            double n = 0;
            if (!readDouble(v, lo, hi, n)) return "wants a number from " + plainNumber(lo) + " to " + plainNumber(hi);
            st.*field = n;
            return std::string();
          }};
}

StationKey yesNoKey(const char* key, const char* comment, bool Settings::*field) {
  return {key, comment, [field](const Settings& st) { return std::string(st.*field ? "yes" : "no"); },
          [field](Settings& st, const std::string& v) {
            // Letter case does not matter on reading, and "1" or "TRUE" is written back as "yes"
            // at the next save.
            const std::string u = upper(v);
            if (u == "YES" || u == "TRUE" || u == "1") st.*field = true;
            else if (u == "NO" || u == "FALSE" || u == "0") st.*field = false;
            else return std::string("wants yes or no");
            return std::string();
          }};
}

// Every key the file holds, in the order it is written.
const std::vector<StationKey>& stationKeys() {
  // Built at the first call and then shared by reading and writing, so a row added here is at once
  // both accepted and saved.
  static const std::vector<StationKey> keys = {
      textKey("com1", "What COM1: (the TNC port) is, in any form --com1 takes; empty: /dev/ttyS0",
              &Settings::com1Device),
      textKey("com2", "What COM2: (the sensor port) is, in any form --com2 takes; empty: /dev/ttyS1",
              &Settings::com2Device),
      {"aprsis-passcode", "The APRS-IS passcode of your callsign; empty: receive only",
       [](const Settings& st) { return st.aprsisPasscode; },
       [](Settings& st, const std::string& v) {
         std::string why = passcodeProblem(v);
         // "-1" is held as an empty passcode, so it is saved as an empty value.
         if (why.empty()) st.aprsisPasscode = v == "-1" ? "" : v;
         return why;
       }},
      intKey("window-scale", "Window size as a multiple of 640x350; 0: chosen from the screen size",
             &Settings::windowScale, 0, 8),
      yesNoKey("full-screen", "Start in full screen (yes or no)", &Settings::fullScreen),
      intKey("list-capacity", "Stations the lists hold with today's formats on", &Settings::listCapacity, 100, 1000000),
      numberKey("log-budget-mb", "Megabytes the beacon logs and track histories may take together",
                &Settings::logBudgetMb, 1, 1e7),
      intKey("log-keep-months", "Months of logs and track histories kept; 0: no age limit", &Settings::logKeepMonths, 0,
             1200),
      numberKey("disk-floor-mb", "Warn when the disk of the station folder has fewer megabytes free",
                &Settings::diskFloorMb, 0, 1e7),
  };
  return keys;
}

}  // namespace

// "\CFIG506.ab" gives "\KIVO-AB.CONF". A name without a dot, or with nothing but blanks after it,
// falls back to KVO.
std::string stationFileName(const std::string& configFileName) {
  std::string ext = "KVO";
  const size_t dot = configFileName.rfind('.');
  if (dot != std::string::npos && dot + 1 < configFileName.size()) ext = rtrim(configFileName.substr(dot + 1));
  if (ext.empty()) ext = "KVO";
  return "\\KIVO-" + upper(ext) + ".CONF";
}

std::string applyStationLine(Settings& st, const std::string& raw) {
  const std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return {};
  // Only the first "=" divides the line, so a value may hold more of them. Likewise "#" counts
  // only at the start of a line; later on it belongs to the value.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "not a \"key = value\" line";
  const std::string key = trim(line.substr(0, eq));
  const std::string value = trim(line.substr(eq + 1));
  // Keys must match exactly, in lower case. When a key appears twice, the later accepted line
  // wins. "list-capacity = 50" returns "list-capacity wants a whole number from 100 to 1000000".
  for (const StationKey& k : stationKeys())
    if (key == k.key) {
      std::string why = k.set(st, value);
      return why.empty() ? why : key + " " + why;
    }
  return "unknown key \"" + key + "\"";
}

std::string stationFileText(const Settings& st) {
  std::string text =
      "# KIVO station file: what the configuration file beside it has no line for.\n"
      "# Lines are \"key = value\"; \"#\" starts a comment. Written by SETUP SAVE and\n"
      "# the first-run dialogue; kept readable by you alone, as it may hold your passcode.\n";
  for (const StationKey& k : stationKeys()) {
    text += "\n# ";
    text += k.comment;
    text += "\n";
    text += k.key;
    text += " = ";
    text += k.get(st);
    text += "\n";
  }
  return text;
}

// A file that does not exist is no problem and returns true; false means it exists but could not
// be read. Bad lines are reported by number, counted from 1, and the good ones around them still
// apply.
bool readStationFile(Kivo& kivo, std::vector<std::string>& problems) {
  const std::string name = stationFileName(kivo.core.configFileName);
  if (!kivo.dev.files->exists(name)) return true;
  std::vector<std::string> lines;
  if (kivo.dev.files->readLines(name, lines) != 0) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string why = applyStationLine(kivo.settings, lines[i]);
    if (!why.empty()) problems.push_back("line " + std::to_string(i + 1) + ": " + why);
  }
  return true;
}

void readStationSettings(Kivo& kivo) {
  std::vector<std::string> problems;
  const std::string name = stationFileName(kivo.core.configFileName);
  if (!readStationFile(kivo, problems)) problems.push_back("cannot be read; the defaults are used");
  // Only the first problem is kept for the start-up screen, while the report below gets all of
  // them. substr(1) drops the leading backslash of the name.
  kivo.core.stationFileProblem = problems.empty() ? "" : name.substr(1) + " " + problems.front();
  if (!kivo.dev.report) return;
  for (const std::string& p : problems) kivo.dev.report(name.substr(1) + " " + p);
}

namespace {

void readInto(const Files& files, const std::string& name, Settings& st) {
  std::vector<std::string> lines;
  if (!files.exists(name) || files.readLines(name, lines) != 0) return;
  for (const std::string& line : lines) applyStationLine(st, line);
}

// Passes the text on line by line without the "\n", so "a\nb\n" makes two prints and no empty
// third. Returns 0 or the error of opening or closing.
int writeText(const Files& files, const std::string& name, const std::string& text) {
  TextWriter out;
  if (int e = files.openWrite(name, out, false, true)) return e;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.print(std::string_view(text).substr(start, end - start), true);
    start = end + 1;
  }
  return out.close();
}

}  // namespace

void peekWindowSettings(const Files& files, const std::string& configFileName, int& scale, bool& fullScreen) {
  Settings st;
  readInto(files, stationFileName(configFileName), st);
  scale = st.windowScale;
  fullScreen = st.fullScreen;
}

// Starts from what the file holds, not from the running settings, so changes the operator has not
// saved stay out of it. Nothing is written when both values already match.
int saveWindowSettings(const Files& files, const std::string& configFileName, int scale, bool fullScreen) {
  const std::string name = stationFileName(configFileName);
  Settings st;
  readInto(files, name, st);
  if (st.windowScale == scale && st.fullScreen == fullScreen) return 0;
  st.windowScale = scale;
  st.fullScreen = fullScreen;
  return writeText(files, name, stationFileText(st));
}

int saveStationFile(Kivo& kivo) {
  return writeText(*kivo.dev.files, stationFileName(kivo.core.configFileName), stationFileText(kivo.settings));
}

}  // namespace kivo
