/*
 * Cuts, pads, searches and converts the text of fixed-width records. Columns count from 1; setMid
 * and instr turn them into 0-based offsets only after a range check. The copying forms wrap the
 * view forms, so rtrim and rtrimView cannot disagree. Numbers go two ways: val reads a leading
 * number out of free text, while numberDigits writes a short single-precision text and numberText
 * adds the blanks around it. Nothing is kept between calls.
 */
#include "base/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kivo {

std::string mid(std::string_view s, int col, int len) { return std::string(midView(s, col, len)); }

std::string mid(std::string_view s, int col) { return std::string(midView(s, col)); }

// Only the part that fits is written: "xyz" at column 5 of "ABCDEF" gives "ABCDxy".
void setMid(std::string& s, int col, std::string_view text) {
  if (col < 1 || static_cast<size_t>(col) > s.size()) return;
  size_t at = static_cast<size_t>(col - 1);
  size_t n = std::min(text.size(), s.size() - at);
  s.replace(at, n, text.substr(0, n));
}

std::string padTo(std::string_view s, int width) {
  // A negative width would turn into a huge size_t in the cast below.
  if (width <= 0) return {};
  // Blanks first, then the text over them: one allocation of the full width.
  std::string out(static_cast<size_t>(width), ' ');
  // copy stops at the shorter of the two lengths, so long text is cut and short text keeps the
  // blanks behind it.
  s.copy(out.data(), out.size());
  return out;
}

// Gives the same text as padTo, but in the caller's string, whose storage can be reused when it is
// large enough.
void assignPadded(std::string& out, std::string_view s, int width) {
  if (width <= 0) {
    out.clear();
    return;
  }
  out.assign(s.data(), std::min(s.size(), static_cast<size_t>(width)));
  out.resize(static_cast<size_t>(width), ' ');
}

std::string left(std::string_view s, int len) { return std::string(leftView(s, len)); }

std::string right(std::string_view s, int len) { return std::string(rightView(s, len)); }

int instr(int from, std::string_view s, std::string_view pattern) {
  if (from < 1) from = 1;
  // Checked before the search, so even an empty pattern is not found past the end.
  if (static_cast<size_t>(from) > s.size()) return 0;
  // One character is looked for with memchr rather than the general search.
  size_t at = pattern.size() == 1 ? s.find(pattern[0], static_cast<size_t>(from - 1))
                                  : s.find(pattern, static_cast<size_t>(from - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

double val(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  size_t fraction = 0;
  // Up to 15 digits fit a double exactly, so mantissa / 10^fraction is one
  // correctly rounded division: the same value strtod gives, without it.
  unsigned long long mantissa = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    // Can wrap around past 19 digits without effect, because with more than 15 the value is read
    // again from the text.
    mantissa = mantissa * 10 + static_cast<unsigned>(s[i] - '0');
    ++i, ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      mantissa = mantissa * 10 + static_cast<unsigned>(s[i] - '0');
      ++i, ++digits, ++fraction;
    }
  }
  // A lone sign or point is no number.
  if (digits == 0) return 0;
  bool exponent = i < s.size() && (s[i] == 'e' || s[i] == 'E');
  if (digits <= 15 && !exponent) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // fraction never exceeds digits, so the index stays within the table. For "-12.50N" the
    // mantissa is 1250 and fraction is 2, giving 12.5 and then -12.5.
    double v = static_cast<double>(mantissa) / kPowers[fraction];
    return s[start] == '-' ? -v : v;
  }
  // An exponent counts only when digits follow it.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  // strtod needs a terminated string, and the copy holds just the part accepted above, so it
  // cannot read on into forms such as hexadecimal.
  std::string number(s.substr(start, i - start));
  double v = std::strtod(number.c_str(), nullptr);
  // An exponent that is too large, as in "1E999", comes back infinite and counts as 0.
  if (!std::isfinite(v)) return 0;
  return v;
}

std::string_view rtrimView(std::string_view s) {
  // Records are blank-padded to 80 or 120 columns: skip the padding eight
  // blanks at a time.
  size_t n = s.size();
  while (n >= 8 && std::memcmp(s.data() + n - 8, "        ", 8) == 0) n -= 8;
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string rtrim(std::string_view s) { return std::string(rtrimView(s)); }

std::string ltrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string trim(std::string_view s) {
  // The end never moves below i, so all-blank text gives an empty string.
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  return std::string(s.substr(i, n - i));
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string repeat(char c, int count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : std::string(); }

std::string numberDigits(double x) {
  float f = static_cast<float>(x);
  if (!std::isfinite(f)) return "0";
  char buf[64];
  // Shortest of up to 7 significant digits that reads back as the same
  // single-precision value.
  for (int digits = 1; digits <= 7; ++digits) {
    // Seven digits do not identify every float. When no try reads back equal the last one stands,
    // so 16777216 ends as 1.677722E+07.
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (static_cast<float>(std::strtod(buf, nullptr)) == f) break;
  }
  std::string t = buf;
  // Large or small values: write plainly while it fits the old form,
  // "E" exponent beyond that.
  size_t e = t.find('e');
  // %g turns to an exponent once the power of ten reaches the digit count, so even 30 arrives as
  // 3e+01 and is written out again below.
  if (e != std::string::npos) {
    int exp = std::atoi(t.c_str() + e + 1);
    std::string mant = t.substr(0, e);
    bool neg = !mant.empty() && mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digitsOnly;
    for (char c : mant)
      if (c != '.') digitsOnly += c;
    // There are at most exp digits here, so zeros are only appended and the point can be dropped:
    // 1.2e+03 becomes 12, then 1200.
    if (exp >= 0 && exp < 7) {
      // e.g. 1e+06 -> 1000000
      std::string out = digitsOnly;
      while (static_cast<int>(out.size()) < exp + 1) out += '0';
      t = (neg ? "-" : "") + out;
    } else if (exp < 0 && exp >= -7 && static_cast<int>(digitsOnly.size()) - exp - 1 <= 7 + 1) {
      // The test above counts the characters after the point, 8 at most: 1e-05 needs 5 and becomes
      // .00001, while 1.234567e-05 would need 11 and keeps its exponent.
      t = (neg ? "-" : "") + std::string(".") + std::string(static_cast<size_t>(-exp - 1), '0') + digitsOnly;
    } else {
      char eb[16];
      std::snprintf(eb, sizeof eb, "E%+03d", exp);
      t = (neg ? "-" : "") + mant + eb;
    }
  }
  // No zero before the point.
  if (t.rfind("0.", 0) == 0) t.erase(0, 1);
  else if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
  return t;
}

std::string numberText(double x) {
  std::string t = numberDigits(x);
  if (t[0] != '-') t.insert(t.begin(), ' ');
  t += ' ';
  return t;
}

std::string intText(long long n) { return std::to_string(n); }

std::string twoDigits(int n) {
  char buf[16];
  // The width is a minimum: 7 gives "07", but 123 stays "123".
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace kivo
