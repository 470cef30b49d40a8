/*
 * Plays the part of a serial port with a TNC behind it, fed from a capture file, from typed input
 * and from other simulated TNCs on a shared channel. Nothing runs in the background: reading,
 * writing and asking what is waiting each call poll(), which delivers whatever the clock says is
 * due. Capture lines, heard packets and the TNC's own replies all end up in one receive buffer,
 * and only while the port is open. A port is built by parsing the options, loading the files and
 * joining the channel, in that order; open() then starts the schedule.
 */
#include "tncsim/tncsim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kivo {

namespace {

constexpr int64_t micros = 1000000;
// A clock that moves by more than this between two looks was set, not run.
constexpr int64_t clockJumpMicros = 3600 * micros;

std::string trimText(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Leaves pace alone on failure. Text after the number is refused, so "5s" fails, and so do the
// "inf" and "nan" that strtod accepts.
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

// Works on a local copy, so out changes only when every option was good.
bool parseSimOptions(const std::string& text, SimOptions& out, std::string& error) {
  SimOptions o;
  const std::string usage = " (sim:[FILE][,pace=S][,log=FILE][,loop][,tnc=tapr|aea|kam])";
  std::vector<std::string> items;
  size_t start = 0;
  // Yields at least one item, even for empty text. "a.txt,pace=2,loop" gives three; a trailing
  // comma gives an empty last one, which is refused below.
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
        error = "sim: pace must be a number of seconds from 0.001 to 86400, not \"" + item.substr(5) + "\"";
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
      // Only the first item may be a bare file name, and only after the option forms were tried,
      // so a first item "loop" is the option.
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
  // Joining twice has no effect; otherwise each packet would be delivered twice. The channel holds
  // plain pointers, so members must leave before they are destroyed.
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

// Unlike send(), this has no sender to skip, so every member hears the line.
void SimChannel::inject(const std::string& monitorLine) {
  packets_.push_back(monitorLine);
  for (SimTnc* tnc : members_) tnc->hear(monitorLine);
}

// ---------------------------------------------------------------- TNC

SimTnc::SimTnc(Clock& clock, SimOptions options)
    : clock_(clock), options_(std::move(options)), tnc_(clock, options_.dialect) {
  // At least a millisecond, because the catch-up loop in poll() ends only if each line moves the
  // due time forward.
  paceMicros_ = std::max<int64_t>(1000, std::llround(options_.pace * micros));
  // Both callbacks hold this object's address, so it must stay where it was built.
  tnc_.output = [this](std::string_view bytes) { output(bytes); };
  tnc_.transmit = [this](const std::string& text) { transmit(text); };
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
      // The line ending goes because hear() adds its own "\r\n".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (trimText(line).empty() || line[0] == '#') continue;
      capture_.push_back(line);
    }
  }
  // Needs the complete capture, since the earliest stamp may be on any line.
  captureBase_ = captureBase(capture_);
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
  // The old channel is left first, so this TNC is never a member of two. A null channel just
  // detaches it.
  if (channel_) channel_->leave(this);
  channel_ = std::move(channel);
  if (channel_) channel_->join(this);
}

int SimTnc::open(const SerialParams&, size_t bufferSize) {
  rx_.setCapacity(bufferSize > 0 ? bufferSize : 2048);
  open_ = true;
  tnc_.dropTypedLine();
  restartSchedule(clock_.localMicros());
  return 0;
}

void SimTnc::close() {
  open_ = false;
  rx_.clear();
  tnc_.dropTypedLine();
}

// Sets times only. The position in the capture is kept, so playback goes on with the next unplayed
// line after a reopening or a clock change.
void SimTnc::restartSchedule(int64_t nowMicros) {
  lastPollMicros_ = nowMicros;
  // The first line comes a second after opening (sooner at a faster pace).
  nextLineMicros_ = nowMicros + std::min(paceMicros_, micros);
  tnc_.restartBeacon(nowMicros);
}

void SimTnc::poll() {
  if (!open_) return;
  int64_t now = clock_.localMicros();
  // After a large step forward the loop below would release a flood of lines, and after a step
  // back it would stay silent until the clock caught up. Both cases start the timing afresh and
  // deliver nothing on this call.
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
    // Each pass of the capture is stamped as if it were recorded now.
    if (nextCaptureLine_ == 0) passStartMicros_ = nextLineMicros_;
    // With monitoring off the line is still used up, so the traffic passes unheard instead of
    // waiting.
    if (tnc_.monitor()) hear(restampLine(capture_[nextCaptureLine_], captureBase_, passStartMicros_, now));
    ++nextCaptureLine_;
    // Steps from the due time, not from now, so late polls cause no drift. At a pace of 5 s, with
    // a line due at 10 s and a look at 21 s, the lines for 10, 15 and 20 s arrive and the next is
    // due at 25 s.
    nextLineMicros_ += paceMicros_;
  }
  tnc_.pollBeacon(now);
}

// Lets a caller sleep until something is due: 0 if it is overdue, and at most an hour, which is
// also the answer when closed or when nothing is planned.
double SimTnc::secondsUntilNextEvent() {
  constexpr double idle = 3600;
  if (!open_) return idle;
  int64_t now = clock_.localMicros();
  int64_t next = INT64_MAX;
  bool playing = !capture_.empty() && (options_.loop || nextCaptureLine_ < capture_.size());
  if (playing) next = nextLineMicros_;
  if (tnc_.beaconEvery() > 0) next = std::min(next, tnc_.nextBeaconMicros());
  if (next == INT64_MAX) return idle;
  return std::clamp(static_cast<double>(next - now) / micros, 0.0, idle);
}

void SimTnc::hear(const std::string& monitorLine) {
  if (!open_ || !tnc_.monitor()) return;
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
  // Lines already due enter the buffer before any reply to these bytes.
  poll();
  tnc_.take(bytes);
  return 0;
}

std::string SimTnc::describe() const {
  std::string what = options_.captureFile.empty() ? "no traffic" : options_.captureFile;
  return "sim " + options_.dialect + " TNC (" + what + ")";
}

void SimTnc::transmit(const std::string& text) {
  std::string packet = tnc_.header() + ":" + text;
  // Dropping the older half at once keeps the costly erase rare. transmittedBefore_ counts what
  // was dropped, so adding it to an index gives the packet's place among all those sent.
  if (transmitted_.size() >= transmittedKept) {
    const size_t drop = transmittedKept / 2;
    transmitted_.erase(transmitted_.begin(), transmitted_.begin() + static_cast<std::ptrdiff_t>(drop));
    transmittedBefore_ += drop;
  }
  transmitted_.push_back(packet);
  if (log_.is_open()) {
    log_ << clock_.timeText() << ' ' << packet << '\n';
    // Flushed per packet, so the log can be followed while the simulator runs.
    log_.flush();
  }
  if (channel_) channel_->send(this, packet);
}

// ---------------------------------------------------------------- making

std::unique_ptr<SerialPort> makeSimulatorPort(const std::string& options, Clock& clock, std::string& error,
                                              std::shared_ptr<SimChannel> channel) {
  SimOptions o;
  if (!parseSimOptions(options, o, error)) return nullptr;
  auto tnc = std::make_unique<SimTnc>(clock, o);
  if (!tnc->load(error)) return nullptr;
  // Joined only after loading succeeded, so a port that failed was never on the channel.
  if (channel) tnc->attach(std::move(channel));
  return tnc;
}

std::unique_ptr<SerialPort> makeSimulatorPort(const std::string& options, Clock& clock, std::string& error) {
  return makeSimulatorPort(options, clock, error, nullptr);
}

}  // namespace kivo
