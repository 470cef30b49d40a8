/*
 * Turns hand-edited text into checked numbers and comma-separated values. numberLength measures a
 * number by its own grammar and parseNumber converts just that stretch, so strictNumber and
 * leadingNumber differ only in what may follow the number. splitValues cuts up one line;
 * ValueCursor applies the same quoting rules but keeps its place between calls, so values can be
 * taken across line ends.
 */
#include "map/map_values.h"

#include <cmath>
#include <cstdlib>

namespace kivo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimView(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Length of the number at the start of s (no blanks skipped), 0 if none.
size_t numberLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when it has digits: for "12e" the length stays 2, so strictNumber
  // refuses the text while leadingNumber reads 12.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

// strtod does not know the D exponent, so "1D3" becomes "1e3" first. An overflowing value such as
// 1e999 comes back infinite and is refused, with out left unchanged.
bool parseNumber(std::string_view s, size_t len, double& out) {
  std::string text(s.substr(0, len));
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool strictNumber(std::string_view text, double& out) {
  std::string_view s = trimView(text);
  size_t len = numberLength(s);
  if (len == 0 || len != s.size()) return false;
  return parseNumber(s, len, out);
}

bool leadingNumber(std::string_view line, double& out) {
  std::string_view s = line;
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  size_t len = numberLength(s);
  if (len == 0) return false;
  return parseNumber(s, len, out);
}

std::vector<std::string> splitValues(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) close = line.size();
      value = std::string(line.substr(i + 1, close - i - 1));
      i = close < line.size() ? close + 1 : close;
      // Text between the closing quote and the next comma is dropped.
      size_t comma = line.find(',', i);
      i = comma == std::string_view::npos ? line.size() : comma;
    } else {
      size_t comma = line.find(',', i);
      if (comma == std::string_view::npos) comma = line.size();
      value = std::string(trimView(line.substr(i, comma - i)));
      i = comma;
    }
    out.push_back(std::move(value));
    if (i >= line.size()) break;
    ++i;  // past the comma
  }
  // A blank line yields no values, while "a," yields "a" and an empty second value.
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

std::optional<std::string> ValueCursor::next() {
  if (lines == nullptr) return std::nullopt;
  while (line < lines->size()) {
    std::string_view s = (*lines)[line];
    size_t i = pos;
    while (i < s.size() && isBlank(s[i])) ++i;
    // midLine tells a blank line, which is passed over, from the end of a line after a comma,
    // which is an empty value: "5," gives "5" and then "".
    if (i >= s.size() && !midLine) {
      ++line, pos = 0;
      continue;
    }
    std::string value;
    if (i < s.size() && s[i] == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string_view::npos) close = s.size();
      value = std::string(s.substr(i + 1, close - i - 1));
      i = close < s.size() ? close + 1 : close;
      size_t comma = s.find(',', i);
      i = comma == std::string_view::npos ? s.size() : comma;
    } else {
      size_t comma = s.find(',', i);
      if (comma == std::string_view::npos) comma = s.size();
      value = std::string(trimView(s.substr(i, comma - i)));
      i = comma;
    }
    if (i < s.size()) {
      pos = i + 1;
      midLine = true;
    } else {
      ++line, pos = 0;
      midLine = false;
    }
    return value;
  }
  return std::nullopt;
}

void ValueCursor::skipRestOfLine() {
  if (lines == nullptr) return;
  // After the last value of a line, next() has already moved on with pos 0 and midLine false, so
  // nothing is dropped and the following line survives.
  if (midLine || pos > 0) {
    ++line;
    pos = 0;
    midLine = false;
  }
}

}  // namespace kivo
