#include "sensors/nmea.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "sensors/stored_position.h"
#include "sensors/gps.h"
#include "stations/lists.h"
#include "tnc/tnc_link.h"
#include "base/core_fields.h"

namespace kivo {

namespace {

char charAt(const std::string& s, int col) {
  std::string c = mid(s, col, 1);
  return c.empty() ? '\0' : c[0];
}

// A field cut by width: what stands at the cursor, blank-padded so that the
// record's columns stay where they belong even when the line ends early.
std::string field(const std::string& line, int col, int width) { return padTo(mid(line, col, width), width); }

double rowPixels(Kivo& kivo) { return kivo.dev.screen.cellHeight(); }

// A course or speed field rounded to whole degrees or knots in three digits
// ("077.3" -> "077", "5.6" -> "006"); what is no plain number is cut to
// three characters as it stands.
std::string wholeField(const std::string& line, int col) {
  std::string f = mid(line, col, 12);
  size_t end = f.find_first_of(",*");
  if (end != std::string::npos) f.resize(end);
  bool digit = false, point = false, plain = !f.empty();
  for (char ch : f) {
    if (ch >= '0' && ch <= '9') digit = true;
    else if (ch == '.' && !point) point = true;
    else plain = false;
  }
  if (!plain || !digit || f.size() > 7) return field(line, col, 3);
  long n = std::min(std::lround(std::atof(f.c_str())), 999L);
  std::string t = std::to_string(n);
  return std::string(3 - std::min<size_t>(3, t.size()), '0') + t;
}

// The shapes of the fields a position sentence is read by. An empty field
// passes: the handlers have their own rule for a missing one.
bool numberField(const std::string& f, size_t intDigits, bool signedOk) {
  size_t i = 0;
  if (signedOk && i < f.size() && f[i] == '-') ++i;
  size_t start = i;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  size_t whole = i - start;
  if (intDigits ? whole != intDigits : whole == 0) return false;
  if (i < f.size() && f[i] == '.') ++i;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  return i == f.size();
}

bool angleField(const std::string& f, size_t degreeDigits, int maxDegrees) {
  if (!numberField(f, degreeDigits + 2, false)) return false;
  return std::stoi(f.substr(0, degreeDigits)) <= maxDegrees && std::stoi(f.substr(degreeDigits, 2)) < 60;
}

// A sentence that starts at `offset`: its checksum, when it has one, must
// match, and its time, position, hemisphere, course, speed and altitude
// fields must be what they claim to be. Anything else is line noise or a
// forged sentence and must not become a position.
bool soundSentence(const std::string& line, int offset) {
  if (offset < 0 || static_cast<size_t>(offset) >= line.size() || line[static_cast<size_t>(offset)] != '$')
    return false;
  std::string body = line.substr(static_cast<size_t>(offset) + 1);
  size_t star = body.find('*');
  if (star != std::string::npos) {
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (body.size() < star + 3 || !hex(body[star + 1]) || !hex(body[star + 2])) return false;
    unsigned sum = 0;
    for (size_t i = 0; i < star; ++i) sum ^= static_cast<unsigned char>(body[i]);
    if (sum != std::stoul(body.substr(star + 1, 2), nullptr, 16)) return false;
    body.resize(star);
  }
  std::vector<std::string> f;
  for (size_t start = 0;;) {
    size_t comma = body.find(',', start);
    f.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  auto empty = [&](size_t i) { return at(i).empty(); };
  auto time = [&](size_t i) { return empty(i) || numberField(at(i), 6, false); };
  auto number = [&](size_t i, bool signedOk) { return empty(i) || numberField(at(i), 0, signedOk); };
  auto position = [&](size_t lat) {
    return (empty(lat) || angleField(at(lat), 2, 90)) && (empty(lat + 1) || at(lat + 1) == "N" || at(lat + 1) == "S") &&
           (empty(lat + 2) || angleField(at(lat + 2), 3, 180)) &&
           (empty(lat + 3) || at(lat + 3) == "E" || at(lat + 3) == "W");
  };
  std::string name = f[0].size() >= 5 ? f[0].substr(2, 3) : std::string();
  if (name == "GGA") return time(1) && position(2) && number(9, true);
  if (name == "GLL") return position(1) && time(5);
  if (name == "RMC") return time(1) && position(3) && number(7, false) && number(8, false);
  if (name == "VTG") return number(1, false) && number(5, false);
  return true;
}

bool digits(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The UTC day of month for a fix whose UTC time is hh:mm: the program
// clock's local date moved by the day the time zone puts between them.
std::string utcDay(Kivo& kivo, const std::string& hhmm) {
  std::string date = kivo.dev.clock->dateText();  // mm-dd-yyyy
  int month = static_cast<int>(val(midView(date, 1, 2)));
  int day = static_cast<int>(val(midView(date, 4, 2)));
  int year = static_cast<int>(val(midView(date, 7, 4)));
  double offset = kivo.settings.utcOffset;
  if (offset == 0 || !validDate(year, month, day)) return mid(date, 4, 2);
  double localHour = val(leftView(hhmm, 2)) + val(midView(hhmm, 3, 2)) / 60 + offset;
  int shift = 0;
  if (localHour < 0) shift = 1;          // local date is still the day before UTC's
  else if (localHour >= 24) shift = -1;  // local date is already the day after
  if (shift == 0) return mid(date, 4, 2);
  int y, m, d;
  civilFromDays(daysFromCivil(year, month, day) + shift, y, m, d);
  return twoDigits(d);
}

// GPS minutes and seconds on the local hour: the hour of the program clock
// (or the one either side, when the clock is near the turn of an hour) that
// puts the new time closest to the present one.
void lockClockToGps(Kivo& kivo, const std::string& timeField) {
  std::string mm = mid(timeField, 3, 2), ss = mid(timeField, 5, 2);
  if (!digits(mm) || !digits(ss) || mm.size() < 2 || ss.size() < 2) return;
  int minutes = static_cast<int>(val(mm)), seconds = static_cast<int>(val(ss));
  if (minutes > 59 || seconds > 59) return;
  Clock& clock = *kivo.dev.clock;
  double t = clock.now();
  int hour = static_cast<int>(val(leftView(clock.timeText(), 2)));
  double best = -1;
  for (int h : {hour, hour - 1, hour + 1}) {
    double candidate = h * 3600.0 + minutes * 60 + seconds;
    if (candidate < 0 || candidate >= 86400) continue;
    if (best < 0 || std::fabs(candidate - t) < std::fabs(best - t)) best = candidate;
  }
  if (best < 0 || !clock.setTimeOfDay(best)) return;
  kivo.sensors.timeSyncRequested = false;
  now(kivo);
  updateClock(kivo);
  Screen& s = kivo.dev.screen;
  s.locate(1, 17);
  s.print(" * PC now locked to GPS time *", false);
  kivo.dev.speaker->beep();
}

// The fix record of a GGA or GLL, held until a VTG adds course and speed.
void BuildPendingFix(Kivo& kivo, const std::string& timeText, const std::string& positionText,
                     const std::string& courseSpeed, const std::string& comment) {
  Sensors& g = kivo.sensors;
  const std::string& owner = g.nmeaOwner;
  int index = LookupPosition(kivo, owner);
  if (index < 0) index = AddPositionStation(kivo, owner, kivo.reception.receiveTag);
  char symbol = SymbolForStation(kivo, owner, index);
  g.pendingFix =
      padTo(owner + kivo.core.dtgPadded + timeText + positionText + symbol + courseSpeed + g.altitudeText + comment,
            positionRecordWidth);
  g.pendingFixTime = now(kivo);
  g.pendingFixIndex = index;
}

// The GGA fields from the time to the altitude.
bool ParseGgaFields(Kivo& kivo, const std::string& line, std::string& timeText, std::string& positionText,
                    std::string& comment) {
  Sensors& g = kivo.sensors;
  int& cursor = g.nmeaCursor;
  if (g.infoGgaEnabled) {
    Screen& s = kivo.dev.screen;
    s.locate(24, 1);
    s.print(left(" GGA DATA:  " + mid(line, cursor + 1) + repeat(' ', 70), 80), false);
    double h = rowPixels(kivo);
    s.box(0, static_cast<int>(23 * h), 639, static_cast<int>(24 * h - 1), colours::white);
  }
  bool error = false;
  ParseNmeaTime(kivo, line, cursor, timeText);
  ParseNmeaLatLon(kivo, line, cursor, positionText, error);
  if (error) return false;
  if (charAt(line, cursor + 2) == '0') return false;  // fix quality 0: no fix, the position is no position
  comment = charAt(line, cursor + 2) == '1' ? "/GGA FIX" : "/Last gps fix";
  cursor += 7;  // the E/W letter to the HDOP field, for the usual widths
  if (static_cast<int>(line.size()) > cursor) {
    bool altitudeError = false;
    FindNextComma(kivo, line, cursor, altitudeError);
    int a = cursor;
    FindNextComma(kivo, line, cursor, altitudeError);
    int length = cursor - 1 - a;
    if (length > 0 && !altitudeError) g.altitudeText = "'" + mid(line, a, length) + " Altitude";
  } else {
    comment = "/PACCOMM 3.1 GGA ";  // a TNC's GPS mode cuts GGA after the position
  }
  return true;
}

}  // namespace

std::string printableText(const std::string& text) {
  std::string out = text;
  for (char& ch : out) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u < 32 || u > 126) ch = ' ';
  }
  return out;
}

void FindNextComma(Kivo& kivo, const std::string& line, int& cursor, bool& error) {
  if (cursor > 0 && cursor < 100) {
    int c = instr(cursor, line, ",");
    if (c >= cursor) cursor = c + 1;
    else error = true;
    // The field just reached is empty; so is one the line ends before (a
    // sentence cut after its last comma has no hemisphere to copy).
    if (mid(line, cursor, 1) == "," || cursor > static_cast<int>(line.size())) error = true;
  } else {
    error = true;
    kivo.dev.screen.print(" Can't find comma ", true);
    cursor = 1;
  }
}

void ParseNmeaTime(Kivo& kivo, const std::string& line, int& cursor, std::string& timeText) {
  bool localError = false;
  int c = instr(cursor, line, ",");
  if (c >= cursor && cursor > 0) cursor = c + 1;
  else localError = true;
  std::string hhmm = field(line, cursor, 4);
  timeText = "z" + utcDay(kivo, hhmm) + hhmm;
  if (kivo.sensors.timeSyncRequested && !localError) lockClockToGps(kivo, mid(line, cursor, 6));
  if (localError) timeText = "*******";
}

void ParseNmeaLatLon(Kivo& kivo, const std::string& line, int& cursor, std::string& positionText, bool& error) {
  FindNextComma(kivo, line, cursor, error);
  positionText = "/" + field(line, cursor, 7);
  FindNextComma(kivo, line, cursor, error);
  positionText += field(line, cursor, 1) + "/";
  FindNextComma(kivo, line, cursor, error);
  positionText += field(line, cursor, 8);
  FindNextComma(kivo, line, cursor, error);
  positionText += field(line, cursor, 1);
  if (error) {
    Screen& s = kivo.dev.screen;
    s.locate(1, 17);
    s.print(" BAD NMEA L/L: ", false);
    s.print(left(positionText + "    ", 19), true);
    s.box(132, 0, 402, static_cast<int>(rowPixels(kivo)), colours::lightRed);
  }
}

char SymbolForStation(Kivo& kivo, const std::string& owner, int index) {
  int dash = instr(owner, "-");
  std::string ssid = dash > 0 ? padTo(mid(owner, dash + 1, 2), 2) : padTo(left(owner, 2), 2);
  static const struct {
    const char* ssid;
    char symbol;
  } table[] = {{"4 ", 'b'}, {"5 ", 'Y'}, {"6 ", 'X'}, {"7 ", '\''}, {"8 ", 's'}, {"9 ", '>'}, {"10", 'S'}, {"11", 'O'}};
  char symbol = '/';
  for (const auto& row : table)
    if (ssid == row.ssid) symbol = row.symbol;
  int li = kivo.sensors.nmeaOwnerLatest;
  if (li > 0 && li <= kivo.lists.latestLast()) {
    const std::string& text = kivo.lists.latest[static_cast<size_t>(li)];
    const std::string o = field(text, latestRecord::symbolOverride);
    if (o.size() == 3 && o[0] == '{' && o[2] == '}') symbol = o[1];
  }
  if (symbol != '\'' && symbol != 'B' && symbol != 'o') kivo.sensors.altitudeText.clear();
  if (index == 0) symbol = charAt(kivo.lists.pList[0], plist::symbol.first);
  if (static_cast<unsigned char>(symbol) < 32 || static_cast<unsigned char>(symbol) > 126) symbol = ' ';
  return symbol;
}

void HandleGga(Kivo& kivo, const std::string& line) {
  if (kivo.sensors.pendingFixTime != 0) CommitPendingFix(kivo);
  std::string timeText, positionText, comment;
  if (ParseGgaFields(kivo, line, timeText, positionText, comment))
    BuildPendingFix(kivo, timeText, positionText, "GGA/NUL", comment);
}

void HandleGll(Kivo& kivo, const std::string& line) {
  Sensors& g = kivo.sensors;
  if (g.pendingFixTime != 0) CommitPendingFix(kivo);
  std::string comment = "/Last NMEA fix";
  std::string timeText = kivo.core.entryStamp;
  bool error = false;
  std::string positionText;
  ParseNmeaLatLon(kivo, line, g.nmeaCursor, positionText, error);
  if (error) return;
  // Status V after the time: the receiver has no fix.
  int timeComma = instr(g.nmeaCursor, line, ",");
  int statusComma = timeComma > 0 ? instr(timeComma + 1, line, ",") : 0;
  if (statusComma > 0 && charAt(line, statusComma + 1) == 'V') return;
  if (mid(line, g.nmeaOffset + 2, 2) == "LC") {  // a LORAN-C receiver
    comment = "/Last LORAN fix";
    kivo.reception.receiveTag = "LOR:";  // owner-check: tags the line being classified; reception is above sensors
  }
  BuildPendingFix(kivo, timeText, positionText, "GLL/NUL", comment);
}

void HandleRmc(Kivo& kivo, const std::string& line) {
  Sensors& g = kivo.sensors;
  int& cursor = g.nmeaCursor;
  std::string timeText, positionText;
  ParseNmeaTime(kivo, line, cursor, timeText);
  bool error = false;
  FindNextComma(kivo, line, cursor, error);
  const bool noFix = charAt(line, cursor) == 'V';  // the receiver says its position is void
  ParseNmeaLatLon(kivo, line, cursor, positionText, error);
  bool fieldError = false;
  FindNextComma(kivo, line, cursor, fieldError);
  std::string speed = wholeField(line, cursor);
  FindNextComma(kivo, line, cursor, fieldError);
  std::string course = wholeField(line, cursor);
  std::string courseSpeed = fieldError ? "NUL/NUL" : course + "/" + speed;
  if (error || noFix) return;
  const std::string& owner = g.nmeaOwner;
  int index = LookupPosition(kivo, owner);
  if (index < 0) index = AddPositionStation(kivo, owner, kivo.reception.receiveTag);
  char symbol = SymbolForStation(kivo, owner, index);
  StorePositionRecord(kivo, index,
                      padTo(owner + kivo.core.dtgPadded + timeText + positionText + symbol + courseSpeed + "/RMC Fix",
                            positionRecordWidth));
}

void HandleVtg(Kivo& kivo, const std::string& rawLine, int cursor, const std::string& rawOwner) {
  Sensors& g = kivo.sensors;
  std::string line = printableText(rawLine);
  if (!soundSentence(line, cursor - 7)) return;
  std::string owner = padTo(rawOwner, 10);
  int index = LookupPosition(kivo, owner);
  if (index < 0 || g.pendingFixTime == 0) return;
  if (now(kivo) - g.pendingFixTime > 3 || g.pendingFixIndex != index) return;
  bool error = false;
  FindNextComma(kivo, line, cursor, error);
  std::string course = wholeField(line, cursor);
  for (int i = 0; i < 4; ++i) FindNextComma(kivo, line, cursor, error);
  std::string speed = wholeField(line, cursor);
  std::string courseSpeed = error ? "VTG/ERR" : course + "/" + speed;
  g.pendingFix = padTo(g.pendingFix, positionRecordWidth);
  setFieldOn(g.pendingFix, plist::course, courseSpeed);
  CommitPendingFix(kivo);
}

std::string ParseNmeaSentence(Kivo& kivo, const std::string& rawLine, int offset, const std::string& owner,
                              int ownerLatest) {
  Sensors& g = kivo.sensors;
  const CoreState& c = kivo.core;
  std::string line = printableText(rawLine);
  // The sensor port and the single-port TNC line each start a fresh read;
  // a packet leaves the flags of the read in progress alone.
  if (offset == 0) {
    g.fixTaken = false;
    g.positionSentenceSeen = false;
  }
  g.nmeaOffset = offset;
  g.nmeaOwner = padTo(owner, 10);
  g.nmeaOwnerLatest = ownerLatest;
  std::string name = mid(line, offset + 4, 3);
  g.nmeaCursor = offset + 7;
  if (name != "VTG" && !soundSentence(line, offset)) {
    // garbled or forged: nothing of it is used
  } else if (name == "GGA") {
    HandleGga(kivo, line);
    g.positionSentenceSeen = true;
    waitSeconds(kivo, 0.2);
  } else if (name == "GLL") {
    HandleGll(kivo, line);
    g.positionSentenceSeen = true;
    if (mid(line, offset + 2, 2) == "LC") name = "LOR";
    waitSeconds(kivo, 0.2);
  } else if (name == "RMC") {
    HandleRmc(kivo, line);
    g.positionSentenceSeen = true;
    g.fixTaken = true;
  } else if (name == "VTG") {
    HandleVtg(kivo, line, g.nmeaCursor, g.nmeaOwner);
    if (g.positionSentenceSeen) g.fixTaken = true;
  }
  if (g.positionSentenceSeen) {
    setNewUser(kivo.core, false);
    noteSensorPoll(kivo.core, now(kivo));
  }
  if (kivo.settings.spmMode) {
    double sinceDrop = std::fabs(now(kivo) - c.dtrDropTime);
    SerialPort* tnc = kivo.dev.channel[1];
    if (tnc && (g.fixTaken || sinceDrop > 2)) {
      // DTR and RTS high: the cable switch gives the line back to the TNC.
      tnc->writeModemControl(tnc->readModemControl() | 3);
      noteSensorPoll(kivo.core, now(kivo));
      flushTnc(kivo);
    }
  }
  return name;
}

}  // namespace kivo
