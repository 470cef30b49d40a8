#include "reception/classifier.h"

#include <algorithm>
#include <cstdlib>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/text.h"
#include "map/map_list.h"
#include "messaging/incoming.h"
#include "messaging/messages.h"
#include "messaging/standard_messages.h"
#include "morse/morse.h"
#include "reception/dx_spots.h"
#include "reception/modern_formats.h"
#include "reception/position_decoding.h"
#include "sensors/nmea.h"
#include "stations/lists.h"
#include "tnc/terminal.h"
#include "tnc/tnc_link.h"

namespace kivo {

namespace {

// The reply a query asks for: the own report goes out at `when`. Queries
// that come faster than the reply (a flood of them) only ever bring it
// forward, so the reply does go out.
void holdForQuery(double& due, bool& held, double when) {
  due = held ? std::min(due, when) : when;
  held = true;
}

char charAt(const std::string& s, int col) {
  return col >= 1 && static_cast<size_t>(col) <= s.size() ? s[static_cast<size_t>(col - 1)] : '\0';
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

double randomUnit() { return std::rand() / (RAND_MAX + 1.0); }

bool acceptedPrefix(const std::string& p) {
  static const char* const prefixes[] = {"BE", "AP", "MA", "ID", "CQ", "DF", "SK", "QS", "GP"};
  return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const char* q) { return p == q; });
}

// Every heard packet: the sender's LATEST entry, its raw header and the
// count of packets heard from it this hour.
void countHeard(Kivo& kivo, const std::string& line) {
  Reception& r = kivo.reception;
  StationLists& l = kivo.lists;
  r.latestIndex = LookupLatest(kivo, r.paddedCall);
  if (r.typeCharacter == '-' && r.latestIndex < 0) return;
  if (r.latestIndex < 0) r.latestIndex = AddLatestStation(kivo, r.paddedCall, r.receiveTag);
  else latestHeard(kivo, r.latestIndex);
  int i = r.latestIndex;
  if (!kivo.settings.dxClusterMode) assignPadded(l.rawHeaders[i], leftView(line, r.colonPosition), positionRecordWidth);
  if (i > 0 && i <= l.heardLastRow()) {
    int h = std::clamp(l.hourColumn, 0, heardLastHour);
    l.heard[h][i] = static_cast<int16_t>(std::min(l.heard[h][i] + 1, heardCountLimit));
  }
}

// A message addressed to someone (the payload starts with ":").
void handleMessage(Kivo& kivo) {
  Reception& r = kivo.reception;
  StationLists& l = kivo.lists;
  r.receiveTag = "Msg:";
  std::string messageLine;
  if (!HandleIncomingMessage(kivo, kivo.reception.lineText, r.colonPosition, left(r.paddedCall, 9), messageLine)) return;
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
  l.all[a] = padTo(left(messageLine, 9) + " " + mid(messageLine, 10, n - 9 - tail), latestRecordWidth);
  EchoNewEntry(kivo);
}

// The payload held no position: queries, beacon texts, DX-cluster lines.
void handleOtherPayload(Kivo& kivo) {
  Reception& r = kivo.reception;
  StationLists& l = kivo.lists;
  Settings& st = kivo.settings;
  const std::string& line = kivo.reception.lineText;
  if (upper(left(r.payload, 6)) == "?APRS?") {
    ScheduleQueryReply(kivo, 1);
    return;
  }
  if (leftView(r.payload, 4) == "?WX?") {
    holdForQuery(kivo.schedule.nextPositionTime, kivo.schedule.positionHeldByQuery, kivo.core.now + 10 * randomUnit());
    return;
  }
  if (leftView(r.payload, 6) == "Ping! ") return;

  int li = r.latestIndex;
  std::string_view stored =
      li >= 0 && l.latest[li].size() >= 18 ? rtrimView(std::string_view(l.latest[li]).substr(17)) : std::string_view();
  int n = static_cast<int>(line.size()) - r.colonPosition;
  r.sameText = li >= 0 && rightView(r.payload, n) == rightView(stored, n);
  int c = r.colonPosition;
  // " de " matters to the DX-cluster talk test only.
  int d = st.dxClusterMode ? instr(c + 5, line, " de ") : 0;
  std::string_view w = leftView(r.payload, 6);
  if (st.dxClusterMode && (w == "DX de " || w == "To All" || w == "To LOC" || w == "WX de " || w == "WWV de")) {
    ParseDxSpot(kivo);
  } else if (st.dxClusterMode && midView(line, c + 46, 2) == "Z ") {
    ParseDxMailLine(kivo, c);
  } else if (st.dxClusterMode && c + 4 < d && d < c + 11) {
    ParseClusterTalk(kivo);
  } else if (st.dxClusterMode && (w == "User  " || w == "Locati")) {
    ParseClusterUserInfo(kivo, w == "User  " ? 0 : 1);
  } else if (li > 0 &&
             (r.destinationPrefix != "ID" || endsWith(rtrimView(l.latest[li]), "NEW") || r.sameText)) {
    // A beacon. Entry 0 is the own beacon record and never takes a
    // received text.
    r.receiveTag = "BCN:";
    std::string& entry = l.latest[li];
    entry.assign(r.paddedCall);
    entry += kivo.core.dtgPadded;
    entry += r.payload;
    entry.resize(latestRecordWidth, ' ');
    if (!st.dxClusterMode && !r.sameText && (st.beaconsOnly || kivo.map.gridMode)) {
      int a = AdvanceAllList(kivo);
      l.all[a] = l.latest[li];
      EchoNewEntry(kivo);
      r.receiveTag = "New:";
      if (!st.quiet) kivo.dev.speaker->tone(1200, 3);
    }
  }
  if (li >= 0 && !(r.destinationPrefix == "ID" && r.sameText)) ShowReceivedEntry(kivo, l.latest[li], "Bcn", li);
}

}  // namespace

bool ParseMonitorHeader(Kivo& kivo, const std::string& line, int length) {
  Reception& r = kivo.reception;
  Settings& st = kivo.settings;
  r.modernTranslated = false;
  r.headerEnd = instr(4, line, ">") - 1;
  if (r.headerEnd < 3 || r.headerEnd > 9) {
    r.receiveTag = "No>:";
    return false;
  }
  r.sourceCall.assign(leftView(line, r.headerEnd));
  if (endsWith(r.sourceCall, "*")) r.sourceCall.pop_back();
  if (r.sourceCall == kivo.tnc.myCall) {
    r.receiveTag = "My:";
    return false;
  }
  r.colonPosition = instr(7, line, ":");
  if (r.colonPosition < 7 || r.colonPosition > length - 3) {
    r.receiveTag = "Hdr?";
    return false;
  }
  if (st.tncIsAea) {
    // The AEA shows the path with ">" separators: the destination follows
    // the last one before the colon.
    while (true) {
      int f = instr(r.headerEnd + 5, line, ">");
      if (f == 0 || f - 1 > r.colonPosition) break;
      r.headerEnd = f - 1;
    }
  }
  r.destinationPrefix.assign(midView(line, r.headerEnd + 2, 2));
  bool accept = false;
  int c = r.colonPosition;
  if (midView(line, r.headerEnd + 2, 4) == "DGPS") {
    showNotice(kivo, " DGPS ACTIVE ON FREQ", colours::lightCyan);
    if (st.dgpsEnabled && st.gpsAttached && kivo.dev.channel[2]) kivo.dev.channel[2]->write(mid(line, c + 1));
    if (midView(line, c + 20, 1) == ".") accept = true;
  }
  if (acceptedPrefix(r.destinationPrefix) || !st.beaconsOnly) accept = true;
  char first = charAt(line, c + 1);
  if (length - c == 14 && (first == '*' || first == '#')) accept = true;
  // A Mic-E destination is encoded latitude, never one of the prefixes.
  if (!accept && st.modernFormats && modernPayloadAccepted(kivo, line)) accept = true;
  if (!accept) {
    r.receiveTag = "To?:";
    return false;
  }
  return true;
}

void RewriteObjectLine(Kivo& kivo) {
  Reception& r = kivo.reception;
  std::string& line = kivo.reception.lineText;
  int c = r.colonPosition;
  r.paddedCall = padTo(mid(line, c + 1, 9), 9) + " ";
  std::string header = mid(line, r.headerEnd + 1, c - r.headerEnd);
  line = r.paddedCall + header + mid(line, c + 10) + repeat(' ', 80);
  r.colonPosition = static_cast<int>(r.paddedCall.size() + header.size());
  // The object carries its originator's suffix at a fixed comment place.
  setMid(line, r.colonPosition + 59, "<" + right(r.sourceCall, 3) + ">");
}

void DetectBareGga(Kivo& kivo) {
  Reception& r = kivo.reception;
  std::string& line = kivo.reception.lineText;
  int c = r.colonPosition;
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
  r.typeCharacter = '$';
  line = left(line, c) + "$GPGGA," + mid(line, c + 1);
  r.payload.assign(midView(line, c + 1));
}

void ScheduleQueryReply(Kivo& kivo, int factor) {
  double u = kivo.core.bandFactor;
  double now = kivo.core.now;
  double d = 5 * u + factor * static_cast<int>(randomUnit() * 60 * u);
  holdForQuery(kivo.schedule.nextBeaconTime, kivo.schedule.beaconHeldByQuery, now + d);
  holdForQuery(kivo.schedule.nextPositionTime, kivo.schedule.positionHeldByQuery, now + d);
  StationLists& l = kivo.lists;
  int pc = std::clamp(l.pCount, 0, l.pListLast() - 1);
  for (int i = 1; i <= pc; ++i)
    if (l.objectDue[i] > now + d + 5) l.objectDue[i] = now + d + 5 + i;
  OutgoingQueue q = outgoingQueue(kivo);
  int mc = std::min<int>(q.count, static_cast<int>(q.due.size()));
  for (int i = 1; i <= mc; ++i)
    if (q.due[i - 1] > now + d + 5) q.due[i - 1] = now + d + 5 + 2 * u * i;
}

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

void ShowReceivedEntry(Kivo& kivo, const std::string& text, const std::string& kind, int index) {
  Screen& s = kivo.dev.screen;
  const std::string& screen = kivo.core.screenName;
  bool latestUp = screen == screenLatest && kind == "Bcn";
  bool positionsUp = screen == screenPositions && kind == "Pos";
  if (latestUp || positionsUp) {
    int top = latestUp ? kivo.lists.latestTop : kivo.lists.positionTop;
    int row = index - top + 6;
    if (row > 23 || row < 1) row = 24;
    OutgoingQueue q = outgoingQueue(kivo);
    if (!q.windowShown || row < 24 - kivo.messages.receivedCount - q.count) {
      s.locate(row, 1);
      s.print(leftView(text, 80), false);
    }
    return;
  }
  if (kivo.reception.sameText) return;
  std::string& echo = kivo.reception.echoText;
  echo.assign(kind);
  echo += ':';
  echo += leftView(text, 75);
  s.printFramedRow(24, echo, colours::lightGreen);
}

void EchoNewEntry(Kivo& kivo) {
  if (!kivo.settings.cwIdEnabled) return;
  const StationLists& l = kivo.lists;
  const std::string& entry = l.all[std::clamp(l.allCount, 0, allLastIndex)];
  ShowStatusRow(kivo, 5, entry);
  SendMorse(kivo, "de " + rtrim(entry), 15);
}

int receivedLineLimit(const Kivo& kivo) {
  return kivo.settings.modernFormats ? modernLineLimit : classicLineLimit;
}

void classifyLine(Kivo& kivo, const std::string& received) {
  Reception& r = kivo.reception;
  Settings& st = kivo.settings;
  StationLists& l = kivo.lists;
  r.lineText = received;
  std::string& line = r.lineText;

  if (kivo.core.screenName == screenView) {
    kivo.dev.screen.locate(24, 1);
    // Today's long lines show what fits in the two rows a classic one takes.
    kivo.dev.screen.print(st.modernFormats ? leftView(line, classicLineLimit) : std::string_view(line));
  }
  if (leftView(line, 4) == "cmd:" || leftView(line, 4) == "pms:") line.erase(0, 4);
  r.lineLength = static_cast<int>(std::min<size_t>(line.size(), 1u << 20));
  int length = r.lineLength;

  auto finish = [&] {
    if (length > 12) ShowStatusRow(kivo, 1, r.receiveTag);
  };
  if (length > receivedLineLimit(kivo)) {
    r.receiveTag = "Long";
    return finish();
  }
  SerialPort* port = kivo.dev.channel[1];
  if (length > 12 && port && (port->readModemControl() & mcrDtr)) ShowStatusRow(kivo, 5, line);
  if (st.spmMode && leftView(line, 1) == "$" && midView(line, 7, 1) == ",") {
    ParseNmeaSentence(kivo, line, 0, left(l.pList[0], 10));
    return finish();
  }
  if (leftView(line, 6) == "$GPVTG") {
    r.receiveTag = "LN2:";
    HandleVtg(kivo, line, 7, left(l.pList[0], 10));
    return finish();
  }
  if (midView(line, 46, 2) == "Z ") {
    ParseDxMailLine(kivo, 0);
    return finish();
  }
  if (!ParseMonitorHeader(kivo, line, length)) return finish();

  int c = r.colonPosition;
  r.pathText.assign(midView(line, r.headerEnd + 2, c - r.headerEnd - 2));
  r.paddedCall = padTo(r.sourceCall, 9) + " ";
  if (leftView(r.paddedCall, 6) == "SATFAC") r.satfacLastHeard = kivo.core.now;
  // Today's formats are rewritten into the station's own before anything
  // reads the payload.
  r.modernLine = st.modernFormats && rewriteModernLine(kivo);
  // A standard ":ADDRESSEE:" message goes to the message handling in the
  // station's own layout; a malformed one is dropped, never answered.
  if (st.modernFormats && charAt(line, c + 1) == ':' && !rewriteStandardMessage(kivo, line)) {
    r.receiveTag = "Msg?";
    return finish();
  }
  r.typeCharacter = charAt(line, c + 10);
  if (r.typeCharacter == '_') line[static_cast<size_t>(c) + 9] = '-';
  countHeard(kivo, line);

  if (r.typeCharacter == ':') {
    handleMessage(kivo);
    return finish();
  }
  // A "_" kill marker was made "-" in the line above: it is an object too.
  if (r.typeCharacter == '*' || r.typeCharacter == '-' || r.typeCharacter == '_') RewriteObjectLine(kivo);

  r.payload.assign(midView(line, r.colonPosition + 1));
  r.typeCharacter = charAt(r.payload, 1);
  if (r.typeCharacter != '$') DetectBareGga(kivo);
  if (r.typeCharacter == '$') {
    std::string name = ParseNmeaSentence(kivo, line, r.colonPosition, r.paddedCall);
    r.receiveTag = left(name, 3) + ":";
    if (kivo.core.screenName == screenView) rowBox(kivo, 23, colours::yellow);
    return finish();
  }

  r.receiveTag = "APR:";
  r.sameText = false;
  r.recordBuffer.assign(positionRecordWidth, ' ');
  auto type = [&](const char* set) { return r.typeCharacter != '\0' && std::string_view(set).find(r.typeCharacter) != std::string_view::npos; };
  if (type("[@")) DecodeGridBeacon(kivo);
  if (type("@z")) DecodePositionReport(kivo);
  if (type("*-/#")) DecodePositionReport(kivo);
  // A "!" position anywhere from column 7 on.
  int b = instr(7, line, "!");
  bool table = midView(line, b + 9, 1) == "/" || (r.modernLine && isSymbolTable(charAt(line, b + 9)));
  if (b > 0 && table && midView(line, b + 5, 1) == ".") DecodeBangPosition(kivo, b);
  if (!rtrimView(r.recordBuffer).empty()) {
    if (kivo.core.screenName == screenView) rowBox(kivo, 23, colours::yellow);
    return finish();
  }
  handleOtherPayload(kivo);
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
  for (int lines = 0; lines < linesPerPass && ((port && port->waiting() > 0) || tncLineWaiting(kivo));
       ++lines) {
    kivo.tnc.lastLineTime = now(kivo);
    kivo.reception.receiveTag = "Hrd:";
    readTncLine(kivo, 1);
    lastRead = kivo.tnc.lineText;
    ++kivo.tnc.linesClassified;
    classifyLine(kivo, kivo.tnc.lineText);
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
