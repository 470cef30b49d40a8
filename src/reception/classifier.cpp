#include "reception/classifier.h"

#include <algorithm>
#include <cstdlib>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "datafiles/beacon_log.h"
#include "map/map_list.h"
#include "messaging/incoming.h"
#include "messaging/messages.h"
#include "messaging/standard_messages.h"
#include "morse/morse.h"
#include "reception/dx_spots.h"
#include "reception/modern_formats.h"
#include "reception/position_decoding.h"
#include "sensors/nmea.h"
#include "sensors/stored_position.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"
#include "tnc/terminal.h"
#include "tnc/tnc_link.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

// Columns count from 1 as in instr() and midView(); a column outside the text gives '\0', so
// callers can probe short lines without checking the length.
char charAt(const std::string& s, int col) {
  return col >= 1 && static_cast<size_t>(col) <= s.size() ? s[static_cast<size_t>(col - 1)] : '\0';
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Dividing by RAND_MAX + 1.0 keeps the result below 1, so the whole part of 60 times it is at most
// 59.
double randomUnit() { return std::rand() / (RAND_MAX + 1.0); }

bool acceptedPrefix(const std::string& p) {
  static const char* const prefixes[] = {"BE", "AP", "MA", "ID", "CQ", "DF", "SK", "QS", "GP"};
  return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const char* q) { return p == q; });
}

// Every heard packet: the sender's LATEST entry, its raw header and the
// count of packets heard from it this hour.
void countHeard(Kivo& kivo, ReceivedLine& rl) {
  Reception& r = kivo.reception;
  rl.latestIndex = LookupLatest(kivo, rl.paddedCall);
  if (rl.typeCharacter == '-' && rl.latestIndex < 0) return;
  if (rl.latestIndex < 0) rl.latestIndex = AddLatestStation(kivo, rl.paddedCall, r.receiveTag);
  else latestHeard(kivo, rl.latestIndex);
  int i = rl.latestIndex;
  if (!kivo.settings.dxClusterMode) setRawHeaderPadded(kivo.lists, i, leftView(rl.text, rl.colonPosition));
  countHeardPacket(kivo.lists, i);
}

// A message addressed to someone (the payload starts with ":").
void handleMessage(Kivo& kivo, const ReceivedLine& rl) {
  kivo.reception.receiveTag = "Msg:";
  std::string messageLine;
  if (!HandleIncomingMessage(kivo, rl.text, rl.colonPosition, left(rl.paddedCall, 9), messageLine)) return;
  EchoNewEntry(kivo);
  if (kivo.settings.dxClusterMode) return;
  int a = AdvanceAllList(kivo);
  int n = static_cast<int>(messageLine.size());
  // Today's numbers run to 5 characters: the whole "{" tail is left out.
  int tail = 2;
  if (kivo.settings.modernFormats) {
    std::string id = trailingMessageId(messageLine);
    tail = id.empty() ? 0 : static_cast<int>(id.size()) + 1;
  }
  setAllEntry(kivo.lists, a, padTo(left(messageLine, 9) + " " + mid(messageLine, 10, n - 9 - tail), latestRecordWidth));
  EchoNewEntry(kivo);
}

// The payload held no position: queries, beacon texts, DX-cluster lines.
void handleOtherPayload(Kivo& kivo, ReceivedLine& rl) {
  Reception& r = kivo.reception;
  const StationLists& l = kivo.lists;
  const Settings& st = kivo.settings;
  const std::string& line = rl.text;
  if (upper(left(rl.payload, 6)) == "?APRS?") {
    ScheduleQueryReply(kivo, 1);
    return;
  }
  if (leftView(rl.payload, 4) == "?WX?") {
    holdPositionForQuery(kivo.schedule, kivo.core.now + 10 * randomUnit());
    return;
  }
  if (leftView(rl.payload, 6) == "Ping! ") return;

  int li = rl.latestIndex;
  std::string_view stored = li >= 0 ? rtrimView(fieldOnView(l.latest[li], latestRecord::text)) : std::string_view();
  int n = static_cast<int>(line.size()) - rl.colonPosition;
  // The payload repeats the tail of the stored LATEST text.
  const bool sameText = li >= 0 && rightView(rl.payload, n) == rightView(stored, n);
  int c = rl.colonPosition;
  // " de " matters to the DX-cluster talk test only.
  int d = st.dxClusterMode ? instr(c + 5, line, " de ") : 0;
  std::string_view w = leftView(rl.payload, 6);
  if (st.dxClusterMode && (w == "DX de " || w == "To All" || w == "To LOC" || w == "WX de " || w == "WWV de")) {
    ParseDxSpot(kivo, rl);
  } else if (st.dxClusterMode && midView(line, c + 46, 2) == "Z ") {
    ParseDxMailLine(kivo, line, c);
  } else if (st.dxClusterMode && c + 4 < d && d < c + 11) {
    ParseClusterTalk(kivo, rl);
  } else if (st.dxClusterMode && (w == "User  " || w == "Locati")) {
    ParseClusterUserInfo(kivo, rl, w == "User  " ? 0 : 1);
  } else if (li > 0 && (rl.destinationPrefix != "ID" || endsWith(rtrimView(l.latest[li]), "NEW") || sameText)) {
    // A beacon. Entry 0 is the own beacon record and never takes a
    // received text.
    r.receiveTag = "BCN:";
    setLatestBeacon(kivo.lists, li, rl.paddedCall, kivo.core.dtgPadded, rl.payload);
    if (!st.dxClusterMode && !sameText && (st.beaconsOnly || kivo.map.gridMode)) {
      int a = AdvanceAllList(kivo);
      setAllEntry(kivo.lists, a, l.latest[li]);
      EchoNewEntry(kivo);
      r.receiveTag = "New:";
      if (!st.quiet) kivo.dev.speaker->tone(1200, 3);
    }
  }
  if (li >= 0 && !(rl.destinationPrefix == "ID" && sameText))
    ShowReceivedEntry(kivo, l.latest[li], "Bcn", li, sameText);
}

}  // namespace

bool ParseMonitorHeader(Kivo& kivo, ReceivedLine& rl) {
  Reception& r = kivo.reception;
  const Settings& st = kivo.settings;
  const std::string& line = rl.text;
  const int length = rl.length;
  rl.modernTranslated = false;
  rl.headerEnd = instr(4, line, ">") - 1;
  if (rl.headerEnd < 3 || rl.headerEnd > 9) {
    r.receiveTag = "No>:";
    return false;
  }
  rl.sourceCall.assign(leftView(line, rl.headerEnd));
  if (endsWith(rl.sourceCall, "*")) rl.sourceCall.pop_back();
  if (rl.sourceCall == kivo.tnc.myCall) {
    r.receiveTag = "My:";
    return false;
  }
  rl.colonPosition = instr(7, line, ":");
  if (rl.colonPosition < 7 || rl.colonPosition > length - 3) {
    r.receiveTag = "Hdr?";
    return false;
  }
  if (st.tncIsAea) {
    // The AEA shows the path with ">" separators: the destination follows
    // the last one before the colon.
    while (true) {
      int f = instr(rl.headerEnd + 5, line, ">");
      if (f == 0 || f - 1 > rl.colonPosition) break;
      rl.headerEnd = f - 1;
    }
  }
  rl.destinationPrefix.assign(midView(line, rl.headerEnd + 2, 2));
  bool accept = false;
  int c = rl.colonPosition;
  if (midView(line, rl.headerEnd + 2, 4) == "DGPS") {
    showNotice(kivo, " DGPS ACTIVE ON FREQ", colours::lightCyan);
    if (st.dgpsEnabled && st.gpsAttached && kivo.dev.channel[2]) kivo.dev.channel[2]->write(mid(line, c + 1));
    if (midView(line, c + 20, 1) == ".") accept = true;
  }
  if (acceptedPrefix(rl.destinationPrefix) || !st.beaconsOnly) accept = true;
  char first = charAt(line, c + 1);
  if (length - c == 14 && (first == '*' || first == '#')) accept = true;
  // A Mic-E destination is encoded latitude, never one of the prefixes.
  if (!accept && st.modernFormats && modernPayloadAccepted(kivo, rl)) accept = true;
  if (!accept) {
    r.receiveTag = "To?:";
    return false;
  }
  return true;
}

void RewriteObjectLine(ReceivedLine& rl) {
  std::string& line = rl.text;
  int c = rl.colonPosition;
  rl.paddedCall = padTo(mid(line, c + 1, 9), 9) + " ";
  std::string header = mid(line, rl.headerEnd + 1, c - rl.headerEnd);
  line = rl.paddedCall + header + mid(line, c + 10) + repeat(' ', 80);
  rl.colonPosition = static_cast<int>(rl.paddedCall.size() + header.size());
  // The object carries its originator's suffix at a fixed comment place.
  setMid(line, rl.colonPosition + 59, "<" + right(rl.sourceCall, 3) + ">");
}

void DetectBareGga(ReceivedLine& rl) {
  std::string& line = rl.text;
  int c = rl.colonPosition;
  char seventh = charAt(line, c + 7);
  if (seventh != ',' && seventh != '.') return;
  int t = instr(c + 7, line, ",");
  int offset = (c + 6 < t && t < c + 11) ? t - (c + 7) : 0;
  int q = instr(c + 12, line, ",");
  if (q == 0 || q > c + 17 + offset) return;
  std::string ns = mid(line, q, 3);
  if (ns != ",N," && ns != ",S,") return;
  q = instr(q + 8, line, ",");
  if (q == 0 || q > c + 30 + offset) return;
  std::string ew = mid(line, q, 3);
  if (ew != ",W," && ew != ",E,") return;
  rl.typeCharacter = '$';
  line = left(line, c) + "$GPGGA," + mid(line, c + 1);
  rl.payload.assign(midView(line, c + 1));
}

// Column 1 writes only its own text and leaves the rest of the row alone; any other column
// repaints the full 80 characters. A 20-character text at column 5 is drawn as 4 blanks, the text
// and 56 blanks. A tag for column 1 must therefore be written after the text, or the blanks wipe
// it out.
void ShowStatusRow(Kivo& kivo, int column, const std::string& text) {
  // TODO(map): the alternate-map display also silences the status row.
  if (kivo.core.screenName == screenView || kivo.lists.hooked) return;
  Screen& s = kivo.dev.screen;
  std::string_view shown = leftView(text, 80 - column);
  if (column != 1) {
    // The row is blanked first: drawn here as one pass over the row.
    static const std::string blanks(80, ' ');
    const size_t lead = static_cast<size_t>(std::clamp(column - 1, 0, 80));
    s.locate(25, 1);
    s.print(std::string_view(blanks).substr(0, lead), false);
    s.print(shown.substr(0, 80 - lead), false);
    s.print(std::string_view(blanks).substr(0, 80 - lead - std::min(shown.size(), 80 - lead)), false);
    s.locate(25, column + static_cast<int>(shown.size()));
    return;
  }
  s.locate(25, column);
  s.print(shown, false);
}

void EchoNewEntry(Kivo& kivo) {
  if (!kivo.settings.cwIdEnabled) return;
  const StationLists& l = kivo.lists;
  // What is echoed is the entry allCount points at when the call is made; the clamp keeps the
  // index inside the list.
  const std::string& entry = l.all[std::clamp(l.allCount, 0, allLastIndex)];
  ShowStatusRow(kivo, 5, entry);
  SendMorse(kivo, "de " + rtrim(entry), 15);
}

int receivedLineLimit(const Kivo& kivo) { return kivo.settings.modernFormats ? modernLineLimit : classicLineLimit; }

namespace {

// A line too long, a sensor's NMEA sentence or DX mail, none with a
// monitor header. True when the line is done with.
bool takeHeaderlessLine(Kivo& kivo, const std::string& line, int length) {
  Reception& r = kivo.reception;
  const Settings& st = kivo.settings;
  const StationLists& l = kivo.lists;
  if (length > receivedLineLimit(kivo)) {
    r.receiveTag = "Long";
    return true;
  }
  SerialPort* port = kivo.dev.channel[1];
  if (length > 12 && port && (port->readModemControl() & mcrDtr)) ShowStatusRow(kivo, 5, line);
  if (st.spmMode && leftView(line, 1) == "$" && midView(line, 7, 1) == ",") {
    ParseNmeaSentence(kivo, line, 0, field(l.pList[0], plist::paddedCall));
    return true;
  }
  if (leftView(line, 6) == "$GPVTG") {
    r.receiveTag = "LN2:";
    HandleVtg(kivo, line, 7, field(l.pList[0], plist::paddedCall));
    return true;
  }
  if (midView(line, 46, 2) == "Z ") {
    ParseDxMailLine(kivo, line, 0);
    return true;
  }
  return false;
}

// The path, the source call and the type of a monitored line; today's
// formats are rewritten here. True when the line is done with.
bool takeHeader(Kivo& kivo, ReceivedLine& rl) {
  Reception& r = kivo.reception;
  const Settings& st = kivo.settings;
  std::string& line = rl.text;
  int c = rl.colonPosition;
  rl.pathText.assign(midView(line, rl.headerEnd + 2, c - rl.headerEnd - 2));
  rl.paddedCall = padTo(rl.sourceCall, 9) + " ";
  if (leftView(rl.paddedCall, 6) == "SATFAC") r.satfacLastHeard = kivo.core.now;
  // Today's formats are rewritten into the station's own before anything
  // reads the payload.
  rl.modernLine = st.modernFormats && rewriteModernLine(kivo, rl);
  // A standard ":ADDRESSEE:" message goes to the message handling in the
  // station's own layout; a malformed one is dropped, never answered.
  if (st.modernFormats && charAt(line, c + 1) == ':' && !rewriteStandardMessage(kivo, line, c, rl.sourceCall)) {
    r.receiveTag = "Msg?";
    return true;
  }
  rl.typeCharacter = charAt(line, c + 10);
  if (rl.typeCharacter == '_') line[static_cast<size_t>(c) + 9] = '-';
  countHeard(kivo, rl);

  if (rl.typeCharacter == ':') {
    handleMessage(kivo, rl);
    return true;
  }
  return false;
}

// The payload of a packet goes to the decoder its type calls for.
void decodePayload(Kivo& kivo, ReceivedLine& rl) {
  Reception& r = kivo.reception;
  std::string& line = rl.text;
  // A "_" kill marker was made "-" in the line above: it is an object too.
  if (rl.typeCharacter == '*' || rl.typeCharacter == '-' || rl.typeCharacter == '_') RewriteObjectLine(rl);

  rl.payload.assign(midView(line, rl.colonPosition + 1));
  rl.typeCharacter = charAt(rl.payload, 1);
  if (rl.typeCharacter != '$') DetectBareGga(rl);
  if (rl.typeCharacter == '$') {
    std::string name = ParseNmeaSentence(kivo, line, rl.colonPosition, rl.paddedCall, rl.latestIndex);
    r.receiveTag = left(name, 3) + ":";
    if (kivo.core.screenName == screenView) rowBox(kivo, 23, colours::yellow);
    return;
  }

  r.receiveTag = "APR:";
  auto type = [&](const char* set) {
    return rl.typeCharacter != '\0' && std::string_view(set).find(rl.typeCharacter) != std::string_view::npos;
  };
  // A grid beacon that placed the station is not read again as a report.
  const bool gridPlaced = type("[@") && DecodeGridBeacon(kivo, rl);
  // Each decoder says whether the line is done with; a station's first
  // report is not: its comment goes on to the beacon handling below.
  bool done = false;
  if (!gridPlaced && type("@z")) done = DecodePositionReport(kivo, rl);
  if (!gridPlaced && type("*-/#")) done = DecodePositionReport(kivo, rl);
  // A "!" position anywhere from column 7 on.
  int b = instr(7, line, "!");
  bool table = midView(line, b + 9, 1) == "/" || (rl.modernLine && isSymbolTable(charAt(line, b + 9)));
  if (b > 0 && table && midView(line, b + 5, 1) == ".") done = DecodeBangPosition(kivo, rl, b);
  if (done) {
    if (kivo.core.screenName == screenView) rowBox(kivo, 23, colours::yellow);
    return;
  }
  handleOtherPayload(kivo, rl);
}

}  // namespace

void classifyLine(Kivo& kivo, const std::string& received) {
  Reception& r = kivo.reception;
  const Settings& st = kivo.settings;
  ReceivedLine rl;
  rl.text = received;
  std::string& line = rl.text;

  if (kivo.core.screenName == screenView) {
    kivo.dev.screen.locate(24, 1);
    // Today's long lines show what fits in the two rows a classic one takes.
    kivo.dev.screen.print(st.modernFormats ? leftView(line, classicLineLimit) : std::string_view(line));
  }
  if (leftView(line, 4) == "cmd:" || leftView(line, 4) == "pms:") line.erase(0, 4);
  rl.length = static_cast<int>(std::min<size_t>(line.size(), 1u << 20));
  int length = rl.length;

  auto finish = [&] {
    if (length > 12) ShowStatusRow(kivo, 1, r.receiveTag);
  };
  if (takeHeaderlessLine(kivo, line, length)) return finish();
  if (!ParseMonitorHeader(kivo, rl)) return finish();
  if (takeHeader(kivo, rl)) return finish();
  decodePayload(kivo, rl);
  finish();
}

void ProcessTncInput(Kivo& kivo) {
  SerialPort* port = kivo.dev.channel[1];
  std::string lastRead;
  // Lines already taken from the port wait in lineBuffer; they are handled
  // now rather than when the next characters arrive. A pass takes a few
  // lines and no line that had to wait out its second: a link that never
  // stops sending (a wrong baud rate, a TNC left in KISS) must not keep the
  // keys, the housekeeping and a stop request waiting. The rest is taken
  // on the next pass.
  constexpr int linesPerPass = 32;
  for (int lines = 0; lines < linesPerPass && ((port && port->waiting() > 0) || tncLineWaiting(kivo)); ++lines) {
    kivo.reception.receiveTag = "Hrd:";
    lastRead = readMonitoredLine(kivo);
    classifyLine(kivo, lastRead);
    if (kivo.tnc.lineTimedOut || stopRequested(kivo)) break;
  }
  if (leftView(lastRead, 8) == "*** CONN") kivo.reception.connectNotice = lastRead;
  startTerminalOnConnect(kivo);
}

void startTerminalOnConnect(Kivo& kivo) {
  // The terminal is a dialogue: under another one it waits for the loop.
  if (kivo.reception.connectNotice.empty() || kivo.core.backgroundDepth > 0) return;
  std::string notice;
  notice.swap(kivo.reception.connectNotice);
  for (int i = 0; i < 3; ++i)
    for (double f : {200.0, 700.0, 1500.0}) kivo.dev.speaker->tone(f, 3);
  kivo.reception.lastTncLine = notice;
  tncTerminal(kivo, notice);
}

}  // namespace kivo
