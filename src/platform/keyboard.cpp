/*
 * Turns typed text, scripts and window input into key strings that a caller polls one at a time
 * through inkey(), where an empty string means no key. loadKeyScript fetches the script text,
 * parseKeyScript turns it into KeyStep records, and ScriptKeyboard plays those against the clock.
 * MultiKeyboard asks several such sources in the order they were added. The loader and the parser
 * both write their result only on success, so a failed call leaves the caller's earlier script or
 * steps as they were.
 */
#include "platform/keyboard.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/clock.h"

namespace kivo {

// Returns 0 for anything but a letter. For example 'x' becomes 'X', index 23, and gives 45, the
// same value as scan::AltX.
int scan::altLetter(char letter) {
  // Scan codes follow the rows of the PC keyboard: QWERTYUIOP, ASDFGHJKL, ZXCVBNM.
  static const int codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return 0;
  return codes[c - 'A'];
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Built on the first call and shared afterwards. Every name is stored in lower case, so callers
// must lower their text before looking it up.
const std::map<std::string, std::string>& keyNames() {
  static const std::map<std::string, std::string> names = [] {
    std::map<std::string, std::string> n;
    n["enter"] = "\r";
    n["esc"] = "\x1b";
    n["tab"] = "\t";
    n["bksp"] = "\b";
    // The codes are listed because they do not run on: F10 is 68 but F11 is 133.
    const int fkeys[12] = {scan::F1, scan::F2, scan::F3, scan::F4,  scan::F5,  scan::F6,
                           scan::F7, scan::F8, scan::F9, scan::F10, scan::F11, scan::F12};
    for (int i = 0; i < 12; ++i) n["f" + std::to_string(i + 1)] = extendedKey(fkeys[i]);
    n["up"] = extendedKey(scan::Up);
    n["down"] = extendedKey(scan::Down);
    n["left"] = extendedKey(scan::Left);
    n["right"] = extendedKey(scan::Right);
    n["pgup"] = extendedKey(scan::PgUp);
    n["pgdn"] = extendedKey(scan::PgDn);
    n["home"] = extendedKey(scan::Home);
    n["end"] = extendedKey(scan::End);
    n["ins"] = extendedKey(scan::Ins);
    n["del"] = extendedKey(scan::Del);
    n["ctrl-pgup"] = extendedKey(scan::CtrlPgUp);
    n["ctrl-pgdn"] = extendedKey(scan::CtrlPgDn);
    for (char c = 'a'; c <= 'z'; ++c) {
      // Ctrl-A is 1 and Ctrl-Z is 26, so ctrl-m gives the same "\r" as enter, and ctrl-i the same
      // tab as tab.
      n[std::string("ctrl-") + c] = std::string(1, char(c - 'a' + 1));
      n[std::string("alt-") + c] = extendedKey(scan::altLetter(c));
    }
    return n;
  }();
  return names;
}

// A plain decimal number of seconds: digits with at most one point.
bool parseSeconds(const std::string& text, double& out) {
  if (text.empty() || text == ".") return false;
  // A scale of 0 means no point has been seen yet. For "2.5" the value becomes 2, the point sets
  // scale to 1, and the 5 is added at scale 0.1.
  double value = 0, scale = 0;
  for (char c : text) {
    if (c == '.') {
      if (scale != 0) return false;
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      return false;
    }
  }
  out = value;
  return true;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

bool parseKeyScript(const std::string& script, std::vector<KeyStep>& steps, std::string& error) {
  std::vector<KeyStep> out;
  size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c != '{') {
      KeyStep k;
      k.key = std::string(1, c);
      out.push_back(k);
      ++i;
      continue;
    }
    const std::string where = " at position " + std::to_string(i + 1);
    // Tested before the search for "}", or "{{" would be read as the start of a named key.
    if (i + 1 < script.size() && script[i + 1] == '{') {  // "{{" is a typed "{"
      KeyStep k;
      k.key = "{";
      out.push_back(k);
      i += 2;
      continue;
    }
    const size_t close = script.find('}', i + 1);
    if (close == std::string::npos) {
      error = "Key script: \"{\"" + where + " is not closed";
      return false;
    }
    // The body keeps its case for file names and messages; only the lowered copy is compared.
    const std::string body = script.substr(i + 1, close - i - 1);
    const std::string name = lower(body);
    KeyStep step;
    // The space in the prefix keeps a word like "waiting" an unknown key. A bare "wait" matches
    // too, and then fails as a bad number because nothing is left after it.
    if (name == "wait" || name.rfind("wait ", 0) == 0) {
      step.kind = KeyStep::Wait;
      if (!parseSeconds(trim(body.substr(4)), step.seconds)) {
        error = "Key script: bad number of seconds in {" + body + "}" + where;
        return false;
      }
    } else if (name == "snapshot" || name.rfind("snapshot ", 0) == 0) {
      step.kind = KeyStep::Snapshot;
      step.file = trim(body.substr(8));
      if (step.file.empty()) {
        error = "Key script: no file name in {" + body + "}" + where;
        return false;
      }
    } else {
      const auto& names = keyNames();
      auto it = names.find(name);
      if (it == names.end()) {
        error = "Key script: unknown key {" + body + "}" + where;
        return false;
      }
      step.key = it->second;
    }
    out.push_back(step);
    i = close + 1;
  }
  steps = std::move(out);
  error.clear();
  return true;
}

bool loadKeyScript(const std::string& arg, std::string& script, std::string& error) {
  if (arg.empty() || arg[0] != '@') {
    script = arg;
    return true;
  }
  const std::string file = arg.substr(1);
  // A script is a few pages of keys: a device (/dev/zero) or a FIFO would
  // never end, and a huge file is not a script.
  std::error_code ec;
  // The error_code form does not throw. A missing file passes the next test and is reported when
  // the open fails.
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "The key script " + file + " is not a regular file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "Cannot read the key script file " + file;
    return false;
  }
  std::string text;
  char buf[4096];
  // The final short read sets the fail state but still delivers bytes, so gcount() is tested as
  // well.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Checked after each block, so the text never grows more than one buffer past the limit.
    if (text.size() > maxKeyScriptBytes) {
      error = "The key script file " + file + " is larger than " + std::to_string(maxKeyScriptBytes >> 20) + " MB";
      return false;
    }
  }
  if (in.bad()) {
    error = "Cannot read the key script file " + file;
    return false;
  }
  script.clear();
  for (char c : text)
    if (c != '\r' && c != '\n') script += c;
  return true;
}

ScriptKeyboard::ScriptKeyboard(Clock& clock, std::vector<KeyStep> steps) : clock_(clock), steps_(std::move(steps)) {}

// While a wait runs each call returns "" at once. Otherwise it runs steps until one yields a key
// or starts a wait, so snapshots and zero waits take no call of their own.
std::string ScriptKeyboard::inkey() {
  if (waiting_) {
    const long long t = clock_.localMicros();
    // If the station sets its clock back during a wait, the wait keeps its
    // remaining length instead of growing by the jump.
    if (t < lastSeen_) waitUntil_ -= lastSeen_ - t;
    // Recorded on every poll so a backward jump is measured from the latest reading. With a
    // deadline of 10 s, a last reading of 8 s and a clock now at 5 s, the deadline moves to 7 s
    // and 2 s still remain.
    lastSeen_ = t;
    if (t < waitUntil_) return "";
    waiting_ = false;
  }
  while (next_ < steps_.size()) {
    const KeyStep& step = steps_[next_++];
    switch (step.kind) {
      case KeyStep::Key:
        return step.key;
      case KeyStep::Wait:
        if (step.seconds > 0) {
          const long long t = clock_.localMicros();
          waiting_ = true;
          lastSeen_ = t;
          // The cap keeps the conversion to an integer in range, however many digits the script
          // gave.
          const double secs = step.seconds < 1e9 ? step.seconds : 1e9;
          waitUntil_ = t + (long long)std::floor(secs * microsPerSecond + 0.5);
          return "";
        }
        break;
      case KeyStep::Snapshot:
        if (onSnapshot) onSnapshot(step.file);
        break;
    }
  }
  // Reached only once the script has run out, so pushed keys are held back during its waits, even
  // the last one.
  if (!extra_.empty()) {
    std::string k = std::move(extra_.front());
    extra_.pop_front();
    return k;
  }
  return "";
}

// The first source with a key wins, and later ones are not polled in that call. The pointers are
// not owned, so each source must outlive this object.
std::string MultiKeyboard::inkey() {
  for (Keyboard* k : sources_) {
    if (!k) continue;
    std::string key = k->inkey();
    if (!key.empty()) return key;
  }
  return "";
}

std::string SdlKeyboard::inkey() {
  if (queue_.empty()) return "";
  std::string k = std::move(queue_.front());
  queue_.pop_front();
  return k;
}

}  // namespace kivo
