#include "tnc/modern_send.h"

#include <cmath>

#include "base/kivo.h"
#include "base/text.h"
#include "platform/clock.h"
#include "tnc/tnc_link.h"

namespace kivo {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The symbol table character: primary, alternate, or an overlay.
bool symbolTable(char c) { return c == '/' || c == '\\' || isDigit(c) || (c >= 'A' && c <= 'Z'); }
bool printable(char c) { return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7e; }

char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

std::string digits(long n, int width) {
  std::string t = std::to_string(n);
  while (static_cast<int>(t.size()) < width) t = "0" + t;
  return t;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// DDMM.hhN + table + DDDMM.hhW, as the station writes it (blanks for
// position ambiguity allowed in the minutes).
bool validPosition(std::string_view p) {
  if (p.size() != 18) return false;
  auto coordinate = [](std::string_view f, size_t degreeDigits, char plus, char minus) {
    if (f.back() != plus && f.back() != minus) return false;
    if (f[degreeDigits + 2] != '.') return false;
    for (size_t i = 0; i + 1 < f.size(); ++i) {
      if (i == degreeDigits + 2) continue;
      if (!isDigit(f[i]) && !(i >= degreeDigits && f[i] == ' ')) return false;
    }
    return true;
  };
  return symbolTable(p[8]) && coordinate(p.substr(0, 8), 2, 'N', 'S') && coordinate(p.substr(9, 9), 3, 'E', 'W');
}

// Minutes of day 1 00:00 on: DD*1440 + HH*60 + MM.
long stampMinutes(std::string_view ddhhmm) {
  return static_cast<long>(val(ddhhmm.substr(0, 2))) * 1440 + static_cast<long>(val(ddhhmm.substr(2, 2))) * 60 +
         static_cast<long>(val(ddhhmm.substr(4, 2)));
}

// A local DDHHMM as the UTC DDHHMM, the day carried over a month end.
std::string utcStamp(std::string_view local, const SendClock& clock, bool alreadyUtc) {
  long total = stampMinutes(local);
  if (!alreadyUtc) total -= std::lround(clock.utcOffset * 60);
  long day = static_cast<long>(std::floor(total / 1440.0));
  long rest = total - day * 1440;
  if (day < 1) day = clock.previousMonthDays;
  else if (day > clock.monthDays) day = 1;
  return digits(day, 2) + digits(rest / 60, 2) + digits(rest % 60, 2);
}

bool validStamp(std::string_view s) {
  if (s.size() != 6 || !allDigits(s)) return false;
  long d = static_cast<long>(val(s.substr(0, 2))), h = static_cast<long>(val(s.substr(2, 2))),
       m = static_cast<long>(val(s.substr(4, 2)));
  return d >= 1 && d <= 31 && h <= 23 && m <= 59;
}

// A course or speed field of the station's records: digits, a point and
// blanks ("077", "77.", "5.2", "  5"). Rounded to a whole number; -1 when
// there is no number in it.
long wholeNumber(std::string_view f) {
  bool digit = false;
  for (char c : f) {
    if (isDigit(c)) digit = true;
    else if (c != '.' && c != ' ') return -1;
  }
  if (!digit) return -1;
  std::string t(f);
  return std::lround(std::atof(t.c_str()));
}

bool looksLikeCourseSpeed(std::string_view s) {
  if (s.size() < 7 || s[3] != '/') return false;
  for (size_t i : {0u, 1u, 2u, 4u, 5u, 6u})
    if (!isDigit(s[i]) && s[i] != '.' && s[i] != ' ') return false;
  return true;
}

// "CCC/SSS" three digits each, or empty when either is unknown.
std::string courseSpeed(std::string_view s) {
  long course = wholeNumber(s.substr(0, 3)), speed = wholeNumber(s.substr(4, 3));
  if (course < 0 || course > 360 || speed < 0 || speed > 999) return "";
  return digits(course, 3) + "/" + digits(speed, 3);
}

// Comment text: the characters the formats reserve become blanks.
std::string cleanText(std::string_view s, std::string_view reserved) {
  std::string out(s);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || reserved.find(c) != std::string_view::npos) c = ' ';
  }
  return out;
}

// The position, symbol, course/speed and comment from `text[i]` on, where
// text[i] begins the 18-character position text and text[i + 18] is the
// symbol. Empty when the position is not valid.
std::string positionBody(std::string_view text, size_t i) {
  if (text.size() < i + 19) return "";
  std::string_view pos = text.substr(i, 18);
  if (!validPosition(pos)) return "";
  char symbol = text[i + 18];
  if (!printable(symbol)) return "";
  std::string_view rest = text.substr(i + 19);
  std::string out = std::string(pos) + symbol;
  if (looksLikeCourseSpeed(rest)) {
    out += courseSpeed(rest);
    rest.remove_prefix(7);
    // The records keep a "/" between the course/speed and the comment; in
    // the frame the comment follows at once. A bearing/range "/BRG/NRQ"
    // after it is data and keeps its "/".
    if (!rest.empty() && rest[0] == '/' && !looksLikeCourseSpeed(rest.substr(1))) rest.remove_prefix(1);
  }
  return out + cleanText(rest, "|~");
}

std::string positionFrameText(std::string_view text, const SendClock& clock, bool withTime) {
  // type, DDHHMM or "******", zone character, then the position.
  std::string body = positionBody(text, 8);
  if (body.empty()) return "";
  std::string_view stamp = text.substr(1, 6);
  if (withTime && validStamp(stamp)) return "@" + utcStamp(stamp, clock, at(text, 0) == 'z') + "z" + body;
  return "=" + body;
}

// A grid-square report's head: "[" or "@", a six-character locator, "]".
bool gridHead(std::string_view text) {
  if (text.size() < 8 || (text[0] != '[' && text[0] != '@') || text[7] != ']') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!isAlnum(text[i])) return false;
  return isDigit(text[3]) && isDigit(text[4]) && !isDigit(text[1]) && !isDigit(text[2]);
}

// The beacon record from column 18: a type character, a DDHHMM stamp and a
// separator in front of the text, or the text alone. With grid reporting
// on, the locator head stands there instead: the position frame carries
// the locator, the status text does not.
std::string beaconText(std::string_view text) {
  if (gridHead(text)) text.remove_prefix(8);
  char type = at(text, 0);
  bool stamped = (type == 'z' || type == '@' || type == '/' || type == '!') && text.size() >= 8;
  if (stamped) {
    std::string_view stamp = text.substr(1, 6);
    bool stampOk = allDigits(stamp) || stamp == "******";
    char sep = text[7];
    if (stampOk && (sep == '/' || sep == ':' || sep == 'z')) text.remove_prefix(8);
  }
  return cleanText(left(std::string(text), 62), "|~");
}

// Grid-square reporting goes out as a status report with the locator and
// the symbol: ">FM18SX/-text". The own record holds "[" or "@", the
// locator and "]" in front of its position, symbol and beacon text.
std::string gridStatusFrame(std::string_view text) {
  if (text.size() < 27 || (text[0] != '[' && text[0] != '@') || text[7] != ']') return "";
  std::string_view loc = text.substr(1, 6);
  auto letter = [](char c, char last) {
    char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return u >= 'A' && u <= last;
  };
  if (!letter(loc[0], 'R') || !letter(loc[1], 'R') || !isDigit(loc[2]) || !isDigit(loc[3]) || !letter(loc[4], 'X') ||
      !letter(loc[5], 'X'))
    return "";
  char table = text[16], symbol = text[26];
  if (!symbolTable(table) || !printable(symbol)) return "";
  // The status form wants the locator in capitals throughout.
  std::string locator(loc);
  for (char& c : locator)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::string comment = rtrim(cleanText(left(std::string(text.substr(27)), 53), "|~"));
  return ">" + locator + table + symbol + (comment.empty() ? "" : " " + comment);
}

std::string messageFrame(std::string_view text) {
  if (text.size() < 10 || text[9] != ':') return "";
  std::string addressee = rtrim(std::string(text.substr(0, 9)));
  if (addressee.empty() || addressee.find(' ') != std::string::npos) return "";
  for (char c : addressee)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e || c == ':') return "";
  std::string_view body = text.substr(10);
  // The number after the last "{", when it is one (1-5 letters or digits).
  std::string id;
  size_t brace = body.rfind('{');
  if (brace != std::string_view::npos) {
    std::string_view tail = body.substr(brace + 1);
    bool ok = !tail.empty() && tail.size() <= 5;
    for (char c : tail) ok = ok && isAlnum(c);
    if (ok) {
      id = std::string(tail);
      body = body.substr(0, brace);
    }
  }
  std::string out = ":" + padTo(addressee, 9) + ":" + cleanText(left(std::string(body), 67), "|~{");
  // Bulletins are not acknowledged: they go out without a number.
  bool bulletin = addressee.size() == 4 && addressee.rfind("BLN", 0) == 0;
  if (!id.empty() && !bulletin) out += "{" + id;
  return out;
}

}  // namespace

SendClock sendClockOf(Kivo& kivo) {
  SendClock c;
  c.dtg = kivo.core.dtg;
  c.utcOffset = kivo.settings.utcOffset;
  std::string date = kivo.dev.clock ? kivo.dev.clock->dateText() : std::string();  // mm-dd-yyyy
  int month = static_cast<int>(val(midView(date, 1, 2))), year = static_cast<int>(val(midView(date, 7, 4)));
  if (month >= 1 && month <= 12 && year > 0) {
    auto days = [](int y, int m) {
      int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
      return static_cast<int>(daysFromCivil(ny, nm, 1) - daysFromCivil(y, m, 1));
    };
    c.monthDays = days(year, month);
    c.previousMonthDays = month == 1 ? days(year - 1, 12) : days(year, month - 1);
  }
  return c;
}

std::string destinationCall(const Kivo& kivo) { return kivo.settings.modernFormats ? "APZKVO" : "APRS"; }

std::string standardFrame(FrameKind kind, std::string_view text, const SendClock& clock) {
  switch (kind) {
    case FrameKind::Position:
      return positionFrameText(text, clock, true);
    case FrameKind::TncBeacon:
      return positionFrameText(text, clock, false);
    case FrameKind::Beacon: {
      std::string t = beaconText(text);
      return rtrim(t).empty() ? "" : ">" + t;
    }
    case FrameKind::Ping:
      return ">" + beaconText(text);
    case FrameKind::Object: {
      // name(9), mark, DDHHMM or "******", "/", position: the object goes
      // out stamped with the time it is sent.
      if (text.size() < 10 || (text[9] != '*' && text[9] != '_')) return "";
      std::string body = positionBody(text, 17);
      if (body.empty() || at(text, 16) != '/') return "";
      std::string name = cleanText(text.substr(0, 9), "");
      if (rtrim(name).empty()) return "";
      return ";" + name + text[9] + utcStamp(clock.dtg, clock, false) + "z" + body;
    }
    case FrameKind::Message:
      return messageFrame(text);
    case FrameKind::GridPosition:
      return gridStatusFrame(text);
  }
  return "";
}

void sendFrame(Kivo& kivo, FrameKind kind, const std::string& text) {
  if (!kivo.settings.modernFormats) {
    sendTnc(kivo, text);
    return;
  }
  std::string frame = standardFrame(kind, text, sendClockOf(kivo));
  if (!frame.empty()) sendTnc(kivo, frame);
}

bool tncIsAprsIs(Kivo& kivo) {
  SerialPort* port = kivo.dev.channel[1];
  return port && port->describe().rfind("aprsis:", 0) == 0;
}

}  // namespace kivo
