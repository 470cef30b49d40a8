#pragma once
// Helpers for the station's fixed-width text records. Columns are 1-based
// as on the screen. Every helper is total: columns or lengths out of range
// give empty text or change nothing, because every byte of a received
// packet is outside input.
#include <string>
#include <string_view>

namespace kivo {

// `len` characters from column `col` (fewer at the end, empty when col is
// past the end or below 1 or len is not positive).
std::string mid(std::string_view s, int col, int len);
// From column `col` to the end.
std::string mid(std::string_view s, int col);
// mid and right without a copy: views into s, valid as long as s is.
std::string_view midView(std::string_view s, int col, int len);
std::string_view midView(std::string_view s, int col);
std::string_view rightView(std::string_view s, int len);
// Overwrites s from column `col` with text, without changing the length of s
// (text that would run past the end is cut).
void setMid(std::string& s, int col, std::string_view text);
// Blank-pads or cuts to exactly `width` characters.
std::string padTo(std::string_view s, int width);
std::string left(std::string_view s, int len);
std::string right(std::string_view s, int len);
// 1-based position of `pattern` in s at or after column `from`, 0 when not
// found (an empty pattern is found at `from` when from is inside s).
int instr(int from, std::string_view s, std::string_view pattern);
inline int instr(std::string_view s, std::string_view pattern) { return instr(1, s, pattern); }
// The leading number of s: optional blanks, sign, digits, a point and
// digits, an exponent; stops at the first character that does not fit.
// Empty or no number gives 0.
double val(std::string_view s);
std::string rtrim(std::string_view s);
// rtrim without a copy: a view into s, valid as long as s is.
std::string_view rtrimView(std::string_view s);
std::string ltrim(std::string_view s);
std::string trim(std::string_view s);
std::string upper(std::string_view s);
std::string repeat(char c, int count);
// The station's general number text: shortest form of the single-precision
// value with at most 7 significant digits, no zero before the point, a
// blank before a non-negative value and one after (30 -> " 30 ",
// -1 -> "-1 ", 0.125 -> " .125 ").
std::string numberText(double x);
// The same without the blanks around it (" 30 " -> "30").
std::string numberDigits(double x);
// Integer as decimal text with no blanks.
std::string intText(long long n);
// Two-digit, zero-padded.
std::string twoDigits(int n);

}  // namespace kivo
