// The TNC command dialogue shared by the simulator and the KISS and APRS-IS
// devices: command names and abbreviations by TNC family, their answers,
// echo, and converse-mode lines becoming packets.
#include "platform/tnc_emulation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace kivo {

namespace {

constexpr char ctrlC = 3;
constexpr size_t maxCommandLength = 256;
constexpr size_t maxBeaconText = 120;
constexpr size_t maxDigipeaters = 8;
constexpr int64_t micros = 1000000;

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
  MyCall,
  MyAlias,
  Unproto,
  Beacon,
  BeaconText,
  Disconnect,
  Converse,
  Echo,
  Monitor,
  PacketLength,
  Flag,
  Number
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
    if (word.size() >= c.shortest && word.size() <= name.size() && name.substr(0, word.size()) == word &&
        (c.dialects & dialect))
      return &c;
  }
  return nullptr;
}

}  // namespace

std::string tncCallsign(std::string_view text) {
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

TncEmulator::TncEmulator(Clock& clock, std::string dialect) : clock_(clock), dialect_(std::move(dialect)) {}

std::string TncEmulator::header() const { return myCall_ + ">" + destination_ + (path_.empty() ? "" : "," + path_); }

void TncEmulator::restartBeacon(int64_t nowMicros) {
  if (beaconEvery_ > 0) nextBeaconMicros_ = nowMicros + beaconEvery_ * 10 * micros;
}

void TncEmulator::pollBeacon(int64_t nowMicros) {
  if (beaconEvery_ > 0 && nowMicros >= nextBeaconMicros_) {
    if (!beaconText_.empty()) send(beaconText_);
    nextBeaconMicros_ = nowMicros + beaconEvery_ * 10 * micros;
  }
}

void TncEmulator::take(char c) {
  if (c == ctrlC) {
    // A half-typed line is dropped, as the TNC does.
    typed_.clear();
    commandMode_ = true;
    say("\r\ncmd:");
    return;
  }
  if (c == '\n' || c == 0 || c == 17 || c == 19) return;  // LF, NUL, XON, XOFF
  if (c == 8 || c == 127) {
    if (!typed_.empty()) {
      typed_.pop_back();
      if (echo_) say("\b \b");
    }
    return;
  }
  if (c == '\r') {
    if (echo_) say("\r\n");
    if (commandMode_) endCommandLine();
    else endConverseLine();
    return;
  }
  if (commandMode_) {
    if (typed_.size() >= maxCommandLength) return;
    typed_ += c;
    if (echo_) say(std::string_view(&c, 1));
    return;
  }
  typed_ += c;
  if (echo_) say(std::string_view(&c, 1));
  // A line as long as the packet length goes out as a packet of its own.
  if (typed_.size() >= packetLength_) endConverseLine();
}

void TncEmulator::endConverseLine() {
  std::string text;
  text.swap(typed_);
  if (!text.empty()) send(text);
}

void TncEmulator::endCommandLine() {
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
  say(out);
}

void TncEmulator::runCommand(const std::string& line, std::vector<std::string>& answers) {
  if (line.empty()) return;
  int dialect = dialectBit(dialect_);
  if (line[0] == '~' || line[0] == '|') {
    // Kantronics port selection for the HF and VHF sides.
    if (dialect == kam) port_ = line[0] == '~' ? "HF" : "VHF";
    else answers.push_back("?EH");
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
  // What each kind of command does; every handler gets the whole line, the
  // words after the command and the command's full name.
  static constexpr struct {
    Kind kind;
    CommandHandler run;
  } handlers[] = {
      {Kind::Converse, &TncEmulator::converse},
      {Kind::Disconnect, &TncEmulator::disconnect},
      {Kind::MyCall, &TncEmulator::setMyCall},
      {Kind::MyAlias, &TncEmulator::setMyAlias},
      {Kind::Unproto, &TncEmulator::setUnproto},
      {Kind::Beacon, &TncEmulator::setBeacon},
      {Kind::BeaconText, &TncEmulator::setBeaconText},
      {Kind::Echo, &TncEmulator::setEcho},
      {Kind::Monitor, &TncEmulator::setMonitor},
      {Kind::PacketLength, &TncEmulator::setPacketLength},
      {Kind::Flag, &TncEmulator::setFlag},
      {Kind::Number, &TncEmulator::setNumber},
  };
  for (const auto& h : handlers) {
    if (h.kind == cmd->kind) {
      (this->*h.run)(line, rest, cmd->name, answers);
      return;
    }
  }
}

void TncEmulator::converse(const std::string&, const std::string&, const std::string&, std::vector<std::string>&) {
  commandMode_ = false;
}

// No connection is ever made, so there is none to end.
void TncEmulator::disconnect(const std::string&, const std::string&, const std::string&, std::vector<std::string>&) {}

void TncEmulator::setMyCall(const std::string&, const std::string& rest, const std::string&,
                            std::vector<std::string>& answers) {
  if (rest.empty()) {
    answers.push_back("MYCALL " + myCall_);
    return;
  }
  std::string call = tncCallsign(rest);
  if (call.empty()) answers.push_back("?bad");
  else myCall_ = call, myCallSet_ = true;
}

void TncEmulator::setMyAlias(const std::string&, const std::string& rest, const std::string&,
                             std::vector<std::string>& answers) {
  if (rest.empty()) {
    answers.push_back(trimText("MYALIAS " + myAlias_));
    return;
  }
  std::string call = tncCallsign(rest);
  if (call.empty()) answers.push_back("?bad");
  else myAlias_ = call;
}

void TncEmulator::setUnproto(const std::string&, const std::string& rest, const std::string&,
                             std::vector<std::string>& answers) {
  if (rest.empty()) {
    answers.push_back("UNPROTO " + destination_ + (path_.empty() ? "" : " VIA " + path_));
    return;
  }
  std::string after;
  std::string dest = tncCallsign(firstWord(rest, after));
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
    std::string call = tncCallsign(d);
    if (call.empty()) {
      answers.push_back("?bad");
      return;
    }
    via += (via.empty() ? "" : ",") + call;
  }
  destination_ = dest;
  path_ = via;
}

void TncEmulator::setBeacon(const std::string&, const std::string& rest, const std::string&,
                            std::vector<std::string>& answers) {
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
}

void TncEmulator::setBeaconText(const std::string& line, const std::string& rest, const std::string&,
                                std::vector<std::string>& answers) {
  if (rest.empty()) {
    answers.push_back(trimText("BTEXT " + beaconText_));
    return;
  }
  // Case kept: the text goes out as typed.
  size_t at = line.find(' ');
  beaconText_ = trimText(line.substr(at + 1)).substr(0, maxBeaconText);
}

void TncEmulator::setEcho(const std::string&, const std::string& rest, const std::string&,
                          std::vector<std::string>& answers) {
  if (rest.empty()) {
    answers.push_back(std::string("ECHO ") + (echo_ ? "ON" : "OFF"));
    return;
  }
  int v = flagValue(rest);
  if (v < 0) answers.push_back("?bad");
  else echo_ = v == 1;
}

void TncEmulator::setMonitor(const std::string&, const std::string& rest, const std::string&,
                             std::vector<std::string>& answers) {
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
}

void TncEmulator::setPacketLength(const std::string&, const std::string& rest, const std::string&,
                                  std::vector<std::string>& answers) {
  if (rest.empty()) {
    answers.push_back("PACLEN " + std::to_string(packetLength_ == 256 ? 0 : packetLength_));
    return;
  }
  int n = numberValue(rest);
  if (n < 0) answers.push_back("?bad");
  else packetLength_ = n == 0 ? 256 : static_cast<size_t>(n);
}

void TncEmulator::setFlag(const std::string&, const std::string& rest, const std::string& name,
                          std::vector<std::string>& answers) {
  if (rest.empty()) {
    auto it = settings_.find(name);
    answers.push_back(name + " " + (it == settings_.end() ? "OFF" : it->second));
    return;
  }
  int v = flagValue(rest);
  if (v < 0) answers.push_back("?bad");
  else settings_[name] = v ? "ON" : "OFF";
}

void TncEmulator::setNumber(const std::string&, const std::string& rest, const std::string& name,
                            std::vector<std::string>& answers) {
  if (rest.empty()) {
    auto it = settings_.find(name);
    answers.push_back(name + " " + (it == settings_.end() ? "0" : it->second));
    return;
  }
  int n = numberValue(rest);
  if (n < 0) answers.push_back("?bad");
  else settings_[name] = std::to_string(n);
}

}  // namespace kivo

namespace kivo {

EmulatedTncPort::EmulatedTncPort(Clock& clock, std::unique_ptr<ByteLink> link, std::string dialect)
    : clock_(clock), tnc_(clock, std::move(dialect)), link_(std::move(link)) {
  tnc_.output = [this](std::string_view bytes) {
    if (open_) say(std::string(bytes));
  };
  tnc_.transmit = [this](const std::string& text) {
    if (int rc = transmitText(text)) transmitError_ = rc;
  };
}

EmulatedTncPort::~EmulatedTncPort() { link_->stop(); }

int EmulatedTncPort::open(const SerialParams&, size_t bufferSize) {
  rx_.setCapacity(bufferSize > 0 ? bufferSize : 2048);
  open_ = true;
  handOver();
  tnc_.dropTypedLine();
  tnc_.restartBeacon(clock_.localMicros());
  // A link already up stays up: reopening the port is not a reconnection.
  link_->start();
  bool up = link_->waitForFirstAttempt(firstConnectSeconds);
  poll();
  return up ? 0 : errDeviceIo;
}

void EmulatedTncPort::close() {
  link_->stop();
  open_ = false;
  rx_.clear();
  waiting_.clear();
  waitingBytes_ = 0;
  tnc_.dropTypedLine();
}

void EmulatedTncPort::poll() {
  if (!open_) return;
  handOver();
  // Lines still waiting for room: the link keeps the rest meanwhile.
  if (waiting_.empty()) {
    for (LinkBytes& chunk : link_->take()) {
      bool fresh = chunk.connection != connection_ || chunk.afterLoss;
      connection_ = chunk.connection;
      received(chunk.bytes, fresh);
    }
    handOver();
  }
  if (link_->takeOverflow()) overflow_ = true;
  tnc_.pollBeacon(clock_.localMicros());
  afterPoll();
}

void EmulatedTncPort::deliver(std::string_view line) {
  if (!open_ || !tnc_.monitor()) return;
  // This TNC never connects, so a line that reads like its connect notice
  // came from the far side and is not handed over.
  if (line.substr(0, 3) == "***") return;
  std::string text(line);
  // A received line is one line: a line end inside it (a packet's payload
  // is anybody's text) must not end it early and start a forged one.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = '.';
  text += "\r\n";
  say(std::move(text));
}

void EmulatedTncPort::say(std::string bytes) {
  // What waits is bounded by one take from the link and the dialogue's
  // answers; this only guards against a station that never reads.
  constexpr size_t limit = 1 << 20;
  if (waitingBytes_ + bytes.size() > limit) {
    overflow_ = true;
    return;
  }
  waitingBytes_ += bytes.size();
  waiting_.push_back(std::move(bytes));
  handOver();
}

void EmulatedTncPort::handOver() {
  const size_t capacity = rx_.capacity();
  while (!waiting_.empty()) {
    std::string& piece = waiting_.front();
    const size_t room = capacity - rx_.size();
    // A line goes in whole, so the station never sees half of one; only a
    // piece larger than the whole buffer goes in parts.
    if (piece.size() > room) {
      if (piece.size() <= capacity || room == 0) break;
      rx_.push(std::string_view(piece).substr(0, room));
      piece.erase(0, room);
      waitingBytes_ -= room;
      break;
    }
    rx_.push(piece);
    waitingBytes_ -= piece.size();
    waiting_.pop_front();
  }
}

size_t EmulatedTncPort::waiting() {
  poll();
  return open_ ? rx_.size() : 0;
}

std::string EmulatedTncPort::readAll() {
  poll();
  return open_ ? rx_.takeAll() : std::string();
}

bool EmulatedTncPort::takeOverflow() {
  poll();
  bool lost = rx_.takeOverflow() || overflow_;
  overflow_ = false;
  return lost;
}

int EmulatedTncPort::write(std::string_view bytes) {
  if (!open_) return errBadFileNumber;
  poll();
  transmitError_ = 0;
  tnc_.take(bytes);
  afterPoll();
  if (transmitError_) return transmitError_;
  return link_->up() ? 0 : errDeviceIo;
}

}  // namespace kivo
