#include "reception/modern_formats.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/kivo.h"
#include "base/text.h"

namespace kivo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isSymbolCode(char c) { return c >= '!' && c <= '~'; }
bool isBase91(char c) { return c >= '!' && c <= '{'; }

char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Received text goes into fixed-width records, list screens and files:
// control bytes become blanks.
void appendPrintable(std::string& out, std::string_view s) {
  const size_t from = out.size();
  out += s;
  for (size_t i = from; i < out.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(out[i]);
    if (u < 0x20 || u == 0x7f) out[i] = ' ';
  }
}

std::string printable(std::string_view s) {
  std::string out;
  appendPrintable(out, s);
  return out;
}

std::string digits(long n, int width) {
  if (n >= 0 && n < 1000 && width <= 3) {
    // The common case, without building and re-building the text.
    char b[3] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
    const int used = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    const int shown = std::max(width, used);
    return std::string(b + 3 - shown, static_cast<size_t>(shown));
  }
  std::string t = intText(n);
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), '0');
  return t;
}

// A DDMM.hh / DDDMM.hh field: the degree digits must be there; the minute
// digits may be blanks (position ambiguity) from the right, never with a
// digit after a blank. Degrees at most `maxDegrees`, minutes below 60.
bool validCoordinate(std::string_view f, int degreeDigits, int maxDegrees, char plus, char minus) {
  const size_t n = static_cast<size_t>(degreeDigits) + 6;
  if (f.size() != n) return false;
  if (f[n - 1] != plus && f[n - 1] != minus) return false;
  if (f[static_cast<size_t>(degreeDigits) + 2] != '.') return false;
  for (int i = 0; i < degreeDigits; ++i)
    if (!isDigit(f[static_cast<size_t>(i)])) return false;
  bool blank = false;
  for (size_t i = static_cast<size_t>(degreeDigits); i < n - 1; ++i) {
    if (f[i] == '.') continue;
    if (f[i] == ' ') blank = true;
    else if (!isDigit(f[i]) || blank) return false;
  }
  int degrees = static_cast<int>(val(f.substr(0, static_cast<size_t>(degreeDigits))));
  char m1 = f[static_cast<size_t>(degreeDigits)];
  if (m1 != ' ' && m1 > '5') return false;  // minutes 60 or more
  if (degrees > maxDegrees) return false;
  if (degrees == maxDegrees && val(f.substr(static_cast<size_t>(degreeDigits), 5)) > 0) return false;
  return true;
}

// Degrees (north or east positive) as the station's position text,
// rounded to hundredths of a minute.
std::string coordinateText(double v, int degreeDigits, char plus, char minus) {
  char letter = v >= 0 ? plus : minus;
  long hundredths = std::lround(std::fabs(v) * 6000);
  std::string out = digits(hundredths / 6000, degreeDigits);
  const long m = hundredths % 6000;  // minutes in hundredths: MM.hh
  out += {char('0' + m / 1000), char('0' + m / 100 % 10), '.', char('0' + m / 10 % 10), char('0' + m % 10), letter};
  return out;
}

std::string courseSpeed(int course, int speed) {
  course = std::clamp(course, 0, 999);
  speed = std::clamp(speed, 0, 999);
  const char text[7] = {char('0' + course / 100), char('0' + course / 10 % 10), char('0' + course % 10), '/',
                        char('0' + speed / 100),  char('0' + speed / 10 % 10),  char('0' + speed % 10)};
  return std::string(text, 7);
}

bool isCourseSpeed(std::string_view s) {
  if (s.size() < 7 || s[3] != '/') return false;
  for (size_t i : {0u, 1u, 2u, 4u, 5u, 6u})
    if (!isDigit(s[i])) return false;
  return true;
}

struct Position {
  std::string text;  // DDMM.mmN + table + DDDMM.mmW + symbol (19 characters)
  std::string ext;   // "CCC/SSS" worked out of a compressed position, or empty
  size_t end = 0;    // payload index after the position
};

// 19 characters: DDMM.hhN, table, DDDMM.hhW, symbol.
std::optional<Position> uncompressedAt(std::string_view p, size_t i) {
  if (p.size() < i + 19) return std::nullopt;
  std::string_view lat = p.substr(i, 8), lon = p.substr(i + 9, 9);
  char table = p[i + 8], symbol = p[i + 18];
  if (!validCoordinate(lat, 2, 90, 'N', 'S') || !validCoordinate(lon, 3, 180, 'E', 'W')) return std::nullopt;
  if (!isSymbolTable(table) || !isSymbolCode(symbol)) return std::nullopt;
  return Position{std::string(p.substr(i, 19)), "", i + 19};
}

// 13 characters: table (overlay digits as "a"-"j"), YYYY, XXXX, symbol, c, s, T.
std::optional<Position> compressedAt(std::string_view p, size_t i) {
  if (p.size() < i + 13) return std::nullopt;
  char table = p[i];
  if (table >= 'a' && table <= 'j') table = static_cast<char>('0' + (table - 'a'));
  else if (!(table == '/' || table == '\\' || isUpper(table))) return std::nullopt;
  double y = 0, x = 0;
  for (size_t k = 0; k < 4; ++k) {
    char cy = p[i + 1 + k], cx = p[i + 5 + k];
    if (!isBase91(cy) || !isBase91(cx)) return std::nullopt;
    y = y * 91 + (cy - 33);
    x = x * 91 + (cx - 33);
  }
  double lat = 90 - y / 380926, lonEast = -180 + x / 190463;
  if (std::fabs(lat) > 90 || std::fabs(lonEast) > 180) return std::nullopt;
  char symbol = p[i + 9], c = p[i + 10], s = p[i + 11], t = p[i + 12];
  if (!isSymbolCode(symbol)) return std::nullopt;
  Position pos;
  pos.text = coordinateText(lat, 2, 'N', 'S');
  pos.text += table;
  pos.text += coordinateText(lonEast, 3, 'E', 'W');
  pos.text += symbol;
  pos.end = i + 13;
  if (c != ' ') {
    if (!isBase91(c) || !isBase91(s) || !isBase91(t)) return std::nullopt;
    // Altitude (compression type bits 10) and range ("{") have no place
    // in the record; course and speed go to columns 45-51.
    bool altitude = ((t - 33) & 0x18) == 0x10;
    if (!altitude && c != '{' && c <= 'z') {
      int course = (c - 33) * 4;
      double speed = std::pow(1.08, s - 33) - 1;
      pos.ext = courseSpeed(course, static_cast<int>(std::lround(speed)));
    }
  }
  return pos;
}

// Uncompressed when the latitude starts with a digit, otherwise compressed.
std::optional<Position> positionAt(std::string_view p, size_t i) {
  if (isDigit(at(p, i))) return uncompressedAt(p, i);
  return compressedAt(p, i);
}

// Minutes from the start of day 0 (DD*1440 + HH*60 + MM) back to DDHHMM, the
// day kept in 1-31: a day before the 1st is the 31st (the station's ages
// take every month as 31 days).
std::string dayMinutesText(long total) {
  long day = static_cast<long>(std::floor(total / 1440.0));
  long rest = total - day * 1440;
  if (day < 1) day += 31;
  if (day > 31) day -= 31;
  std::string out = digits(day, 2);
  out += {char('0' + rest / 600), char('0' + rest / 60 % 10), char('0' + rest % 60 / 10), char('0' + rest % 10)};
  return out;
}

// A 7-character time stamp as the station's local DDHHMM, or empty.
std::string localTime(std::string_view stamp, const ModernClock& clock) {
  if (stamp.size() != 7) return "";
  for (size_t k = 0; k < 6; ++k)
    if (!isDigit(stamp[k])) return "";
  int a = static_cast<int>(val(stamp.substr(0, 2))), b = static_cast<int>(val(stamp.substr(2, 2))),
      c = static_cast<int>(val(stamp.substr(4, 2)));
  long offset = std::lround(clock.utcOffset * 60);
  switch (stamp[6]) {
    case '/':  // local DDHHMM
      if (a < 1 || a > 31 || b > 23 || c > 59) return "";
      return std::string(stamp.substr(0, 6));
    case 'z':  // zulu DDHHMM
      if (a < 1 || a > 31 || b > 23 || c > 59) return "";
      return dayMinutesText(a * 1440L + b * 60 + c + offset);
    case 'h': {  // zulu HHMMSS of today or yesterday
      if (a > 23 || b > 59 || c > 59) return "";
      std::string_view d = clock.dtg;
      long nowUtc =
          static_cast<long>(val(midView(d, 1, 2)) * 1440 + val(midView(d, 3, 2)) * 60 + val(midView(d, 5, 2))) - offset;
      long day = static_cast<long>(std::floor(nowUtc / 1440.0));
      long report = day * 1440 + a * 60 + b;
      // A report is seldom from the future: more than an hour ahead of
      // now, it is yesterday's.
      if (report - nowUtc > 60) report -= 1440;
      else if (nowUtc - report > 1440 - 60) report += 1440;
      return dayMinutesText(report + offset);
    }
    default:
      return "";
  }
}

// What follows a position in a rewritten time-stamped, object or item
// payload: the station reads "CCC/SSS" plus one separator before the
// comment, so a comment glued to the speed gets a blank in between.
std::string tail(const Position& pos, std::string_view rest) {
  if (!pos.ext.empty()) return pos.ext + " " + printable(rest);
  std::string r = printable(rest);
  if (isCourseSpeed(r) && r.size() > 7 && r[7] != ' ' && r[7] != '/') r.insert(7, " ");
  return r;
}

// "!" + position + the rest, as the station's "!" decoder reads it (its
// comment starts right after the symbol).
std::string bangForm(const Position& pos, std::string_view rest) {
  std::string out;
  out.reserve(2 + pos.text.size() + pos.ext.size() + rest.size());
  out += '!';
  out += pos.text;
  if (!pos.ext.empty()) {
    out += pos.ext;
    out += ' ';
  }
  appendPrintable(out, rest);
  return out;
}

int micEDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'J') return c - 'A';
  if (c >= 'P' && c <= 'Y') return c - 'P';
  if (c == 'K' || c == 'L' || c == 'Z') return -1;  // ambiguity: a blank
  return -2;
}

bool pToZ(char c) { return c >= 'P' && c <= 'Z'; }

std::string translateMicE(std::string_view p, std::string_view destination) {
  if (p.size() < 9 || destination.size() < 6) return "";
  // D1D2 degrees, D3D4.D5D6 minutes.
  std::string lat;
  for (size_t k = 0; k < 6; ++k) {
    int d = micEDigit(destination[k]);
    if (d == -2) return "";
    if (k == 4) lat += '.';
    lat += d < 0 ? ' ' : static_cast<char>('0' + d);
  }
  lat += pToZ(destination[3]) ? 'N' : 'S';
  if (!validCoordinate(lat, 2, 90, 'N', 'S')) return "";
  for (size_t k = 1; k <= 6; ++k) {
    unsigned char u = static_cast<unsigned char>(p[k]);
    if (u < 28 || u > 127) return "";
  }
  int d = p[1] - 28, m = p[2] - 28, h = p[3] - 28;
  if (pToZ(destination[4])) d += 100;
  if (d >= 180 && d <= 189) d -= 80;
  else if (d >= 190 && d <= 199) d -= 190;
  if (m >= 60) m -= 60;
  if (d > 179 || m > 59 || h > 99) return "";
  int sp = p[4] - 28, dc = p[5] - 28, se = p[6] - 28;
  int speed = sp * 10 + dc / 10;
  if (speed >= 800) speed -= 800;
  int course = (dc % 10) * 100 + se;
  if (course >= 400) course -= 400;
  if (course > 360) course = 0;  // no usable course
  char symbol = p[7], table = p[8];
  if (!isSymbolCode(symbol) || !isSymbolTable(table)) return "";
  // All three are in range here: the digits are written straight in.
  Position pos;
  pos.end = 9;
  std::string& t = pos.text;
  t.reserve(19);
  t += lat;
  t += table;
  t += {char('0' + d / 100),
        char('0' + d / 10 % 10),
        char('0' + d % 10),
        char('0' + m / 10),
        char('0' + m % 10),
        '.',
        char('0' + h / 10),
        char('0' + h % 10),
        pToZ(destination[5]) ? 'W' : 'E',
        symbol};
  if (course != 0 || speed != 0) pos.ext = courseSpeed(course, speed);
  std::string_view status = p.substr(9);
  // An altitude ("xxx}", metres + 10000 in base 91) may open the status text.
  if (status.size() >= 4 && status[3] == '}' && isBase91(status[0]) && isBase91(status[1]) && isBase91(status[2]))
    status.remove_prefix(4);
  return bangForm(pos, status);
}

// ")" + name (3-9 characters) + "!" or "_" + position.
std::string translateItem(std::string_view p) {
  size_t mark = std::string_view::npos;
  for (size_t k = 1; k < p.size() && k <= 10; ++k)
    if (p[k] == '!' || p[k] == '_') {
      mark = k;
      break;
    }
  if (mark == std::string_view::npos || mark < 4) return "";
  std::optional<Position> pos = positionAt(p, mark + 1);
  if (!pos) return "";
  std::string name = printable(p.substr(1, mark - 1));
  return padTo(name, 9) + (p[mark] == '!' ? "*" : "-") + "******/" + pos->text + tail(*pos, p.substr(pos->end));
}

}  // namespace

bool isSymbolTable(char c) { return c == '/' || c == '\\' || isUpper(c) || isDigit(c); }

bool isMicEType(char c) { return c == '`' || c == '\'' || c == '\x1c' || c == '\x1d'; }

std::string translateModernPayload(std::string_view p, std::string_view destination, const ModernClock& clock) {
  if (p.empty()) return "";
  const char type = p[0];
  if (isMicEType(type)) return translateMicE(p, destination);
  if (type == '!' || type == '=') {
    std::optional<Position> pos = positionAt(p, 1);
    return pos ? bangForm(*pos, p.substr(pos->end)) : "";
  }
  if (type == '/' || type == '@') {
    std::string time = localTime(p.substr(1, std::min<size_t>(7, p.size() - 1)), clock);
    if (time.empty()) return "";
    std::optional<Position> pos = positionAt(p, 8);
    if (!pos) return "";
    // A local time stamp is the station's own layout: the rest stays as sent.
    std::string rest = p[7] == '/' && pos->ext.empty() ? printable(p.substr(pos->end)) : tail(*pos, p.substr(pos->end));
    return std::string(1, type) + time + "/" + pos->text + rest;
  }
  if (type == ';') {
    if (p.size() < 18 || (p[10] != '*' && p[10] != '_')) return "";
    std::string time = localTime(p.substr(11, 7), clock);
    if (time.empty()) return "";
    std::optional<Position> pos = positionAt(p, 18);
    if (!pos) return "";
    return printable(p.substr(1, 9)) + (p[10] == '*' ? "*" : "-") + time + "/" + pos->text +
           tail(*pos, p.substr(pos->end));
  }
  if (type == ')') return translateItem(p);
  // A "!" position after up to 40 characters of text (not in a message,
  // an NMEA sentence or a third-party frame).
  if (type == ':' || type == '$' || type == '}' || type == '?') return "";
  size_t bang = p.find('!');
  if (bang == std::string_view::npos || bang > 40) return "";
  std::optional<Position> pos = positionAt(p, bang + 1);
  if (!pos) return "";
  return printable(p.substr(0, bang)) + bangForm(*pos, p.substr(pos->end));
}

namespace {

std::string_view destinationOf(const ReceivedLine& rl) {
  std::string_view d = midView(rl.text, rl.headerEnd + 2, rl.colonPosition - rl.headerEnd - 2);
  return d.substr(0, d.find_first_of(",:>-*"));
}

}  // namespace

bool modernPayloadAccepted(const Kivo& kivo, ReceivedLine& rl) {
  std::string_view payload = midView(rl.text, rl.colonPosition + 1);
  if (!payload.empty() && isMicEType(payload[0])) return true;
  rl.modernTranslation = translateModernPayload(payload, destinationOf(rl), {kivo.core.dtg, kivo.settings.utcOffset});
  rl.modernTranslated = true;
  return !rl.modernTranslation.empty();
}

bool rewriteModernLine(const Kivo& kivo, ReceivedLine& rl) {
  std::string& line = rl.text;
  std::string t;
  if (rl.modernTranslated) {
    t = std::move(rl.modernTranslation);
    rl.modernTranslated = false;
  } else {
    t = translateModernPayload(midView(line, rl.colonPosition + 1), destinationOf(rl),
                               {kivo.core.dtg, kivo.settings.utcOffset});
  }
  if (t.empty()) return false;
  line.resize(leftView(line, rl.colonPosition).size());
  line += t;
  return true;
}

}  // namespace kivo
