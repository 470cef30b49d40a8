/*
 * Checks a heard message payload against the standard frame layout and turns it into the station's
 * own line. rewriteStandardMessage drives the work: it parses the text after the header colon into
 * a StandardMessage, builds the new line from those fields, and hands a reply-ack meant for this
 * station to HandleAck. A payload that fails a check leaves the line as it was. The parser and
 * trailingMessageId share one ID rule, so both accept the same numbers.
 */
#include "messaging/standard_messages.h"

#include "base/kivo.h"
#include "base/text.h"
#include "messaging/messages.h"

namespace kivo {

namespace {

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool printableText(std::string_view s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) return false;
  }
  return true;
}

}  // namespace

bool isStandardId(std::string_view s) {
  if (s.empty() || s.size() > standardIdLimit) return false;
  for (char c : s)
    if (!isAlnum(c)) return false;
  return true;
}

std::string trailingMessageId(std::string_view line) {
  size_t brace = line.rfind('{');
  if (brace == std::string_view::npos) return "";
  std::string_view tail = line.substr(brace + 1);
  return isStandardId(tail) ? std::string(tail) : std::string();
}

// `out` is reset first and filled as the checks pass, so after a false return it may already hold
// an addressee and must not be used.
bool parseStandardMessage(std::string_view p, StandardMessage& out) {
  out = StandardMessage{};
  // A line end some senders leave on the frame is not part of the message.
  while (!p.empty() && (p.back() == '\r' || p.back() == '\n')) p.remove_suffix(1);
  // Eleven is the colon, nine addressee columns and the second colon. Testing the size first keeps
  // p[10] in range; an empty text still passes.
  if (p.size() < 11 || p[0] != ':' || p[10] != ':') return false;
  if (!printableText(p)) return false;
  std::string_view addressee = p.substr(1, 9);
  size_t end = addressee.find(' ');
  std::string_view name = addressee.substr(0, end);
  if (name.empty() || name.find(':') != std::string_view::npos) return false;
  if (end != std::string_view::npos && addressee.find_first_not_of(' ', end) != std::string_view::npos)
    return false;  // a blank inside the addressee
  out.addressee = std::string(name);

  std::string_view body = p.substr(11);
  std::string_view word = body.substr(0, 3);
  std::string lowered;
  for (char c : word) lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // With a "{" in the body it is an ordinary message: "ack12{34" becomes the text "ack12" with ID
  // 34.
  if ((lowered == "ack" || lowered == "rej") && body.find('{') == std::string_view::npos) {
    std::string id = rtrim(std::string(body.substr(3)));
    if (!isStandardId(id)) return false;
    out.kind = lowered == "ack" ? StandardMessage::Kind::Ack : StandardMessage::Kind::Reject;
    out.id = id;
    return true;
  }
  size_t brace = body.rfind('{');
  if (brace != std::string_view::npos) {
    std::string_view tail = body.substr(brace + 1);
    size_t close = tail.find('}');
    // Without a "}" `close` is npos and the whole tail is the ID. "Hi{12}AB" gives the text "Hi",
    // ID 12 and reply-ack AB.
    std::string_view id = tail.substr(0, close);
    std::string_view reply = close == std::string_view::npos ? std::string_view() : tail.substr(close + 1);
    // "{MM}" alone only says the sender understands reply-acks.
    if (!isStandardId(id) || (!reply.empty() && !isStandardId(reply))) return false;
    out.id = std::string(id);
    out.replyAck = std::string(reply);
    body = body.substr(0, brace);
  }
  out.text = std::string(body);
  return true;
}

std::string stationMessageLine(const StandardMessage& m) {
  std::string head = padTo(m.addressee, 9) + ":";
  switch (m.kind) {
    case StandardMessage::Kind::Ack:
      return head + "ack" + m.id;
    case StandardMessage::Kind::Reject:
      return head + "rej" + m.id;
    case StandardMessage::Kind::Message:
      break;
  }
  return head + m.text + (m.id.empty() ? "" : "{" + m.id);
}

bool rewriteStandardMessage(Kivo& kivo, std::string& line, int colonPosition, const std::string& sourceCall) {
  StandardMessage m;
  if (!parseStandardMessage(mid(line, colonPosition + 1), m)) return false;
  line = left(line, colonPosition) + stationMessageLine(m);
  std::string me = rtrim(left(kivo.settings.myCallPadded, 9));
  // The rebuilt line no longer carries the reply-ack, so it has to be acted on here.
  if (!m.replyAck.empty() && upper(m.addressee) == upper(me)) HandleAck(kivo, sourceCall, m.replyAck, "ACK");
  return true;
}

}  // namespace kivo
