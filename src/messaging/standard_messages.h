#pragma once
// Today's standard message frames as they are heard (CONTROLS M,
// --modern-formats): ":ADDRESSEE:text{ID" with an ID of 1-5 letters or
// digits, a reply-ack "{MM}AA" tail, acks ":ackID", rejects ":rejID" and
// bulletins to BLNx. They are checked here and rewritten into the station's
// own layout, so that its message handling stays one code path.
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;

constexpr size_t standardIdLimit = 5;

struct StandardMessage {
  enum class Kind { Message, Ack, Reject };
  Kind kind = Kind::Message;
  std::string addressee;  // without its padding
  std::string text;       // the text without the "{" tail (empty for acks)
  std::string id;         // the message number, or the acked one; may be empty for a message
  std::string replyAck;   // the ID a reply-ack message also acknowledges
};

// Parses a payload that begins with ":". False for anything malformed: an
// addressee not exactly 9 columns or with a blank inside, control
// characters, a "{" tail that is not a valid ID, an ack without a valid ID.
bool parseStandardMessage(std::string_view payload, StandardMessage& out);

// The station's layout of a parsed message: addressee padded to 9, ":",
// the text and "{" with the ID (or "ack"/"rej" with the ID).
std::string stationMessageLine(const StandardMessage& m);

// True when `s` is a valid message ID (1-5 letters or digits).
bool isStandardId(std::string_view s);

// The number at the end of a message line: what follows its last "{" when
// that is a valid ID, else empty.
std::string trailingMessageId(std::string_view line);

// The classifier's one call for a payload beginning with ":" (after the
// line's `colonPosition`, sent by `sourceCall`): checks it and rewrites the
// received line in place into the station's message layout. A reply-ack
// addressed to this station releases the acknowledged message here. False
// (the line left alone) for a malformed one, which is then dropped.
bool rewriteStandardMessage(Kivo& kivo, std::string& line, int colonPosition, const std::string& sourceCall);

}  // namespace kivo
