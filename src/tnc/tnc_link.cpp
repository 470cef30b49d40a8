#include "tnc/tnc_link.h"

#include <cctype>
#include <cstring>

#include "base/colours.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/status.h"
#include "base/text.h"
#include "platform/signals.h"
#include "platform/tnc_emulation.h"
#include "stations/lists.h"
#include "tnc/modern_send.h"
#include "base/core_fields.h"
#include "base/settings_fields.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

constexpr size_t maxPartialLine = 4096;
constexpr int maxRetries = 3;  // a serial glitch is retried, a dead port is not waited on forever

SerialPort* tncPort(Kivo& kivo) { return kivo.dev.channel[1]; }

// Text at a row and column of the dialogue pages, leaving the cursor after it.
void say(Screen& s, int row, int col, const std::string& text) {
  s.locate(row, col);
  s.print(text, false);
}

}  // namespace

void writeTnc(Kivo& kivo, std::string_view bytes) {
  SerialPort* port = tncPort(kivo);
  if (!port || !port->isOpen()) {
    std::string saved = kivo.core.currentFileName;
    setCurrentFile(kivo.core, "COM1");
    trapError(kivo, errBadFileNumber);
    setCurrentFile(kivo.core, saved);
    return;
  }
  TncLink& t = kivo.tnc;
  if (t.commandModeHeld > 0 && kivo.core.backgroundDepth > 0 && !t.conversingForStep) {
    // A dialogue has the TNC in command mode: the step's frames must not be
    // taken as commands.
    t.conversingForStep = true;
    port->write("conv\r");
  }
  for (int attempt = 0; attempt < maxRetries; ++attempt) {
    int err = port->write(bytes);
    if (err == 0) return;
    if (trapError(kivo, err) != TrapAction::Retry) return;
  }
}

void sendTnc(Kivo& kivo, std::string_view text) {
  std::string line(text);
  line += '\r';
  writeTnc(kivo, line);
}

void sendCtrlC(Kivo& kivo) { writeTnc(kivo, "\x03"); }

void pacedWait(Kivo& kivo, double seconds) {
  if (seconds < 0.1) {
    const std::string& baud = kivo.settings.tncBaud;
    double factor = 1;
    if (baud == "4800") factor = 2;
    else if (baud == "2400") factor = 4;
    else if (!baud.empty() && val(baud) > 0 && val(baud) <= 1200) factor = 8;
    seconds *= factor;
  }
  waitSeconds(kivo, seconds);
}

namespace {

// Where the first line in the buffer ends, or npos. An LF at the front is
// the second half of a CR LF whose CR ended the line before.
// The first CR or LF from `from` on: the CR with memchr, then an LF only
// before it (find_first_of looks the pair up again for every byte).
size_t firstLineEnd(const std::string& buffer, size_t from) {
  if (from >= buffer.size()) return std::string::npos;
  const char* start = buffer.data() + from;
  const size_t n = buffer.size() - from;
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a byte range, not a C string
  const void* cr = std::memchr(start, '\r', n);
  const size_t upTo = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : n;
  const void* lf = std::memchr(start, '\n', upTo);
  if (lf) return from + static_cast<size_t>(static_cast<const char*>(lf) - start);
  return cr ? from + upTo : std::string::npos;
}

size_t lineEnd(std::string& buffer) {
  size_t lead = 0;
  while (lead < buffer.size() && buffer[lead] == '\n') ++lead;
  buffer.erase(0, lead);
  return firstLineEnd(buffer, 0);
}

// Appends what the port holds to the line buffer; after a loss the bytes
// up to the next line end are the rest of a cut line and are dropped.
void takePortBytes(TncLink& t, SerialPort& port) {
  std::string more = port.readAll();
  if (t.skipToLineEnd) {
    size_t end = more.find_first_of("\r\n");
    if (end == std::string::npos) return;
    more.erase(0, end + 1);
    t.skipToLineEnd = false;
  }
  t.lineBuffer += more;
}

// A frame's start: a callsign of letters, digits and "-" up to 9 long,
// then ">".
bool monitoredStart(std::string_view line) {
  size_t gt = line.find('>');
  if (gt == 0 || gt == std::string_view::npos || gt > 9) return false;
  for (size_t i = 0; i < gt; ++i) {
    unsigned char ch = static_cast<unsigned char>(line[i]);
    if (!(std::isalnum(ch) || ch == '-')) return false;
  }
  return true;
}

void setAside(TncLink& t, std::string_view line) {
  t.setAside.append(line);
  t.setAside += '\r';
}

void dropLeadingControls(std::string& text) {
  size_t lead = 0;
  while (lead < text.size() && static_cast<unsigned char>(text[lead]) < 32) ++lead;
  text.erase(0, lead);
}

void pullPort(Kivo& kivo) {
  SerialPort* port = tncPort(kivo);
  if (port && port->waiting() > 0) {
    takeTncOverflow(kivo);
    takePortBytes(kivo.tnc, *port);
  }
}

}  // namespace

bool looksMonitored(std::string_view line) {
  return monitoredStart(line) && line.find(':', line.find('>')) != std::string_view::npos;
}

void flushTnc(Kivo& kivo) {
  pacedWait(kivo, 0.01);
  pullPort(kivo);
  TncLink& t = kivo.tnc;
  // Whole lines: frames are kept, answers dropped; an unfinished frame
  // stays for its end, anything else unfinished goes.
  size_t end;
  while ((end = lineEnd(t.lineBuffer)) != std::string::npos) {
    std::string line = t.lineBuffer.substr(0, end);
    t.lineBuffer.erase(0, end + 1);
    dropLeadingControls(line);
    if (line.rfind("cmd:", 0) == 0) line.erase(0, 4);
    if (looksMonitored(line)) setAside(t, line);
  }
  std::string rest = t.lineBuffer;
  dropLeadingControls(rest);
  if (rest.rfind("cmd:", 0) == 0) rest.erase(0, 4);
  if (monitoredStart(rest)) t.lineBuffer = rest;
  else t.lineBuffer.clear();
}

void readTncReply(Kivo& kivo, double timeout) {
  TncLink& t = kivo.tnc;
  double start = now(kivo);
  t.lineTimedOut = false;
  auto outOfTime = [&] {
    double elapsed = now(kivo) - start;
    if (elapsed < 0) elapsed = -elapsed;
    return elapsed >= timeout;
  };
  // The next whole line: a frame is set aside (false), anything else is
  // the answer; a frame glued behind the prompt is both.
  auto takeLine = [&](size_t end) {
    std::string line = t.lineBuffer.substr(0, end);
    t.lineBuffer.erase(0, end + 1);
    dropLeadingControls(line);
    if (looksMonitored(line)) {
      setAside(t, line);
      return false;
    }
    if (line.rfind("cmd:", 0) == 0 && looksMonitored(std::string_view(line).substr(4))) {
      setAside(t, std::string_view(line).substr(4));
      line = "cmd:";
    }
    t.lineText = line;
    return true;
  };
  while (true) {
    pullPort(kivo);
    size_t end = lineEnd(t.lineBuffer);
    if (end != std::string::npos) {
      if (takeLine(end)) return;
      // (a flood of frames cannot hold the exchange past its time)
      if (!outOfTime()) continue;
    }
    if (outOfTime()) break;
    keepWindowAlive(kivo);
    kivo.dev.clock->sleep(0.01);
  }
  // Out of time: what waits without a line end is the answer, unless it is
  // the start of a frame still coming in; whole lines wait for the next read.
  t.lineTimedOut = true;
  t.lineText.clear();
  std::string rest = t.lineBuffer;
  dropLeadingControls(rest);
  if (rest.find_first_of("\r\n") != std::string::npos) return;
  if (rest.rfind("cmd:", 0) == 0 && monitoredStart(std::string_view(rest).substr(4))) {
    t.lineText = "cmd:";
    t.lineBuffer = rest.substr(4);
  } else if (!monitoredStart(rest)) {
    t.lineText = rest;
    t.lineBuffer.clear();
  }
}

void endTncExchange(Kivo& kivo) {
  TncLink& t = kivo.tnc;
  if (t.setAside.empty()) return;
  t.lineBuffer.insert(0, t.setAside);
  t.setAside.clear();
}

void leaveTncCommandMode(Kivo& kivo) {
  TncLink& t = kivo.tnc;
  if (!t.conversingForStep) return;
  sendCtrlC(kivo);  // (still marked conversing, so no "conv" before it)
  t.conversingForStep = false;
}

TncLineMark markTncLine(const Kivo& kivo) { return {kivo.tnc.lineText, kivo.tnc.lineTimedOut}; }

void restoreTncLine(Kivo& kivo, const TncLineMark& mark) {
  kivo.tnc.lineText = mark.lineText;
  kivo.tnc.lineTimedOut = mark.lineTimedOut;
}

void clearTncLine(Kivo& kivo) { kivo.tnc.lineText.clear(); }

void setTncCall(Kivo& kivo, const std::string& call) { kivo.tnc.myCall = call; }

bool tncLineWaiting(const Kivo& kivo) {
  const std::string& b = kivo.tnc.lineBuffer;
  size_t lead = b.find_first_not_of('\n');
  return lead != std::string::npos && firstLineEnd(b, lead) != std::string::npos;
}

void takeTncOverflow(Kivo& kivo) {
  SerialPort* port = tncPort(kivo);
  if (!port || !port->takeOverflow()) return;
  trapError(kivo, errBufferOverflow);
  TncLink& t = kivo.tnc;
  // What the port holds ends where the bytes were lost: whole lines are
  // kept, the line cut there is not, nor its rest when it comes.
  t.skipToLineEnd = false;
  t.lineBuffer += port->readAll();
  size_t end = t.lineBuffer.find_last_of("\r\n");
  t.lineBuffer.resize(end == std::string::npos ? 0 : end + 1);
  t.skipToLineEnd = !port->losesWholeLines() && !port->lossEndedALine();
}

void readTncLine(Kivo& kivo, double timeout) {
  TncLink& t = kivo.tnc;
  double start = now(kivo);
  t.lineTimedOut = false;
  SerialPort* port = tncPort(kivo);
  while (true) {
    double elapsed = now(kivo) - start;
    if (elapsed < 0) elapsed = -elapsed;
    if (elapsed >= timeout) {
      t.lineText = t.lineBuffer;
      t.lineBuffer.clear();
      t.lineTimedOut = true;
      break;
    }
    size_t cr = lineEnd(t.lineBuffer);
    if (cr != std::string::npos) {
      t.lineText.assign(t.lineBuffer, 0, cr);
      t.lineBuffer.erase(0, cr + 1);
      break;
    }
    // No line is this long: what has come is noise (a wrong baud rate, a
    // TNC in KISS), dropped with the rest of it up to the next line end.
    if (t.lineBuffer.size() > maxPartialLine) {
      t.lineBuffer.clear();
      t.skipToLineEnd = true;
    }
    if (port && port->waiting() > 0) {
      takeTncOverflow(kivo);
      takePortBytes(t, *port);
    } else {
      keepWindowAlive(kivo);
      kivo.dev.clock->sleep(0.01);
    }
  }
  size_t lead = 0;
  while (lead < t.lineText.size() && static_cast<unsigned char>(t.lineText[lead]) < 32) ++lead;
  t.lineText.erase(0, lead);
}

const std::string& readMonitoredLine(Kivo& kivo) {
  TncLink& t = kivo.tnc;
  t.lastLineTime = now(kivo);
  readTncLine(kivo, 1);
  ++t.linesClassified;
  return t.lineText;
}

void initTnc(Kivo& kivo) {
  const Settings& st = kivo.settings;
  TncLink& t = kivo.tnc;
  Screen& s = kivo.dev.screen;
  std::string date = kivo.dev.clock->dateText();
  t.afterCutover = date.substr(0, 2) > "07" || date.substr(date.size() - 1) > "4";

  showNotice(kivo, " * Initializing TNC *", colours::yellow);
  auto pace = [&] { pacedWait(kivo, 0.02); };
  auto cmd = [&](const char* text) {
    sendTnc(kivo, text);
    pace();
  };

  sendCtrlC(kivo);
  pacedWait(kivo, 0.04);
  cmd("EXP on");
  if (st.tncIsAea) {
    sendCtrlC(kivo);
    sendCtrlC(kivo);
    waitSeconds(kivo, 1.2);
    cmd("ALFP off");
    cmd("ACRD 0");
    cmd("ALFD off");
    cmd("MON 2");
  } else {
    cmd("SCR 0");
    cmd("LFadd off");
    cmd("AUTOLF off");
    cmd("MCOM off");
    cmd("MON ON");
  }
  cmd("Echo off");
  cmd("FLow off");
  cmd("PACLen 128");
  cmd("MSTamp off");
  cmd("MRPT ON");
  cmd("HEA off");
  cmd("DIGi on");
  cmd("B E 0");
  sendTnc(kivo, "UN " + destinationCall(kivo) + " via " + st.unprotoPath);
  pace();
  sendTnc(kivo, "MYCALL " + t.myCall);
  if (st.hfBand) {
    if (st.tncIsKam) cmd("~a");
    cmd("MAX 1");
    cmd("AX25 off");
    cmd("TXD 50");
    cmd("MYA echo");
    t.myAlias = "ECHO";
  } else {
    if (st.tncIsKam) cmd("|a");
    cmd("MYA RELAY");
    t.myAlias = "RELAY";
  }
  cmd("conv");
  showNotice(kivo, repeat(' ', 21), colours::yellow);
  // A TNC (and the APRS-IS login) takes 1-6 letters and digits and an SSID
  // 0-15; anything else it refuses without a word, and the station would
  // go on as NOCALL or not log in at all.
  if (!t.myCall.empty() && tncCallsign(t.myCall).empty()) {
    showNotice(kivo, " MYCALL-refused", colours::lightRed);
    if (t.refusedCallTold != t.myCall && kivo.dev.report)
      kivo.dev.report("the TNC refuses MYCALL \"" + t.myCall +
                      "\": a callsign is 1-6 letters and digits with an optional SSID -1 to -15; "
                      "nothing is sent under it");
    t.refusedCallTold = t.myCall;
  }

  // The alias is no longer WIDE once the TNC has been set up again.
  if (upper(field(ownStationRecord(kivo), plist::wideNote)) == "WIDE")
    setPositionField(kivo.lists, 0, plist::wideNote, "....");
  (void)s;
}

void readUnprotoPath(Kivo& kivo) {
  flushTnc(kivo);
  sendTnc(kivo, "UN ");
  readTncReply(kivo, 1);
  endTncExchange(kivo);
  const std::string& line = kivo.tnc.lineText;
  int via = instr(9, upper(line), "VIA");
  // A TNC that answers without a path leaves the known path as it was.
  if (via > 0) setUnprotoPath(kivo.settings, trim(mid(line, via + 4)));
}

void changeUnprotoPath(Kivo& kivo) {
  sendCtrlC(kivo);
  drawStatusLine(kivo);
  readUnprotoPath(kivo);
  closePrompt(kivo);
  openPrompt(kivo);
  ++kivo.tnc.commandModeHeld;
  std::string answer =
      inputLine(kivo, "Current path is via " + kivo.settings.unprotoPath + ".  Enter new path (or CR)? ", 60);
  --kivo.tnc.commandModeHeld;
  if (!answer.empty()) {
    sendTnc(kivo, "UNPROTO " + destinationCall(kivo) + " VIA " + answer);
    pacedWait(kivo, 0.2);
    pacedWait(kivo, 0.003 * static_cast<double>(answer.size()));
    readUnprotoPath(kivo);
  }
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "conv");
  closePrompt(kivo);
  drawStatusLine(kivo);
}

void setTncDestination(Kivo& kivo) {
  sendCtrlC(kivo);
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "UN " + destinationCall(kivo) + " via " + kivo.settings.unprotoPath);
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "conv");
}

void setAliasWide(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.clear();
  s.setColour(colours::white, colours::black);
  say(s, 3, 2, "SETTING YOUR STATION ALIAS TO  WIDE");
  say(s, 5, 2, "WIDE is meant for a few well-situated digipeaters that cover a wide area.");
  say(s, 6, 2, "Only set it when your station is one of them and your area has agreed to it.");
  say(s, 8, 2, "The alias stays WIDE in your TNC after KIVO ends, until the TNC is");
  say(s, 9, 2, "initialized again (ctrl-I) or you set MYA RELAY yourself.");
  say(s, 11, 2, "While your alias is WIDE, your own station symbol is drawn in green.");
  say(s, 18, 2, "PROCEED (Y/N) WITH SETTING THIS STATION TO ALIAS OF WIDE? (N)");
  std::string k = waitKey(kivo);
  if (k != "Y") return;
  say(s, 18, 64, "Y");
  say(s, 20, 2, "YOU ARE NOW WIDE!  To change back from WIDE, please TALK to TNC using Ctrl-T");
  say(s, 21, 2, "and set MYA RELAY, or hit ctrl-I to re-initialize your TNC.");
  sendCtrlC(kivo);
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "MYA WIDE");
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "conv");
  pacedWait(kivo, 0.02);
  showNotice(kivo, repeat(' ', 20));
  setPositionFieldOn(kivo.lists, 0, plist::wideNote, "WIDE area APRS digi (manually set) ");
  kivo.tnc.myAlias = "WIDE";
}

void restoreTncSettings(Kivo& kivo, const std::string& beaconEvery) {
  sendTnc(kivo, "B E " + beaconEvery);
  pacedWait(kivo, 0.02);
  if (instr(kivo.settings.unprotoPath, "GATE") > 0) {
    // Today's digipeaters act only on WIDEn-N.
    if (kivo.settings.modernFormats) sendTnc(kivo, "UN APZKVO VIA WIDE1-1,WIDE2-1");
    else sendTnc(kivo, "UN APRS VIA RELAY");
  }
  setCurrentFile(kivo.core, "RESTORE.TNC");
  TextReader reader;
  // (a file of TNC commands; one past 64 KB would keep the quit waiting)
  if (kivo.dev.files->openRead("RESTORE.TNC", reader, 64 << 10) == 0) {
    std::string line;
    reader.lineInput(line);  // the first line is the file's title
    // A second stop signal: the operator (or a service manager) will not
    // wait for the rest of the file.
    while (stopSignalCount() < 2 && reader.lineInput(line)) {
      // A line from a hand-edited file is sent as it stands, but never more
      // than the TNC's command buffer takes in one go.
      sendTnc(kivo, left(line, 250));
      pacedWait(kivo, 0.02);
    }
    reader.close();
  }
  writeTnc(kivo, kivo.settings.tncIsAea ? "ALFD ON\r\n" : "AUTOLF ON\r\n");
}

bool restoreTncAtQuit(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  // A KISS TNC or APRS-IS has no TNC settings to restore and no TNC
  // beacon: quitting asks only whether to quit.
  SerialPort* tnc = kivo.settings.tncEnabled ? kivo.dev.channel[1] : nullptr;
  const bool playedTnc = tnc && tnc->playsTnc();
  setCurrentFile(kivo.core, "RESTORE.TNC");
  bool haveRestore = playedTnc || kivo.dev.files->exists("RESTORE.TNC");
  s.clear();
  s.setColour(colours::white, colours::black);
  if (!haveRestore) {
    trapError(kivo, errFileNotFound);
    s.locate(21, 2);
    s.print("File RESTORE.TNC not found!...", false);
  }
  say(s, 3, 2, "All current data will be saved in BACKUP.BK when you quit.");
  say(s, 4, 2, "For a unique backup, beacon log and track history, use FILE-SAVE under");
  say(s, 5, 2, "another name before quitting. Those files are named:");
  say(s, 7, 2, "       BKddhhmm.BK,      BLddhhmm.LOG     and     TKddhhmm.HST");
  say(s, 10, 1, " Hit RETURN to go back to program.  Hit Q to quit..");
  rowBox(kivo, 10, colours::yellow);
  std::string k = waitKey(kivo, 1e9);
  if (k != "Q") return false;
  if (playedTnc) return true;

  s.locate(10, 1);
  s.print(repeat(' ', 80), false);
  rowBox(kivo, 10, colours::black);
  sendCtrlC(kivo);
  kivo.dev.speaker->beep();
  say(s, 12, 3, "KIVO has enabled your TNC BEACON (with your position) every 20 mins (B E 120)");
  say(s, 13, 3, "To SILENCE your BEACON, enter 0.  Or enter a new value (if not 120)          ");
  s.locate(13, 74);
  ++kivo.tnc.commandModeHeld;
  std::string every = trim(inputLine(kivo, "", 5));
  --kivo.tnc.commandModeHeld;
  if (every.empty()) every = "120";
  say(s, 17, 1, " KIVO  has modified the following TNC parameters:  ECHO, MCOM, BK, MSTAMP, FLOW ");
  s.print(" HEADERLINE, LFADD, SCRN, and  AUTOLF.   It will restore these to your settings ");
  s.print(" as set in the  RESTORE.TNC file.   Use an EDITOR  to modify them  as you like. ");
  s.print(" If you have an AEA TNC,  use the N command to see what AEA commands were used. ");
  restoreTncSettings(kivo, every);
  return true;
}

}  // namespace kivo
