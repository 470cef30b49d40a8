// The APRS-IS port: login, range filter, received lines, sent packets.
#include "platform/aprsis.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numbers>

namespace kivo {

namespace {

// An APRS-IS line is at most 512 bytes with its CR LF; longer ones are
// dropped whole.
constexpr size_t maxLine = 510;
constexpr size_t linkCapacity = 32768;
constexpr double defaultRangeMiles = 62.137;  // 100 km
constexpr int64_t micros = 1000000;

// A passcode is a small number; "-1" is the receive-only login.
bool passcodeText(const std::string& text, std::string& out) {
  if (text == "-1") {
    out.clear();
    return true;
  }
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = text;
  return true;
}

// Lines sent while the login is not yet answered, kept for after it.
constexpr size_t maxHeld = 16;

// "# Server full" or "# Port full": the server closes the connection next.
bool serverFull(const std::string& line) {
  std::string l = line.substr(0, 16);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l.rfind("# server full", 0) == 0 || l.rfind("# port full", 0) == 0;
}

bool digitsAt(const std::string& s, size_t at, size_t n) {
  // The length test comes first, so callers may probe positions past the end of a short text.
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

bool parseAprsIsOptions(const std::string& text, const char* envPasscode, AprsIsOptions& out, std::string& error) {
  const std::string usage = " (aprsis:HOST:PORT[,pass=N][,filter=TEXT])";
  AprsIsOptions o;
  std::vector<std::string> items;
  for (size_t start = 0;;) {
    size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!splitHostPort(items[0], o.host, o.port)) {
    error = "aprsis: expected HOST:PORT, not \"" + items[0] + "\"" + usage;
    return false;
  }
  bool passGiven = false;
  for (size_t i = 1; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.rfind("pass=", 0) == 0) {
      if (!passcodeText(item.substr(5), o.passcode)) {
        error = "aprsis: pass= must be the station's APRS-IS passcode (a number) or -1";
        return false;
      }
      passGiven = true;
    } else if (item.rfind("filter=", 0) == 0) {
      o.filter = item.substr(7);
      bool printable = !o.filter.empty() && o.filter.size() <= 200;
      for (char c : o.filter)
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') printable = false;
      if (!printable) {
        error = "aprsis: filter= needs a server filter such as r/39/-76/100" + usage;
        return false;
      }
    } else {
      error = "aprsis: unknown option \"" + item.substr(0, item.find('=')) + "\"" + usage;
      return false;
    }
  }
  if (!passGiven && envPasscode && *envPasscode) {
    if (!passcodeText(envPasscode, o.passcode)) {
      error = "aprsis: the APRS-IS passcode (KIVO_APRSIS_PASSCODE or the station file) must be a number or -1";
      return false;
    }
  }
  out = o;
  return true;
}

std::string rangeFilter(const StationView& view) {
  // Miles become whole kilometres with a floor of 1: 62.137 miles gives 100, while 0.3 miles would
  // round to 0 and is raised to 1. Latitude 39, longitude -76 and that first range give
  // "r/39.00/-76.00/100".
  long km = std::lround(view.rangeMiles * 1.609344);
  if (km < 1) km = 1;
  char buf[96];
  std::snprintf(buf, sizeof buf, "r/%.2f/%.2f/%ld", view.lat, view.lonEast, km);
  return buf;
}

bool positionFromReport(const std::string& text, double& lat, double& lonEast) {
  if (text.empty()) return false;
  size_t at;
  // The position starts right after "!" or "=". After "/" or "@" it starts at 8, behind six digits
  // and one suffix character that is not checked.
  if (text[0] == '!' || text[0] == '=') at = 1;
  else if ((text[0] == '/' || text[0] == '@') && digitsAt(text, 1, 6)) at = 8;
  else return false;
  // DDMM.mmN, a symbol-table character, DDDMM.mmW
  if (!digitsAt(text, at, 4) || text.size() < at + 18 || text[at + 4] != '.' || !digitsAt(text, at + 5, 2) ||
      !digitsAt(text, at + 9, 5) || text[at + 14] != '.' || !digitsAt(text, at + 15, 2))
    return false;
  char ns = text[at + 7], ew = text[at + 17];
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return false;
  // Degrees and minutes are read separately: "3903.50N" is 39 + 3.50/60, about 39.058, and
  // "07630.00W" is 76 + 30/60, which becomes -76.5 below.
  double la = std::atoi(text.substr(at, 2).c_str()) + std::atof(text.substr(at + 2, 5).c_str()) / 60;
  double lo = std::atoi(text.substr(at + 9, 3).c_str()) + std::atof(text.substr(at + 12, 5).c_str()) / 60;
  if (la > 90 || lo > 180) return false;
  lat = ns == 'S' ? -la : la;
  lonEast = ew == 'W' ? -lo : lo;
  return true;
}

AprsIsPort::AprsIsPort(Clock& clock, std::unique_ptr<ByteLink> link, AprsIsOptions options)
    : EmulatedTncPort(clock, std::move(link)), options_(std::move(options)) {
  notice = [this](const std::string& text) { notices_.push_back(text); };
  linkMicros = [] {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  };
}

std::string AprsIsPort::takeNotice() {
  if (notices_.empty()) return {};
  std::string text = notices_.front();
  notices_.erase(notices_.begin());
  return text;
}

bool viewChangedEnough(const StationView& sent, const StationView& now) {
  const double kmPerDegree = 111.2;
  // The floor of 1 km keeps the movement threshold at 100 m or more even when the last range sent
  // was tiny or zero.
  double rangeKm = std::max(sent.rangeMiles * 1.609344, 1.0);
  double dLat = (now.lat - sent.lat) * kmPerDegree;
  // A degree of longitude shrinks with the cosine of the latitude. At 60 degrees it is 55.6 km, so
  // with a range of 100 km a shift of about 0.18 degrees passes the 10 km threshold.
  double dLon = (now.lonEast - sent.lonEast) * kmPerDegree * std::cos(now.lat * std::numbers::pi / 180);
  if (std::hypot(dLat, dLon) > rangeKm / 10) return true;
  return std::fabs(now.rangeMiles - sent.rangeMiles) > sent.rangeMiles / 10;
}

std::string AprsIsPort::describe() const { return "aprsis:" + link_->describe(); }

bool AprsIsPort::positionKnown(StationView& view) const {
  // The view source outranks the position learned from transmitted reports, which serves only
  // while the source is unset or knows no position.
  if (viewSource && viewSource(view)) return true;
  if (!ownPositionKnown_) return false;
  view = ownPosition_;
  return true;
}

std::string AprsIsPort::loginLine(const std::string& pass) const {
  std::string line = "user " + tnc_.myCall() + " pass " + pass + " vers " + kivoVersionText;
  std::string filter = options_.filter;
  StationView view;
  // A configured filter wins. With neither a filter nor a position the login carries no filter
  // part at all.
  if (filter.empty() && positionKnown(view)) filter = rangeFilter(view);
  if (!filter.empty()) line += " filter " + filter;
  return line + "\r\n";
}

std::string AprsIsPort::loginLineForDisplay() const { return loginLine(options_.passcode.empty() ? "-1" : "*****"); }

void AprsIsPort::watchSilence() {
  if (!link_->up()) {
    quietSince_ = -1;
    answered_ = false;  // the next connection logs in afresh
    return;
  }
  int64_t now = linkMicros();
  // A new connection starts the count afresh.
  if (quietSince_ < 0 || now < quietSince_) quietSince_ = now;
  if (now - quietSince_ < static_cast<int64_t>(silenceSeconds * micros)) return;
  quietSince_ = -1;
  std::string what = "APRS-IS: nothing heard from " + link_->describe() + " for " +
                     std::to_string(static_cast<long>(silenceSeconds)) + " s: reconnecting";
  if (notice) notice(what);
  link_->dropConnection(what);
}

void AprsIsPort::afterPoll() {
  watchSilence();
  if (!tnc_.myCallSet()) return;
  const std::string pass = options_.passcode.empty() ? "-1" : options_.passcode;
  StationView view;
  int64_t now = clock_.localMicros();
  if (loginSent_) {
    // A later call counts from the next connection on; a new place or
    // range is told to the server at once. The port is looked at many
    // times a second, so both are brought up to date once a second.
    if (std::llabs(now - greetingMicros_) < micros) return;
    greetingMicros_ = now;
    link_->setGreeting(loginLine(pass));
    if (options_.filter.empty() && positionKnown(view) && (!viewSentKnown_ || viewChangedEnough(viewSent_, view))) {
      std::string filter = rangeFilter(view);
      if (link_->up() && link_->write("#filter " + filter + "\r\n") != 0) return;
      filterSent_ = filter;  // (while down, the login above carries it)
      viewSent_ = view;
      viewSentKnown_ = true;
    }
    return;
  }
  if (!callSeen_) {
    callSeen_ = true;
    callSeenMicros_ = now;
  }
  bool ready = !options_.filter.empty() || positionKnown(view) ||
               std::llabs(now - callSeenMicros_) >= static_cast<int64_t>(positionWaitSeconds * micros);
  if (!ready) return;
  loginSent_ = true;
  greetingMicros_ = now;
  link_->setGreeting(loginLine(pass));
  viewSentKnown_ = options_.filter.empty() && positionKnown(viewSent_);
  filterSent_ = !options_.filter.empty() ? options_.filter : viewSentKnown_ ? rangeFilter(viewSent_) : "";
}

void AprsIsPort::received(std::string_view bytes, bool fresh) {
  if (fresh) {
    line_.clear();
    lineTooLong_ = false;
    answered_ = false;
  }
  for (char c : bytes) {
    if (c != '\n') {
      if (line_.size() < maxLine) line_.push_back(c);
      else lineTooLong_ = true;
      continue;
    }
    // Only a whole line shows the server alive: one that trickles bytes
    // and never ends a line is as dead as a silent one.
    quietSince_ = linkMicros();
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    // Control bytes before the text would be dropped by the station's line
    // reader, so the server's lines are told apart only after them: a
    // "\x01*** CONNECTED" must not pass for the TNC's connect notice.
    size_t lead = 0;
    while (lead < line_.size() && static_cast<unsigned char>(line_[lead]) < ' ') ++lead;
    line_.erase(0, lead);
    if (lineTooLong_) ++dropped_;
    else if (line_.rfind("# logresp ", 0) == 0) loginAnswer(line_);
    else if (serverFull(line_) && notice)
      notice("server full: " + link_->describe() + " takes no more stations; trying again");
    else if (!line_.empty() && line_[0] != '#') deliver(line_);
    line_.clear();
    lineTooLong_ = false;
  }
}

// "# logresp CALL verified, server NAME" or "... unverified, ...": a
// server that did not verify a login with a passcode drops everything the
// station sends, so the device stops sending and says why.
void AprsIsPort::loginAnswer(const std::string& line) {
  answered_ = true;
  std::vector<std::string> held;
  held.swap(held_);
  if (options_.passcode.empty()) return;  // receive-only was asked for
  std::string rest = line.substr(10);
  size_t blank = rest.find(' ');
  if (blank == std::string::npos) return;
  std::string call, answer = rest.substr(blank + 1);
  for (char c : rest.substr(0, std::min<size_t>(blank, 12)))
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') call += c;
  if (answer.rfind("unverified", 0) == 0) {
    if (!unverified_ && notice)
      notice("receive-only: APRS-IS did not verify the login of " + call +
             " (check the passcode); nothing is transmitted");
    unverified_ = true;
  } else if (answer.rfind("verified", 0) == 0) {
    unverified_ = false;
    for (const std::string& text : held) link_->write(text);
  }
}

int AprsIsPort::transmitText(const std::string& text) {
  double lat, lon;
  if (positionFromReport(text, lat, lon)) {
    ownPosition_.lat = lat;
    ownPosition_.lonEast = lon;
    ownPosition_.rangeMiles = defaultRangeMiles;
    ownPositionKnown_ = true;
    afterPoll();  // the login goes out before the packet that completed it
  }
  if (unverified_) return 0;
  if (options_.passcode.empty()) {
    if (!toldReceiveOnly_ && notice) notice("receive-only: no APRS-IS passcode given, nothing is transmitted");
    toldReceiveOnly_ = true;
    return 0;
  }
  if (!loginSent_) return 0;
  const std::string packet = tnc_.myCall() + ">" + tnc_.destination() + ",TCPIP*:" + text + "\r\n";
  if (!answered_ && link_->up()) {
    if (held_.size() >= maxHeld) held_.erase(held_.begin());
    held_.push_back(packet);
    return 0;
  }
  return link_->write(packet);
}

std::unique_ptr<SerialPort> makeAprsIsPort(const std::string& device, Clock& clock, std::string& error,
                                           const std::string& savedPasscode) {
  std::string prefix = device.substr(0, 7);
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (prefix != "aprsis:") {
    error = "not an APRS-IS device (aprsis:HOST:PORT)";
    return nullptr;
  }
  AprsIsOptions o;
  const char* env = std::getenv("KIVO_APRSIS_PASSCODE");
  if (!env || !*env) env = savedPasscode.empty() ? nullptr : savedPasscode.c_str();
  if (!parseAprsIsOptions(device.substr(7), env, o, error)) return nullptr;
  auto link = makeTcpLink(o.host, o.port, linkCapacity);
  return std::make_unique<AprsIsPort>(clock, std::move(link), o);
}

bool setStationViewSource(SerialPort& port, std::function<bool(StationView&)> source) {
  auto* is = dynamic_cast<AprsIsPort*>(&port);
  if (!is) return false;
  is->viewSource = std::move(source);
  return true;
}

}  // namespace kivo
