/*
 * Keeps one problem per slot in kivo.core, slot 0 for a file and slots 1 and 2 for the channels,
 * and draws the problem rows and the link indicator on the map. System errors pass through
 * reasonInWords to become words and a hint, which noteLinkProblem stores and reports.
 * drawLinkStatus ends a link's problem once the link is well, while clearLinkProblems only marks
 * problems as cleared. A cleared problem keeps its text, so the same trouble noted again stays off
 * the map until it ends or changes.
 */
#include "app/link_status.h"

#include "base/colours.h"
#include "base/kivo.h"
#include "base/text.h"

namespace kivo {

namespace {

std::string channelName(const Kivo& kivo, int channel) {
  std::string name = left(channel == 1 ? kivo.settings.tncPort : kivo.settings.port2Name, 4);
  // A name that does not start with COM, such as a device path, gives COM and the channel number,
  // which keeps the label short for the indicator.
  return name.rfind("COM", 0) == 0 ? name : "COM" + intText(channel);
}

// Today's links show their state always; a classic serial port only when
// it is in trouble, so the station's own screens stay as they were.
bool todaysLink(const SerialPort& port) {
  // Upper case makes the match independent of how the device spells itself; nine characters hold
  // the longest prefix, KISS-TCP:.
  const std::string d = upper(left(port.describe(), 9));
  for (const char* prefix : {"KISS-TCP:", "KISS:", "APRSIS:", "GPSD", "TCP:"})
    if (d.rfind(prefix, 0) == 0) return true;
  return port.playsTnc();
}

struct Reason {
  const char* system;  // the system's text
  const char* words;   // "%" stands for what it is about
  const char* hint;
};

// Searched from the top, so a text that holds two of these reasons takes the upper row. Each words
// entry must hold a "%": reasonInWords replaces at the position found, and std::string::replace
// throws when there is none.
const Reason reasons[] = {
    {"Connection refused", "nothing listening on %",
     "start the program that serves it (Dire Wolf, gpsd) or check the port"},
    {"Name or service not known", "unknown host %", "check the host name"},
    {"No address associated with hostname", "unknown host %", "check the host name"},
    {"Temporary failure in name resolution", "cannot look up % (no network?)", "check the network connection"},
    {"No route to host", "no route to %", "check the network and the address"},
    {"Network is unreachable", "no network to reach %", "check the network connection"},
    {"Connection timed out", "no answer from %", "check the address and that the server runs"},
    {"closed by the far end", "% closed the connection", "the station keeps trying to connect"},
    {"Connection reset by peer", "% dropped the connection", "the station keeps trying to connect"},
    {"in use by another program", "% is in use by another program", "end that program (another KIVO?) first"},
    {"Permission denied", "no permission to open %",
     "add yourself to the dialout group: sudo adduser $USER dialout, log in again"},
    {"Operation not permitted", "no permission to open %",
     "add yourself to the dialout group: sudo adduser $USER dialout, log in again"},
    {"No such file or directory", "no device %",
     "check the device name (--com1, the station file) and that it is plugged in"},
    {"No such device", "no device %", "check the device name (--com1, the station file) and that it is plugged in"},
    {"Inappropriate ioctl", "% is not a serial port", "choose the serial device itself"},
    {"baud rate", "% cannot run at that baud rate", "choose a baud rate the port takes"},
};

}  // namespace

LinkState linkStateOf(Kivo& kivo, int channel) {
  SerialPort* port = kivo.dev.channel[static_cast<size_t>(channel)];
  // No port object means unused, unless an error is stored for the channel: then a port was wanted
  // and it shows as down.
  if (!port) return kivo.core.portError[static_cast<size_t>(channel)].empty() ? LinkState::unused : LinkState::down;
  if (!port->isOpen() || port->linkError() != 0) return LinkState::down;
  // Asked last, so a receive-only link that has failed shows as down, not as receive-only.
  return port->receiveOnly() ? LinkState::receiveOnly : LinkState::up;
}

std::string reasonInWords(const std::string& why, std::string& hint) {
  for (const Reason& r : reasons) {
    const size_t at = why.find(r.system);
    if (at == std::string::npos) continue;
    // What it is about: the text before ": " and the reason, after any "(".
    std::string subject;
    // A subject is taken only when ": " stands right before the reason. The test at >= 2 keeps the
    // unsigned subtraction from wrapping when the reason starts the text.
    if (at >= 2 && why.compare(at - 2, 2, ": ") == 0) {
      // In "open failed (ttyS0: Permission denied)" the "(" is at 12, so from is 13; the reason is
      // at 20, and the 20 - 2 - 13 = 5 characters from 13 are "ttyS0". Without a "(" the subject
      // starts at 0.
      size_t from = why.rfind('(', at);
      from = from == std::string::npos ? 0 : from + 1;
      subject = why.substr(from, at - 2 - from);
    }
    // A bare "closed by the far end" has no subject and becomes "the device closed the
    // connection".
    if (subject.empty()) subject = "the device";
    std::string words = r.words;
    words.replace(words.find('%'), 1, subject);
    hint = r.hint;
    return words;
  }
  // No known reason: the text goes back unchanged, which is how reportPortError sees that nothing
  // matched.
  hint.clear();
  return why;
}

void noteLinkProblem(Kivo& kivo, int channel, const std::string& words, const std::string& hint, bool receiveOnly) {
  CoreState& c = kivo.core;
  const size_t ch = static_cast<size_t>(channel);
  // The same words and hint again change nothing, so a link that keeps failing for one reason is
  // reported once, and a problem cleared by a key stays cleared. Different words or another hint
  // show and report it anew.
  if (c.linkProblem[ch] == words && c.linkHint[ch] == hint) return;
  c.linkProblem[ch] = words;
  c.linkHint[ch] = hint;
  c.linkProblemCleared[ch] = false;
  c.linkProblemReceiveOnly[ch] = receiveOnly;
  if (kivo.dev.report)
    kivo.dev.report(channelName(kivo, channel) + (receiveOnly ? ": " : " down: ") + words +
                    (hint.empty() ? "" : "; " + hint));
}

void noteFileProblem(Kivo& kivo, const std::string& words, const std::string& hint) {
  CoreState& c = kivo.core;
  // Stored without comparing, unlike a link's problem: the same words noted again come back on the
  // map even after a key cleared them.
  c.linkProblem[0] = words;
  c.linkHint[0] = hint;
  c.linkProblemCleared[0] = false;
  c.linkProblemReceiveOnly[0] = false;
}

void endLinkProblem(Kivo& kivo, int channel) {
  CoreState& c = kivo.core;
  const size_t ch = static_cast<size_t>(channel);
  // Worked out before the lines below empty the texts and reset the flag; afterwards nothing would
  // tell whether the rows need blanking.
  const bool shown = !c.linkProblem[ch].empty() && !c.linkProblemCleared[ch];
  // Empty words also make noteLinkProblem treat the same trouble as new the next time it comes.
  c.linkProblem[ch].clear();
  c.linkHint[ch].clear();
  c.linkProblemCleared[ch] = false;
  if (shown && c.screenName == screenMap) {
    Screen& s = kivo.dev.screen;
    for (int r = linkProblemRow; r <= linkProblemRow + 1; ++r) s.printAt(r, 1, std::string(80, ' '), colours::white);
  }
}

bool clearLinkProblems(Kivo& kivo) {
  CoreState& c = kivo.core;
  bool cleared = false;
  for (size_t ch = 0; ch <= 2; ++ch)  // 0: a file's problem
    if (!c.linkProblem[ch].empty() && !c.linkProblemCleared[ch]) {
      // Marks the problem but keeps its words, because noteLinkProblem compares against them to
      // recognise a repeat.
      c.linkProblemCleared[ch] = true;
      cleared = true;
    }
  if (cleared && c.screenName == screenMap) {
    Screen& s = kivo.dev.screen;
    for (int r = linkProblemRow; r <= linkProblemRow + 1; ++r) s.printAt(r, 1, std::string(80, ' '), colours::white);
  }
  return cleared;
}

void drawLinkStatus(Kivo& kivo) {
  CoreState& c = kivo.core;
  if (c.screenName != screenMap) return;
  Screen& s = kivo.dev.screen;
  const int h = s.cellHeight();

  // A problem not yet cleared: two rows across the map.
  for (int ch = 0; ch <= 2; ++ch) {
    const size_t i = static_cast<size_t>(ch);
    // A link's problem ends by itself once the link is well again; a
    // file's (0) when a key clears it.
    const LinkState state = ch == 0 ? LinkState::unused : linkStateOf(kivo, ch);
    // A receive-only problem needs the link fully up to end, since receive-only is the trouble
    // itself. A problem of a link that was down ends in either working state.
    if (ch > 0 && !c.linkProblem[i].empty() &&
        (c.linkProblemReceiveOnly[i] ? state == LinkState::up
                                     : state == LinkState::up || state == LinkState::receiveOnly))
      endLinkProblem(kivo, ch);
    // An empty or cleared slot gives way to the next, so the file's problem comes before channel
    // 1's, and that before channel 2's.
    if (c.linkProblem[i].empty() || c.linkProblemCleared[i]) continue;
    const std::string head =
        ch == 0 ? " " : " " + channelName(kivo, ch) + (c.linkProblemReceiveOnly[i] ? ": " : " down: ");
    std::string hint = c.linkHint[i].empty() ? "" : " " + c.linkHint[i];
    // The added text is 20 characters long, so it is left out when the hint, with its leading
    // space, is over 60.
    if (hint.size() + 20 <= 80) hint += " (a key clears this)";
    s.printAt(linkProblemRow, 1, padTo(left(head + c.linkProblem[i], 80), 80), colours::white);
    s.printAt(linkProblemRow + 1, 1, padTo(left(hint, 80), 80), colours::yellow);
    // Rows count from 1 and pixels from 0: with 14-pixel cells, rows 4 and 5 give a frame from y
    // 42 to 69.
    s.box(0, (linkProblemRow - 1) * h, 639, (linkProblemRow + 1) * h - 1, colours::lightRed);
    break;  // one at a time; the other follows once this one is cleared
  }

  // The indicator: each port in use, when it is one of today's links or down.
  std::string text;
  bool show = false;
  // Ranks the states 0 for up, 1 for receive-only and 2 for down; the highest of the ports sets
  // the frame's colour.
  int worst = 0;
  for (int ch = 1; ch <= 2; ++ch) {
    SerialPort* port = kivo.dev.channel[static_cast<size_t>(ch)];
    if (ch == 2 && port && port == kivo.dev.channel[1]) continue;  // one device on both channels
    const LinkState state = linkStateOf(kivo, ch);
    if (state == LinkState::unused) continue;
    // One port that qualifies brings in the whole line: a classic COM1 that is up and a COM2 that
    // is down read " COM1 up COM2 DOWN".
    if (state != LinkState::up || (port && todaysLink(*port))) show = true;
    const char* word = state == LinkState::up ? "up" : state == LinkState::down ? "DOWN" : "rx-only";
    worst = std::max(worst, state == LinkState::up ? 0 : state == LinkState::receiveOnly ? 1 : 2);
    text += " " + channelName(kivo, ch) + " " + word;
  }
  if (!show) return;
  // Padding to 20 and one space fills columns 60 to 80 exactly, so a shorter text wipes out a
  // longer one.
  text = padTo(left(text, 20), 20) + " ";
  s.printAt(linkIndicatorRow, 60, text, colours::white);
  const int colour = worst == 2 ? colours::lightRed : worst == 1 ? colours::yellow : colours::lightGreen;
  // Column 60 starts at pixel 59 * 8 = 472; the frame starts 4 pixels to its left, at 468.
  s.box(59 * 8 - 4, (linkIndicatorRow - 1) * h, 639, linkIndicatorRow * h - 1, colour);
}

}  // namespace kivo
