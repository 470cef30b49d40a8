// AX.25 UI frames in KISS framing, and the KISS TNC port.
#include "platform/kiss.h"

#include <cctype>

namespace kivo {

namespace {

constexpr size_t maxDigipeaters = 8;
// Six shifted callsign characters and the SSID byte.
constexpr size_t addressLength = 7;
// Received KISS bytes waiting to be decoded; the station takes them every
// pass of its main loop, so this holds many seconds of a busy channel.
constexpr size_t linkCapacity = 16384;

// Only `s` is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

// Appends to `out` rather than replacing it, so a frame's addresses can be built one after the
// other. On failure nothing is appended.
bool encodeAx25Address(std::string_view call, bool highBit, bool last, std::string& out) {
  std::string clean = tncCallsign(call);
  if (clean.empty()) return false;
  size_t dash = clean.find('-');
  std::string base = clean.substr(0, dash);
  int ssid = dash == std::string::npos ? 0 : std::stoi(clean.substr(dash + 1));
  base.resize(6, ' ');
  // The shift leaves bit 0 clear, as that bit marks the end of the address field: 'K' (0x4B)
  // becomes 0x96.
  for (char c : base) out.push_back(static_cast<char>(static_cast<unsigned char>(c) << 1));
  // SSID 7 gives 0x60 | 0x0E = 0x6E, and 0x6F when it closes the address field.
  unsigned char s = 0x60 | static_cast<unsigned char>(ssid << 1);
  if (highBit) s |= 0x80;
  if (last) s |= 0x01;
  out.push_back(static_cast<char>(s));
  return true;
}

// Works in a local string, so `frame` keeps its old content when any address is refused.
bool encodeUiFrame(const std::string& source, const std::string& destination,
                   const std::vector<std::string>& digipeaters, std::string_view info, std::string& frame) {
  if (digipeaters.size() > maxDigipeaters) return false;
  std::string out;
  // The destination carries the command bit of an AX.25 2.0 command frame;
  // the digipeaters' has-been-repeated bits start clear.
  if (!encodeAx25Address(destination, true, false, out) || !encodeAx25Address(source, false, digipeaters.empty(), out))
    return false;
  // Just one address carries the end bit: the last digipeater here, or the source above when there
  // are none.
  for (size_t i = 0; i < digipeaters.size(); ++i)
    if (!encodeAx25Address(digipeaters[i], false, i + 1 == digipeaters.size(), out)) return false;
  out.push_back(0x03);
  out.push_back(static_cast<char>(0xF0));
  out.append(info);
  frame = out;
  return true;
}

std::string kissEncode(std::string_view frame, int port) {
  std::string out;
  out.reserve(frame.size() + 8);
  out.push_back(static_cast<char>(kissFend));
  out.push_back(static_cast<char>((port & 0x0F) << 4));
  for (char c : frame) {
    auto b = static_cast<unsigned char>(c);
    // Both special bytes must be escaped. A frame holding the single byte C0 goes out on port 0 as
    // C0 00 DB DC C0.
    if (b == kissFend) {
      out.push_back(static_cast<char>(kissFesc));
      out.push_back(static_cast<char>(kissTfend));
    } else if (b == kissFesc) {
      out.push_back(static_cast<char>(kissFesc));
      out.push_back(static_cast<char>(kissTfesc));
    } else {
      out.push_back(c);
    }
  }
  out.push_back(static_cast<char>(kissFend));
  return out;
}

// Walks the address field, checks control and PID, then builds the text from the collected calls.
// `line` is written only on success, and `why` may be null.
bool ax25MonitorLine(std::string_view frame, std::string& line, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::vector<std::string> calls;
  std::vector<bool> repeated;
  size_t at = 0;
  // Runs until an address has its end bit set. The two checks at the top stop a frame that never
  // sets it, by count and by length.
  for (bool last = false; !last;) {
    if (calls.size() >= 2 + maxDigipeaters) return fail("too many addresses");
    if (at + addressLength > frame.size()) return fail("address field cut short");
    std::string call;
    bool blank = false;
    for (size_t i = 0; i < 6; ++i) {
      auto b = static_cast<unsigned char>(frame[at + i]);
      if (b & 1) return fail("end-of-address bit inside a callsign");
      char c = static_cast<char>(b >> 1);
      // Blanks are padding and may only trail: once one is seen, any further character fails the
      // frame.
      if (c == ' ') {
        blank = true;
        continue;
      }
      if (blank || !(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))))
        return fail("callsign with characters a callsign cannot have");
      call.push_back(c);
    }
    if (call.empty()) return fail("empty callsign");
    auto s = static_cast<unsigned char>(frame[at + 6]);
    // The SSID sits in bits 1 to 4: 0x6E gives 7 and the text "-7". An SSID of 0 is left off.
    int ssid = (s >> 1) & 0x0F;
    if (ssid) call += "-" + std::to_string(ssid);
    calls.push_back(call);
    // Bit 7 means "repeated" only for digipeaters; in the first two addresses it is the
    // command/response bit, which is why the scan below starts at index 2.
    repeated.push_back((s & 0x80) != 0);
    last = (s & 0x01) != 0;
    at += addressLength;
  }
  if (calls.size() < 2) return fail("no source address");
  if (at + 2 > frame.size()) return fail("no control and PID");
  auto control = static_cast<unsigned char>(frame[at]);
  auto pid = static_cast<unsigned char>(frame[at + 1]);
  // The mask ignores the poll/final bit, so 0x13 is accepted as well as 0x03.
  if ((control & ~0x10) != 0x03) return fail("not a UI frame");
  if (pid != 0xF0) return fail("not PID F0");

  // 0 can stand for "none", because digipeaters start at index 2.
  size_t lastRepeated = 0;  // index of the last digipeater that repeated it
  for (size_t i = 2; i < calls.size(); ++i)
    if (repeated[i]) lastRepeated = i;
  std::string out = calls[1] + ">" + calls[0];
  for (size_t i = 2; i < calls.size(); ++i) {
    out += "," + calls[i];
    if (i == lastRepeated) out += "*";
  }
  out += ":";
  // The info field is the sender's text: a line end in it would end this
  // line and start one the sender wrote (a forged packet, a connect notice).
  // Line ends at its very end (many senders close the text with one) only
  // end the line and are dropped; any before other text become dots.
  std::string_view info = std::string_view(frame).substr(at + 2);
  while (!info.empty() && (info.back() == '\r' || info.back() == '\n')) info.remove_suffix(1);
  for (char c : info) out.push_back(c == '\r' || c == '\n' ? '.' : c);
  line = out;
  return true;
}

// ------------------------------------------------------------- KissDecoder

void KissDecoder::reset() {
  frame_.clear();
  inFrame_ = false;
  escape_ = false;
  bad_ = false;
  junk_ = false;
}

// Closes the frame at a FEND. An escape left open makes it bad, and an empty frame, as between two
// FENDs in a row, is neither passed on nor counted.
void KissDecoder::endFrame(std::vector<std::string>& frames) {
  if (escape_) bad_ = true;
  if (bad_) {
    ++dropped_;
  } else if (!frame_.empty()) {
    // Only data frames (command 0) carry packets; the port is the high nibble.
    if ((static_cast<unsigned char>(frame_[0]) & 0x0F) == 0 && frame_.size() > 1) frames.push_back(frame_.substr(1));
  }
  // inFrame_ stays set, so a single FEND can end one frame and begin the next.
  frame_.clear();
  escape_ = false;
  bad_ = false;
}

// All state lives in members, so a frame or even an escape pair may be split between calls.
// Finished frames are appended to `frames`.
void KissDecoder::feed(std::string_view bytes, std::vector<std::string>& frames) {
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b == kissFend) {
      if (inFrame_) {
        endFrame(frames);
      } else if (junk_) {
        // A run of stray bytes counts as one drop, whatever its length.
        ++dropped_;
        junk_ = false;
      }
      inFrame_ = true;
      continue;
    }
    if (!inFrame_) {
      junk_ = true;
      continue;
    }
    if (bad_) continue;  // skip to the next FEND
    if (escape_) {
      // The restored byte goes on to the size check and is stored as data: DB DC adds a C0 to the
      // frame without ending it.
      escape_ = false;
      if (b == kissTfend) b = kissFend;
      else if (b == kissTfesc) b = kissFesc;
      else {
        bad_ = true;
        continue;
      }
    } else if (b == kissFesc) {
      escape_ = true;
      continue;
    }
    // The limit includes the command byte, so 1024 leaves 1023 for the AX.25 frame. The drop is
    // counted once, at the closing FEND.
    if (frame_.size() >= maxFrame_) {
      bad_ = true;
      frame_.clear();
      continue;
    }
    frame_.push_back(static_cast<char>(b));
  }
}

// ------------------------------------------------------------ KissTncPort

KissTncPort::KissTncPort(Clock& clock, std::unique_ptr<ByteLink> link, std::string name)
    : EmulatedTncPort(clock, std::move(link)), name_(std::move(name)) {}

void KissTncPort::received(std::string_view bytes, bool fresh) {
  // Must come before feed, or the tail of a frame from the old connection would be joined to the
  // new bytes.
  if (fresh) decoder_.reset();
  std::vector<std::string> frames;
  decoder_.feed(bytes, frames);
  for (const std::string& frame : frames) {
    std::string line;
    if (ax25MonitorLine(frame, line)) deliver(line);
    else ++refused_;
  }
}

// Sends one line of text as a UI frame, with addresses and path taken from the TNC's settings.
// Returns 0 when they do not encode, otherwise the result of the link's write.
int KissTncPort::transmitText(const std::string& text) {
  std::vector<std::string> digis;
  const std::string& path = tnc_.unprotoPath();
  for (size_t start = 0; start < path.size();) {
    size_t comma = path.find(',', start);
    if (comma == std::string::npos) comma = path.size();
    // Empty items are skipped, so "A,,B" gives A and B.
    if (comma > start) digis.push_back(path.substr(start, comma - start));
    start = comma + 1;
  }
  std::string frame;
  // The dialogue only takes valid calls, so this holds but for NOCALL
  // paths a TNC would refuse as well.
  if (!encodeUiFrame(tnc_.myCall(), tnc_.destination(), digis, text, frame)) return 0;
  return link_->write(kissEncode(frame));
}

// The prefix picks the link type in any letter case, and the port's name always carries it in
// lower case.
std::unique_ptr<SerialPort> makeKissPort(const std::string& device, Clock& clock, std::string& error) {
  if (startsWithNoCase(device, "kiss-tcp:")) {
    std::string host, port;
    if (!splitHostPort(device.substr(9), host, port)) {
      error = "expected kiss-tcp:HOST:PORT, not \"" + device + "\"";
      return nullptr;
    }
    return std::make_unique<KissTncPort>(clock, makeTcpLink(host, port, linkCapacity), "kiss-tcp:" + device.substr(9));
  }
  if (startsWithNoCase(device, "kiss:")) {
    std::string path = device.substr(5);
    int baud = 9600;
    // The last "@" splits off the speed; without one the whole text is the path and 9600 applies.
    size_t at = path.rfind('@');
    if (at != std::string::npos) {
      std::string b = path.substr(at + 1);
      // The order matters: std::stoi throws on text that is not a number or is too large, so it
      // runs only on one to six digits.
      if (b.empty() || b.size() > 6 || b.find_first_not_of("0123456789") != std::string::npos || std::stoi(b) <= 0) {
        error = "expected kiss:/dev/DEVICE[@BAUD], not \"" + device + "\"";
        return nullptr;
      }
      baud = std::stoi(b);
      path.resize(at);
    }
    auto link = makeSerialLink(path, baud, linkCapacity, error);
    if (!link) {
      error = "kiss: " + error;
      return nullptr;
    }
    return std::make_unique<KissTncPort>(clock, std::move(link), "kiss:" + path);
  }
  error = "not a KISS device \"" + device + "\"";
  return nullptr;
}

}  // namespace kivo
