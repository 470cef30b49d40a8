#pragma once
// The received-line classifier's and the position decoders' working values.
// Everything but the receive tag and the connect notice is recomputed for
// every line.
#include <string>

namespace kivo {

struct Reception {
  std::string receiveTag = "Hrd:";  // how the last line was classified
  std::string echoText;             // the row-24 echo being built (its storage is reused)
  int lineLength = 0;               // after a "cmd:"/"pms:" prefix is removed
  std::string sourceCall;           // 3-9 characters, a trailing "*" removed
  std::string paddedCall;           // source (or object) padded to 9, plus a blank
  int headerEnd = 0;                // position of the header's ">" minus one
  int colonPosition = 0;            // the payload starts after it
  std::string destinationPrefix;    // the two characters after the ">"
  std::string pathText;             // destination and digipeaters
  std::string payload;
  char typeCharacter = ' ';
  bool modernLine = false;  // the payload was rewritten from today's formats
  // The translation made while deciding to accept the line, kept so the
  // rewrite that follows does not translate the same payload again.
  bool modernTranslated = false;
  std::string modernTranslation;
  bool sameText = false;  // the payload repeats the tail of the LATEST text
  int latestIndex = -1;   // the sending station's LATEST index
  std::string lastTncLine;  // the line that announced a connection
  std::string connectNotice;  // a connect notice the terminal has not been started for
  double satfacLastHeard = 0;  // when SATFAC was last heard

  std::string lineText;  // the line being classified, as the decoders rewrite it

  // Position decoding.
  std::string recordBuffer;  // P-list record being built; blank = none
  std::string commentPrefix;
  int commentStart = 0;
  std::string commentText;
  int commentLength = 0;
  std::string positionString;  // "/" + position text, or empty
  std::string enteredField;    // columns 18-25 of a derived record
  std::string symbolComment;   // from column 44 of a derived record
  int gridSizeCode = 0;        // 128 four-character grid, 8 six-character
  double moved = 0;            // movement filter result: 2 when moved
};

}  // namespace kivo
