#pragma once
// Reading the values of the map list and map files: values are separated by
// commas or line ends, a value may be quoted, and every number is checked
// before use because these files are edited by hand.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// A whole number in text: optional blanks, sign, digits, point, exponent,
// then only blanks. False for anything else (and for infinities and NaN).
bool strictNumber(std::string_view text, double& out);
// The leading number of a line whose rest is a free comment: false when the
// line does not begin (after blanks) with a number.
bool leadingNumber(std::string_view line, double& out);

// Splits one line into its comma-separated values (quotes kept together,
// blanks around values removed).
std::vector<std::string> splitValues(std::string_view line);

// Walks values across lines, as the station's sequential reads do.
struct ValueCursor {
  const std::vector<std::string>* lines = nullptr;
  size_t line = 0;       // 0-based line index
  size_t pos = 0;        // position within the line
  bool midLine = false;  // a value on this line was read and a comma followed

  // The next value, or nothing at the end of the lines. Empty lines are
  // passed over.
  std::optional<std::string> next();
  // Drops what is left of the current line.
  void skipRestOfLine();
  // 1-based number of the line the cursor is on (for notices).
  size_t lineNumber() const { return line + 1; }
};

}  // namespace kivo
