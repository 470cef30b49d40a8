/*
 * Turns port errors and link changes into row-1 notices, lines in the devices' report and recorded
 * link problems. reportPortError handles a port that failed to open and marks a network link as
 * down, so that watchLinks later announces its return. watchLinks works by repeated looks: it
 * drains each device's messages, then compares the link with the state and connection count kept
 * in kivo.core. One notice is held at a time, and keepPortNotice redraws it while its time lasts.
 */
#include "app/link_notices.h"

#include <cctype>

#include "app/link_status.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"

namespace kivo {

namespace {

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string channelName(const Kivo& kivo, int channel) {
  // Four characters keep COM1 whole and cut a longer name; only an empty name falls back to COM
  // and the channel number.
  std::string name = left(channel == 1 ? kivo.settings.tncPort : kivo.settings.port2Name, 4);
  return name.empty() ? "COM" + intText(channel) : name;
}

void tell(Kivo& kivo, const std::string& text) {
  if (kivo.dev.report) kivo.dev.report(text);
}

// Row-1 notices are 21 characters wide, as the station's own are.
void notice(Kivo& kivo, const std::string& text) {
  // Replaces the notice held before, so of two in one pass the later one stays. The deadline
  // counts from now: a notice at time 100 runs to 110.
  kivo.core.portNotice = padTo(left(text, 21), 21);
  kivo.core.portNoticeUntil = kivo.core.now + portNoticeSeconds;
  showNotice(kivo, kivo.core.portNotice);
}

}  // namespace

bool isNetworkLink(const std::string& description) {
  // Nine characters are enough because the longest prefix, kiss-tcp:, has nine. The unsigned char
  // cast below keeps tolower defined for bytes above 127.
  std::string d = left(description, 9);
  for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* prefix : {"kiss-tcp:", "aprsis:", "gpsd:", "tcp:"})
    if (d.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string portProblemNotice(const std::string& portName, const std::string& why, std::string& hint) {
  // Cleared first, so a reason that matches none of the tests gives "did not open" with an empty
  // hint. The tests run in order and the first match decides.
  hint.clear();
  if (has(why, "No such file or directory") || has(why, "No such device")) {
    hint = "check the device name given with --com1/--com2 and that it is plugged in";
    return " " + portName + " no such device";
  }
  if (has(why, "Permission denied") || has(why, "Operation not permitted")) {
    hint =
        "your user may not open it: add it to the dialout group (sudo adduser $USER dialout) "
        "and log in again";
    return " " + portName + " no permission";
  }
  if (has(why, "baud rate") || has(why, "Invalid argument")) {
    hint = "choose a baud rate the port takes (SETUP, or the first-run questions)";
    return " " + portName + " bad baud rate";
  }
  if (has(why, "Inappropriate ioctl")) {
    hint = "the device is not a serial port";
    return " " + portName + " not a port";
  }
  if (has(why, "refused") || has(why, "unreachable") || has(why, "resolve") || has(why, "timed out")) {
    hint = "the device keeps trying to connect";
    return " " + portName + " link down";
  }
  return " " + portName + " did not open";
}

void reportPortError(Kivo& kivo, int channel) {
  const std::string& error = kivo.core.portError[static_cast<size_t>(channel)];
  if (error.empty()) return;
  std::string hint;
  // Called for the hint alone; showPortProblems asks again for the short notice when it draws it.
  portProblemNotice(channelName(kivo, channel), error, hint);
  tell(kivo, error);
  if (!hint.empty()) tell(kivo, channelName(kivo, channel) + ": " + hint);
  std::string todo;
  const std::string words = reasonInWords(error, todo);
  // reasonInWords returns its input unchanged when it knows no better words. The part up to the
  // first ": " is then dropped: "/dev/x: Some error" is noted as "Some error".
  noteLinkProblem(kivo, channel, words == error ? error.substr(error.find(": ") + 2) : words, todo);
  // A network device that did not connect keeps trying: its return is news.
  SerialPort* port = kivo.dev.channel[static_cast<size_t>(channel)];
  // With -1 stored, watchLinks takes the step to 1 as a return and says "link back"; from 0 it
  // would pass in silence.
  if (port && isNetworkLink(port->describe())) kivo.core.linkState[static_cast<size_t>(channel)] = -1;
}

void showPortProblems(Kivo& kivo) {
  // Channel 2 goes first because each notice replaces the one before: when both ports failed,
  // channel 1's stays on screen.
  for (int ch = 2; ch >= 1; --ch) {
    const std::string& error = kivo.core.portError[static_cast<size_t>(ch)];
    if (error.empty()) continue;
    std::string hint;
    notice(kivo, portProblemNotice(channelName(kivo, ch), error, hint));
  }
}

void watchLinks(Kivo& kivo) {
  for (int ch = 1; ch <= 2; ++ch) {
    SerialPort* port = kivo.dev.channel[static_cast<size_t>(ch)];
    if (!port) continue;
    // In single-port modes both channels are the same device: say it once.
    if (ch == 2 && port == kivo.dev.channel[1]) continue;
    const std::string name = channelName(kivo, ch);
    // Asks until the text comes back empty, so several waiting messages are all reported in one
    // pass; row 1 keeps the last.
    for (std::string text = port->takeNotice(); !text.empty(); text = port->takeNotice()) {
      tell(kivo, name + ": " + text);
      notice(kivo, " " + name + " " + left(text, text.find(':')));
      if (text.rfind("receive-only: APRS-IS did not verify", 0) == 0)
        noteLinkProblem(kivo, ch, "passcode refused: receive-only",
                        "check the passcode (aprsis-passcode in the station file)", true);
      else if (text.rfind("server full: ", 0) == 0)
        noteLinkProblem(kivo, ch, text.substr(0, text.find(';')),
                        "the station tries again (a rotate. server name finds one with room)");
    }
    const std::string described = port->describe();
    if (!isNetworkLink(described)) continue;
    int& state = kivo.core.linkState[static_cast<size_t>(ch)];
    // An open port with a link error counts as down. A receive-only link counts as up here.
    const int now = port->isOpen() && port->linkError() == 0 ? 1 : -1;
    uint64_t& seen = kivo.core.linkConnections[static_cast<size_t>(ch)];
    const uint64_t count = port->connections();
    // The state alone misses a drop and return between two looks, but the count shows it: up
    // before, up now, and 3 connections grown to 4. The stored state must already be up, so a
    // first connection is not told as a return.
    const bool reconnected = state > 0 && now > 0 && count > seen;
    seen = count;
    if (reconnected) {
      // Down and back between two looks: still news, and a reason to
      // look at the link if it happens often.
      tell(kivo, name + ": link down and back: " + described);
      notice(kivo, " " + name + " link back");
      continue;
    }
    // Past this line the state has changed. From 0 to 1, the first look at a working link, neither
    // branch below runs and the state is just stored.
    if (now == state) continue;
    if (now < 0) {
      std::string why = port->errorText();
      tell(kivo, name + ": link down: " + described + (why.empty() ? "" : " (" + why + ")"));
      notice(kivo, " " + name + " link down");
      std::string todo;
      // Without a reason from the device no problem is recorded; the notice above still tells of
      // the drop.
      if (!why.empty()) noteLinkProblem(kivo, ch, reasonInWords(why, todo), todo);
    } else if (state < 0) {
      endLinkProblem(kivo, ch);
      tell(kivo, name + ": link back: " + described);
      notice(kivo, " " + name + " link back");
    }
    state = now;
  }
}

void keepPortNotice(Kivo& kivo) {
  const CoreState& c = kivo.core;
  // Subtracting portNoticeSeconds gives back the time the notice came. If the clock falls below
  // that, the notice ends rather than staying until the clock catches up.
  if (!c.portNotice.empty() && c.now >= c.portNoticeUntil - portNoticeSeconds && c.now < c.portNoticeUntil)
    showNotice(kivo, c.portNotice);
}

}  // namespace kivo
