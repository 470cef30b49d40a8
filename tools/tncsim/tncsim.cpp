#include "tncsim/tncsim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kivo {

namespace {

constexpr char ctrlC = 3;
constexpr size_t maxCommandLength = 256;
constexpr size_t maxBeaconText = 120;
constexpr size_t maxDigipeaters = 8;
constexpr int64_t micros = 1000000;
// A clock that moves by more than this between two looks was set, not run.
constexpr int64_t clockJumpMicros = 3600 * micros;

std::string upperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string trimText(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Splits off the first blank-separated word.
std::string firstWord(const std::string& s, std::string& rest) {
  size_t e = s.find(' ');
  if (e == std::string::npos) {
    rest.clear();
    return s;
  }
  rest = trimText(std::string_view(s).substr(e + 1));
  return s.substr(0, e);
}

// A callsign as a TNC takes it: 1-6 letters and digits, optionally "-" and
// an SSID 0-15. Returned upper-cased, or empty when it is not one.
std::string callsign(std::string_view text) {
  std::string call = upperText(text);
  size_t dash = call.find('-');
  std::string base = call.substr(0, dash);
  if (base.empty() || base.size() > 6) return "";
  for (char c : base)
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
  if (dash != std::string::npos) {
    std::string ssid = call.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2) return "";
    for (char c : ssid)
      if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    int n = std::atoi(ssid.c_str());
    if (n > 15) return "";
    if (n == 0) return base;
    return base + "-" + std::to_string(n);
  }
  return base;
}

// "ON"/"OFF" and their friends; -1 when it is neither.
int flagValue(const std::string& text) {
  std::string v = upperText(text);
  if (v == "ON" || v == "YES" || v == "Y") return 1;
  if (v == "OFF" || v == "NO" || v == "N") return 0;
  return -1;
}

// 0-255, or -1.
int numberValue(const std::string& text) {
  if (text.empty() || text.size() > 3) return -1;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  int n = std::atoi(text.c_str());
  return n <= 255 ? n : -1;
}

enum class Kind {
  MyCall, MyAlias, Unproto, Beacon, BeaconText, Disconnect, Converse,
  Echo, Monitor, PacketLength, Flag, Number
};

enum : int { tapr = 1, aea = 2, kam = 4, everyTnc = tapr | aea | kam };

struct Command {
  const char* name;
  size_t shortest;  // the shortest abbreviation the TNC takes
  Kind kind;
  int dialects;
};

// Looked at in order: the first whose name starts with the typed word, and
// the word at least as long as its shortest abbreviation, wins.
constexpr Command commands[] = {
    {"BEACON", 1, Kind::Beacon, everyTnc},
    {"BTEXT", 2, Kind::BeaconText, everyTnc},
    {"BKONDEL", 2, Kind::Flag, everyTnc},
    {"CONVERSE", 4, Kind::Converse, everyTnc},
    {"CONOK", 4, Kind::Flag, everyTnc},
    {"DISCONNE", 1, Kind::Disconnect, everyTnc},
    {"DIGIPEAT", 3, Kind::Flag, everyTnc},
    {"DWAIT", 2, Kind::Number, everyTnc},
    {"ECHO", 1, Kind::Echo, everyTnc},
    {"EXPERT", 3, Kind::Flag, everyTnc},
    {"FLOW", 2, Kind::Flag, everyTnc},
    {"FRACK", 2, Kind::Number, everyTnc},
    {"HEADERLN", 2, Kind::Flag, everyTnc},
    {"MONITOR", 1, Kind::Monitor, everyTnc},
    {"MYCALL", 2, Kind::MyCall, everyTnc},
    {"MYALIAS", 3, Kind::MyAlias, everyTnc},
    {"MALL", 2, Kind::Flag, everyTnc},
    {"MAXFRAME", 3, Kind::Number, everyTnc},
    {"MCOM", 4, Kind::Flag, everyTnc},
    {"MCON", 4, Kind::Flag, everyTnc},
    {"MRPT", 2, Kind::Flag, everyTnc},
    {"MSTAMP", 2, Kind::Flag, everyTnc},
    {"PACLEN", 1, Kind::PacketLength, everyTnc},
    {"PERSIST", 2, Kind::Number, everyTnc},
    {"RETRY", 2, Kind::Number, everyTnc},
    {"RESPTIME", 3, Kind::Number, everyTnc},
    {"SLOTTIME", 2, Kind::Number, everyTnc},
    {"TXDELAY", 2, Kind::Number, everyTnc},
    {"UNPROTO", 1, Kind::Unproto, everyTnc},
    {"XFLOW", 2, Kind::Flag, everyTnc},
    {"AX25L2V2", 2, Kind::Flag, everyTnc},
    // TAPR and Kantronics names...
    {"AUTOLF", 2, Kind::Flag, tapr | kam},
    {"LFADD", 2, Kind::Flag, tapr | kam},
    {"SCREENLN", 2, Kind::Number, tapr | kam},
    // ...and the AEA names for the same settings.
    {"ACRDISP", 3, Kind::Number, aea},
    {"ALFDISP", 4, Kind::Flag, aea},
    {"ALFPACK", 4, Kind::Flag, aea},
};

int dialectBit(const std::string& dialect) {
  if (dialect == "aea") return aea;
  if (dialect == "kam") return kam;
  return tapr;
}

const Command* findCommand(const std::string& word, int dialect) {
  for (const Command& c : commands) {
    std::string_view name(c.name);
    if (word.size() >= c.shortest && word.size() <= name.size() &&
        name.substr(0, word.size()) == word && (c.dialects & dialect))
      return &c;
  }
  return nullptr;
}

bool parsePace(const std::string& text, double& pace) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  if (v < 0.001 || v > 86400) return false;
  pace = v;
  return true;
}

}  // namespace

bool parseSimOptions(const std::string& text, SimOptions& out, std::string& error) {
  SimOptions o;
  const std::string usage = " (sim:[FILE][,pace=S][,log=FILE][,loop][,tnc=tapr|aea|kam])";
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.empty()) {
      if (i == 0) continue;  // "sim:" alone, or no file before the options
      error = "sim: empty option in \"" + text + "\"" + usage;
      return false;
    }
    if (item.rfind("pace=", 0) == 0) {
      if (!parsePace(item.substr(5), o.pace)) {
        error = "sim: pace must be a number of seconds from 0.001 to 86400, not \"" +
                item.substr(5) + "\"";
        return false;
      }
    } else if (item.rfind("log=", 0) == 0) {
      o.logFile = item.substr(4);
      if (o.logFile.empty()) {
        error = "sim: log= needs a file name" + usage;
        return false;
      }
    } else if (item.rfind("tnc=", 0) == 0) {
      o.dialect = item.substr(4);
      if (o.dialect != "tapr" && o.dialect != "aea" && o.dialect != "kam") {
        error = "sim: tnc must be tapr, aea or kam, not \"" + o.dialect + "\"";
        return false;
      }
    } else if (item == "loop") {
      o.loop = true;
    } else if (i == 0) {
      o.captureFile = item;
    } else {
      error = "sim: unknown option \"" + item + "\"" + usage;
      return false;
    }
  }
  out = o;
  return true;
}

// ---------------------------------------------------------------- channel

void SimChannel::join(SimTnc* tnc) {
  if (std::find(members_.begin(), members_.end(), tnc) == members_.end()) members_.push_back(tnc);
}

void SimChannel::leave(SimTnc* tnc) {
  members_.erase(std::remove(members_.begin(), members_.end(), tnc), members_.end());
}

void SimChannel::send(SimTnc* from, const std::string& packet) {
  packets_.push_back(packet);
  for (SimTnc* tnc : members_)
    if (tnc != from) tnc->hear(packet);
}

void SimChannel::inject(const std::string& monitorLine) {
  packets_.push_back(monitorLine);
  for (SimTnc* tnc : members_) tnc->hear(monitorLine);
}

// ---------------------------------------------------------------- TNC

SimTnc::SimTnc(Clock& clock, SimOptions options) : clock_(clock), options_(std::move(options)) {
  paceMicros_ = std::max<int64_t>(1000, std::llround(options_.pace * micros));
}

SimTnc::~SimTnc() {
  // A channel that outlives this TNC must not deliver to it.
  if (channel_) channel_->leave(this);
}

bool SimTnc::load(std::string& error) {
  capture_.clear();
  if (!options_.captureFile.empty()) {
    std::ifstream in(options_.captureFile, std::ios::binary);
    if (!in) {
      error = "sim: cannot read capture file \"" + options_.captureFile + "\"";
      return false;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (trimText(line).empty() || line[0] == '#') continue;
      capture_.push_back(line);
    }
  }
  if (!options_.logFile.empty()) {
    log_.open(options_.logFile, std::ios::app | std::ios::binary);
    if (!log_) {
      error = "sim: cannot open log file \"" + options_.logFile + "\"";
      return false;
    }
  }
  return true;
}

void SimTnc::attach(std::shared_ptr<SimChannel> channel) {
  if (channel_) channel_->leave(this);
  channel_ = std::move(channel);
  if (channel_) channel_->join(this);
}

int SimTnc::open(const SerialParams&, size_t bufferSize) {
  rx_.setCapacity(bufferSize > 0 ? bufferSize : 2048);
  open_ = true;
  typed_.clear();
  restartSchedule(clock_.localMicros());
  return 0;
}

void SimTnc::close() {
  open_ = false;
  rx_.clear();
  typed_.clear();
}

void SimTnc::restartSchedule(int64_t nowMicros) {
  lastPollMicros_ = nowMicros;
  // The first line comes a second after opening (sooner at a faster pace).
  nextLineMicros_ = nowMicros + std::min(paceMicros_, micros);
  if (beaconEvery_ > 0) nextBeaconMicros_ = nowMicros + beaconEvery_ * 10 * micros;
}

void SimTnc::poll() {
  if (!open_) return;
  int64_t now = clock_.localMicros();
  if (now < lastPollMicros_ || now - lastPollMicros_ > clockJumpMicros) {
    restartSchedule(now);
    return;
  }
  lastPollMicros_ = now;
  // Every line that fell due since the last look arrives now, as it would
  // have piled up in the receive buffer meanwhile.
  while (!capture_.empty() && now >= nextLineMicros_) {
    if (nextCaptureLine_ >= capture_.size()) {
      if (!options_.loop) break;
      nextCaptureLine_ = 0;
    }
    if (monitor_) hear(capture_[nextCaptureLine_]);
    ++nextCaptureLine_;
    nextLineMicros_ += paceMicros_;
  }
  if (beaconEvery_ > 0 && now >= nextBeaconMicros_) {
    if (!beaconText_.empty()) transmit(beaconText_);
    nextBeaconMicros_ = now + beaconEvery_ * 10 * micros;
  }
}

double SimTnc::secondsUntilNextEvent() {
  constexpr double idle = 3600;
  if (!open_) return idle;
  int64_t now = clock_.localMicros();
  int64_t next = INT64_MAX;
  bool playing = !capture_.empty() && (options_.loop || nextCaptureLine_ < capture_.size());
  if (playing) next = nextLineMicros_;
  if (beaconEvery_ > 0) next = std::min(next, nextBeaconMicros_);
  if (next == INT64_MAX) return idle;
  return std::clamp(static_cast<double>(next - now) / micros, 0.0, idle);
}

void SimTnc::hear(const std::string& monitorLine) {
  if (!open_ || !monitor_) return;
  output(monitorLine + "\r\n");
}

void SimTnc::output(std::string_view bytes) {
  if (open_) rx_.push(bytes);
}

size_t SimTnc::waiting() {
  poll();
  return open_ ? rx_.size() : 0;
}

std::string SimTnc::readAll() {
  poll();
  return open_ ? rx_.takeAll() : std::string();
}

bool SimTnc::takeOverflow() {
  poll();
  return rx_.takeOverflow();
}

int SimTnc::write(std::string_view bytes) {
  if (!open_) return errBadFileNumber;
  poll();
  for (char c : bytes) take(c);
  return 0;
}

std::string SimTnc::describe() const {
  std::string what = options_.captureFile.empty() ? "no traffic" : options_.captureFile;
  return "sim " + options_.dialect + " TNC (" + what + ")";
}

void SimTnc::take(char c) {
  if (c == ctrlC) {
    // A half-typed line is dropped, as the TNC does.
    typed_.clear();
    commandMode_ = true;
    output("\r\ncmd:");
    return;
  }
  if (c == '\n' || c == 0 || c == 17 || c == 19) return;  // LF, NUL, XON, XOFF
  if (c == 8 || c == 127) {
    if (!typed_.empty()) {
      typed_.pop_back();
      if (echo_) output("\b \b");
    }
    return;
  }
  if (c == '\r') {
    if (echo_) output("\r\n");
    if (commandMode_)
      endCommandLine();
    else
      endConverseLine();
    return;
  }
  if (commandMode_) {
    if (typed_.size() >= maxCommandLength) return;
    typed_ += c;
    if (echo_) output(std::string_view(&c, 1));
    return;
  }
  typed_ += c;
  if (echo_) output(std::string_view(&c, 1));
  // A line as long as the packet length goes out as a packet of its own.
  if (typed_.size() >= packetLength_) endConverseLine();
}

void SimTnc::endConverseLine() {
  std::string text;
  text.swap(typed_);
  if (!text.empty()) transmit(text);
}

void SimTnc::endCommandLine() {
  std::string line = trimText(typed_);
  typed_.clear();
  bool wasEcho = echo_;
  std::vector<std::string> answers;
  runCommand(line, answers);
  if (!commandMode_) {
    // Back in converse mode: no prompt.
    return;
  }
  std::string out;
  for (const std::string& a : answers) out += a + "\r\n";
  // The prompt starts a line of its own: after the answer, or after the
  // echoed CR LF, or after a CR LF of its own when nothing else was sent.
  if (answers.empty() && !wasEcho) out += "\r\n";
  out += "cmd:";
  output(out);
}

void SimTnc::runCommand(const std::string& line, std::vector<std::string>& answers) {
  if (line.empty()) return;
  int dialect = dialectBit(options_.dialect);
  if (line[0] == '~' || line[0] == '|') {
    // Kantronics port selection for the HF and VHF sides.
    if (dialect == kam)
      port_ = line[0] == '~' ? "HF" : "VHF";
    else
      answers.push_back("?EH");
    return;
  }
  std::string rest;
  std::string word = upperText(firstWord(line, rest));
  if (word == "K") {
    commandMode_ = false;
    return;
  }
  const Command* cmd = findCommand(word, dialect);
  if (!cmd) {
    answers.push_back("?EH");
    return;
  }
  const std::string name = cmd->name;
  switch (cmd->kind) {
    case Kind::Converse:
      commandMode_ = false;
      return;
    case Kind::Disconnect:
      return;
    case Kind::MyCall: {
      if (rest.empty()) {
        answers.push_back("MYCALL " + myCall_);
        return;
      }
      std::string call = callsign(rest);
      if (call.empty())
        answers.push_back("?bad");
      else
        myCall_ = call;
      return;
    }
    case Kind::MyAlias: {
      if (rest.empty()) {
        answers.push_back(trimText("MYALIAS " + myAlias_));
        return;
      }
      std::string call = callsign(rest);
      if (call.empty())
        answers.push_back("?bad");
      else
        myAlias_ = call;
      return;
    }
    case Kind::Unproto: {
      if (rest.empty()) {
        answers.push_back("UNPROTO " + destination_ + (path_.empty() ? "" : " VIA " + path_));
        return;
      }
      std::string after;
      std::string dest = callsign(firstWord(rest, after));
      if (dest.empty()) {
        answers.push_back("?bad");
        return;
      }
      std::string via;
      std::string digis = after;
      if (!after.empty()) {
        std::string keyword = upperText(firstWord(after, digis));
        if (keyword != "VIA" && keyword != "V") {
          answers.push_back("?bad");
          return;
        }
      }
      // Digipeaters separated by commas and/or blanks; "VIA" with none
      // clears the path.
      std::vector<std::string> calls;
      std::string item;
      for (size_t i = 0; i <= digis.size(); ++i) {
        char c = i < digis.size() ? digis[i] : ',';
        if (c == ',' || c == ' ') {
          if (!item.empty()) calls.push_back(item);
          item.clear();
        } else {
          item += c;
        }
      }
      if (calls.size() > maxDigipeaters) {
        answers.push_back("?too many");
        return;
      }
      for (const std::string& d : calls) {
        std::string call = callsign(d);
        if (call.empty()) {
          answers.push_back("?bad");
          return;
        }
        via += (via.empty() ? "" : ",") + call;
      }
      destination_ = dest;
      path_ = via;
      return;
    }
    case Kind::Beacon: {
      if (rest.empty()) {
        answers.push_back("BEACON EVERY " + std::to_string(beaconEvery_));
        return;
      }
      std::string amount;
      std::string mode = upperText(firstWord(rest, amount));
      int n = numberValue(amount);
      bool known = mode == "E" || mode == "EVERY" || mode == "A" || mode == "AFTER";
      if (!known || n < 0) {
        answers.push_back("?bad");
        return;
      }
      beaconEvery_ = n;
      nextBeaconMicros_ = clock_.localMicros() + n * 10 * micros;
      return;
    }
    case Kind::BeaconText: {
      if (rest.empty()) {
        answers.push_back(trimText("BTEXT " + beaconText_));
        return;
      }
      // Case kept: the text goes out as typed.
      size_t at = line.find(' ');
      beaconText_ = trimText(line.substr(at + 1)).substr(0, maxBeaconText);
      return;
    }
    case Kind::Echo: {
      if (rest.empty()) {
        answers.push_back(std::string("ECHO ") + (echo_ ? "ON" : "OFF"));
        return;
      }
      int v = flagValue(rest);
      if (v < 0)
        answers.push_back("?bad");
      else
        echo_ = v == 1;
      return;
    }
    case Kind::Monitor: {
      if (rest.empty()) {
        answers.push_back(std::string("MONITOR ") + (monitor_ ? "ON" : "OFF"));
        return;
      }
      int v = flagValue(rest);
      if (v < 0) {
        // AEA TNCs take a monitor level, 0 being off.
        int n = numberValue(rest);
        if (n < 0 || n > 6) {
          answers.push_back("?bad");
          return;
        }
        v = n > 0 ? 1 : 0;
      }
      monitor_ = v == 1;
      return;
    }
    case Kind::PacketLength: {
      if (rest.empty()) {
        answers.push_back("PACLEN " + std::to_string(packetLength_ == 256 ? 0 : packetLength_));
        return;
      }
      int n = numberValue(rest);
      if (n < 0)
        answers.push_back("?bad");
      else
        packetLength_ = n == 0 ? 256 : static_cast<size_t>(n);
      return;
    }
    case Kind::Flag: {
      if (rest.empty()) {
        auto it = settings_.find(name);
        answers.push_back(name + " " + (it == settings_.end() ? "OFF" : it->second));
        return;
      }
      int v = flagValue(rest);
      if (v < 0)
        answers.push_back("?bad");
      else
        settings_[name] = v ? "ON" : "OFF";
      return;
    }
    case Kind::Number: {
      if (rest.empty()) {
        auto it = settings_.find(name);
        answers.push_back(name + " " + (it == settings_.end() ? "0" : it->second));
        return;
      }
      int n = numberValue(rest);
      if (n < 0)
        answers.push_back("?bad");
      else
        settings_[name] = std::to_string(n);
      return;
    }
  }
}

void SimTnc::transmit(const std::string& text) {
  std::string packet = myCall_ + ">" + destination_ + (path_.empty() ? "" : "," + path_) + ":" + text;
  transmitted_.push_back(packet);
  if (log_.is_open()) {
    log_ << clock_.timeText() << ' ' << packet << '\n';
    log_.flush();
  }
  if (channel_) channel_->send(this, packet);
}

// ---------------------------------------------------------------- making

std::unique_ptr<SerialPort> makeSimulatorPort(const std::string& options, Clock& clock,
                                              std::string& error,
                                              std::shared_ptr<SimChannel> channel) {
  SimOptions o;
  if (!parseSimOptions(options, o, error)) return nullptr;
  auto tnc = std::make_unique<SimTnc>(clock, o);
  if (!tnc->load(error)) return nullptr;
  if (channel) tnc->attach(std::move(channel));
  return tnc;
}

std::unique_ptr<SerialPort> makeSimulatorPort(const std::string& options, Clock& clock,
                                              std::string& error) {
  return makeSimulatorPort(options, clock, error, nullptr);
}

}  // namespace kivo
