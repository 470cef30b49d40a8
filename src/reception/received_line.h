#pragma once
// One received line as the classifier splits it, and the P-list record a
// position decoder builds from it. Both live for one line: the classifier
// makes them, the decoders take them and hand back what they found.
#include <string>

namespace kivo {

struct ReceivedLine {
  std::string text;               // the line, as the decoders rewrite it
  int length = 0;                 // after a "cmd:"/"pms:" prefix is removed
  std::string sourceCall;         // 3-9 characters, a trailing "*" removed
  std::string paddedCall;         // source (or object) padded to 9, plus a blank
  int headerEnd = 0;              // position of the header's ">" minus one
  int colonPosition = 0;          // the payload starts after it
  std::string destinationPrefix;  // the two characters after the ">"
  std::string pathText;           // destination and digipeaters
  std::string payload;
  char typeCharacter = ' ';
  bool modernLine = false;  // the payload was rewritten from today's formats
  // The translation made while deciding to accept the line, kept so the
  // rewrite that follows does not translate the same payload again.
  bool modernTranslated = false;
  std::string modernTranslation;
  int latestIndex = -1;  // the sending station's LATEST index
};

// What a position decoder builds; a blank record is none.
struct PositionRecord {
  std::string record;
  bool killMarker = false;  // a "-" report: removes, never adds, a station
  std::string commentPrefix;
  int commentStart = 0;  // the comment's column after the line's colon
};

}  // namespace kivo
