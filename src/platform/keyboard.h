#pragma once
// Keys as the PC gave them: an ordinary key is one character, an extended
// key is a NUL followed by its scan code.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kivo {

class Clock;

namespace scan {
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68, F11 = 133,
              F12 = 134;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83,
              CtrlPgDn = 118, CtrlPgUp = 132;
constexpr int AltB = 48, AltF = 33, AltG = 34, AltS = 31, AltX = 45;
// Alt-letter scan codes by letter, 'A'..'Z'.
int altLetter(char letter);
}  // namespace scan

inline std::string extendedKey(int scanCode) { return std::string(1, '\0') + char(scanCode); }

class Keyboard {
public:
  virtual ~Keyboard() = default;
  // One key, or "" when none waits. Never blocks.
  virtual std::string inkey() = 0;
};

// Keys typed into the SDL window, queued by the display's event pump.
class SdlKeyboard final : public Keyboard {
public:
  std::string inkey() override;
  void push(std::string key) { queue_.push_back(std::move(key)); }
  bool empty() const { return queue_.empty(); }

private:
  std::deque<std::string> queue_;
};

// One step of a key script: a key, a wait in station seconds, or a snapshot.
struct KeyStep {
  enum Kind { Key, Wait, Snapshot } kind = Key;
  std::string key;     // Key: the PC key text
  double seconds = 0;  // Wait
  std::string file;    // Snapshot
};

// Parses a key script: plain characters as typed, braces for the rest
// ({Enter}, {F1}, {Ctrl-A}, {Alt-X}, {wait 2.5}, {snapshot FILE.png}, ...).
// Names are case-insensitive; "{{" types a single "{". Returns false with a
// message naming the 1-based position in `error` on an unknown name, a bad
// wait or an unclosed brace.
bool parseKeyScript(const std::string& script, std::vector<KeyStep>& steps, std::string& error);

// The --keys argument: the script itself, or "@FILE" to read it from a file.
// Line ends in a file are dropped (a script says {Enter} for Enter). Returns
// false with a message when the file cannot be read.
// A script file is at most this long, and only a regular file is read.
constexpr size_t maxKeyScriptBytes = 16u << 20;
bool loadKeyScript(const std::string& arg, std::string& script, std::string& error);

// Keys from a script, paced by the station clock. Snapshots call `onSnapshot`.
class ScriptKeyboard final : public Keyboard {
public:
  ScriptKeyboard(Clock& clock, std::vector<KeyStep> steps);
  std::string inkey() override;
  // True once every step ran and the last wait is over.
  bool finished() const { return next_ >= steps_.size() && !waiting_; }
  std::function<void(const std::string&)> onSnapshot;
  // Keys typed by a test or another source are taken after the script.
  void push(std::string key) { extra_.push_back(std::move(key)); }

private:
  Clock& clock_;
  std::vector<KeyStep> steps_;
  size_t next_ = 0;
  // A running {wait}: its deadline and the last reading, both in local
  // microseconds of the station clock (so a wait spans midnight).
  bool waiting_ = false;
  long long waitUntil_ = 0;
  long long lastSeen_ = 0;
  std::deque<std::string> extra_;
};

// Keys from several sources in turn (the window and a script).
class MultiKeyboard final : public Keyboard {
public:
  void add(Keyboard* k) { sources_.push_back(k); }
  std::string inkey() override;

private:
  std::vector<Keyboard*> sources_;
};

}  // namespace kivo
