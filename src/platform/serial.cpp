// The receive buffer, the parameter text of an open, the in-memory test
// port, and the choice of which real port a device text names.
#include "platform/serial.h"

#include <algorithm>
#include <cctype>

#include "platform/aprsis.h"
#include "platform/gpsd.h"
#include "platform/input_wake.h"
#include "platform/kiss.h"

namespace kivo {

// ---------------------------------------------------------------- RingBuffer

RingBuffer::RingBuffer(size_t capacity) : data_(capacity) {}

// Drops whatever is held and also the overflow mark, which clear() leaves standing.
void RingBuffer::setCapacity(size_t capacity) {
  std::lock_guard<std::mutex> lock(mutex_);
  data_.assign(capacity, 0);
  head_ = 0;
  count_ = 0;
  overflow_ = false;
}

size_t RingBuffer::capacity() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_.size();
}

size_t RingBuffer::push(std::string_view bytes) {
  const size_t n = pushLocked(bytes);
  // The wake comes after pushLocked has released the mutex, so a reader woken by it does not have
  // to wait for this thread. Nothing stored means no wake.
  if (n > 0) wakeForInput();
  return n;
}

// Takes the mutex itself, so it must not be called with the mutex held. When space runs out the
// older bytes stay and the end of the new text is dropped: with capacity 4 and 3 held, pushing
// "ABC" stores A, drops B and C and returns 1.
size_t RingBuffer::pushLocked(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t cap = data_.size();
  const size_t room = cap - count_;
  const size_t n = std::min(room, bytes.size());
  // A capacity of 0 would make the remainder a division by zero; room is then 0 too, so the loop
  // stores nothing.
  size_t tail = cap ? (head_ + count_) % cap : 0;
  for (size_t i = 0; i < n; ++i) {
    data_[tail] = bytes[i];
    tail = tail + 1 == cap ? 0 : tail + 1;
  }
  count_ += n;
  if (n < bytes.size()) {
    // The mark stays set through later pushes that fit, until takeOverflow or setCapacity resets
    // it.
    overflow_ = true;
    lastDropped_ = bytes.back();
  }
  return n;
}

size_t RingBuffer::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

std::string RingBuffer::takeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0) return {};
  // At most two pieces: up to the end of the storage, then from its start.
  const size_t cap = data_.size();
  // When the data does not run past the end of the storage, first equals count_ and the append
  // adds nothing.
  const size_t first = std::min(count_, cap - head_);
  std::string out(data_.data() + head_, first);
  out.append(data_.data(), count_ - first);
  head_ = 0;
  count_ = 0;
  return out;
}

void RingBuffer::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  head_ = 0;
  count_ = 0;
}

// Reads and resets under one lock, so a loss is reported once and one that happens just after the
// reset is kept for the next call.
bool RingBuffer::takeOverflow() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool was = overflow_;
  overflow_ = false;
  return was;
}

// Looks at the final byte of the latest push that lost something. Neither takeOverflow nor clear
// resets that byte, so it can still be asked for after the overflow has been taken.
bool RingBuffer::lossEndedALine() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastDropped_ == '\r' || lastDropped_ == '\n';
}

// ----------------------------------------------------------- parameter text

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string upperText(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The options the old OPEN COM statement knew; their values only tuned
// handshake time-outs and line-feed handling, none of which applies here.
bool knownOption(const std::string& opt) {
  static const char* const withNumber[] = {"CS", "DS", "CD", "OP", "TB", "RB"};
  for (const char* name : withNumber) {
    std::string_view rest(opt);
    if (rest.substr(0, 2) == name) {
      rest.remove_prefix(2);
      // The number may be missing but has at most five digits: "CS" and "CS500" pass, "CS123456"
      // does not.
      return rest.empty() || (rest.size() <= 5 && allDigits(rest));
    }
  }
  return opt == "RS" || opt == "LF" || opt == "ASC" || opt == "BIN" || opt == "PE";
}

}  // namespace

// Fills a local copy and assigns out only at the end, so a refused text leaves the caller's
// parameters as they were. "com2:1200,,7" gives COM2, 1200 baud and 7 data bits, with parity and
// stop bits at their defaults.
bool parseSerialParams(std::string_view text, SerialParams& out) {
  SerialParams p;
  text = trim(text);
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string name = upperText(trim(text.substr(0, colon)));
  if (name.size() != 4 || name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '4') return false;
  p.portName = name;

  std::vector<std::string_view> fields;
  std::string_view rest = text.substr(colon + 1);
  // With nothing after the colon the field list stays empty and every default holds.
  if (!trim(rest).empty()) {
    size_t start = 0;
    while (true) {
      size_t comma = rest.find(',', start);
      fields.push_back(
          trim(rest.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }

  // Empty positional fields keep the usual 9600,N,8,1.
  if (fields.size() > 0 && !fields[0].empty()) {
    // Seven digits at most keep stoi within int, and the digit test rules out signs and text it
    // would throw on.
    if (!allDigits(fields[0]) || fields[0].size() > 7) return false;
    p.baud = std::stoi(std::string(fields[0]));
    if (p.baud <= 0) return false;
  }
  if (fields.size() > 1 && !fields[1].empty()) {
    if (fields[1].size() != 1) return false;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
    if (std::string_view("NEOSM").find(c) == std::string_view::npos) return false;
    p.parity = c;
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    if (fields[2].size() != 1 || fields[2][0] < '5' || fields[2][0] > '8') return false;
    p.dataBits = fields[2][0] - '0';
  }
  if (fields.size() > 3 && !fields[3].empty()) {
    if (fields[3] != "1" && fields[3] != "2") return false;
    p.stopBits = fields[3][0] - '0';
  }
  // From the fifth field on, order does not matter and empty fields are skipped, but one unknown
  // option refuses the whole text.
  for (size_t i = 4; i < fields.size(); ++i) {
    if (fields[i].empty()) continue;
    if (!knownOption(upperText(fields[i]))) return false;
  }
  out = p;
  return true;
}

// ------------------------------------------------------------ FakeSerialPort

int FakeSerialPort::open(const SerialParams& p, size_t size) {
  if (failOpen) return errDeviceIo;
  params = p;
  bufferSize = size;
  // Keep what a test queued before the open; a real port would only lose
  // it because the far end had nobody listening.
  std::string queued = rx_.takeAll();
  // Must follow takeAll, because setCapacity empties the buffer. A size of 0 gets 2048 bytes here,
  // while bufferSize keeps the 0 that was asked for.
  rx_.setCapacity(size ? size : 2048);
  // Queued text longer than the new capacity is cut and marks an overflow, like any other push.
  rx_.push(queued);
  open_ = true;
  return 0;
}

int FakeSerialPort::write(std::string_view bytes) {
  if (!open_) return errBadFileNumber;
  if (failWrite) return errDeviceIo;
  // The bytes are recorded before farEnd runs, so the callback already finds them in written; it
  // is handed the port itself and can act on it.
  written.append(bytes);
  if (farEnd) farEnd(*this, bytes);
  return 0;
}

void FakeSerialPort::writeModemControl(int value) {
  mcr_ = value;
  modemControlWrites.push_back(value);
}

// ------------------------------------------------------------- device texts

std::unique_ptr<SerialPort> makeSerialPort(const std::string& device, Clock& clock, std::string& error,
                                           SimulatorPortMaker simulator, const std::string& savedPasscode) {
  if (upperText(device.substr(0, 4)) == "SIM:" || upperText(device) == "SIM") {
    // What follows "SIM:" is passed on with its case unchanged; a bare "SIM" gives an empty text.
    if (simulator) return simulator(device.size() > 4 ? device.substr(4) : std::string(), clock, error);
    error = "simulator not built";
    return nullptr;
  }
  // Today's TNCs and networks, each standing in for the device the
  // station expects on its port.
  const std::string lower = [&] {
    // Nine characters are enough for the longest prefix tested, "kiss-tcp:". Only this copy is
    // lowered; the makers get the device text as it was written.
    std::string l = device.substr(0, 9);
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  if (lower.rfind("kiss-tcp:", 0) == 0 || lower.rfind("kiss:", 0) == 0) return makeKissPort(device, clock, error);
  if (lower.rfind("aprsis:", 0) == 0) return makeAprsIsPort(device, clock, error, savedPasscode);
  // The bare word matches only when it is the whole text: "gpsd2" falls through to the last line,
  // as does any other text without a known prefix.
  if (lower == "gpsd" || lower.rfind("gpsd:", 0) == 0) return makeGpsdPort(device, error);
  return makeLinkSerialPort(device, error);
}

}  // namespace kivo
