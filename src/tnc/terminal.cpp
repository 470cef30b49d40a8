#include "tnc/terminal.h"

#include "base/colours.h"
#include "base/core_fields.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "platform/input_wake.h"
#include "base/text.h"
#include "tnc/tnc_link.h"

namespace kivo {

namespace {

constexpr double secondsPerDay = 86400;

// Shows what a port sent the way a dumb terminal would: CR or LF ends the
// line (CR LF counts once), backspace steps back, other control bytes are
// not drawn. Returns whether the last byte was a CR.
bool printPortText(Screen& s, const std::string& text, bool afterCr) {
  for (unsigned char ch : text) {
    if (ch == '\n') {
      if (!afterCr) s.print("", true);
      afterCr = false;
      continue;
    }
    afterCr = ch == '\r';
    if (ch == '\r') {
      s.print("", true);
    } else if (ch == '\b') {
      if (s.cursorCol() > 1) s.locate(s.cursorRow(), s.cursorCol() - 1);
    } else if (ch >= 32 && ch != 127) {
      s.print(std::string(1, static_cast<char>(ch)), false);
    }
  }
  return afterCr;
}

// The local picture of a backspace (the station printed cursor-left,
// blank, cursor-left): the character before the cursor is blanked.
void showBackspace(Screen& s) {
  if (s.cursorCol() <= 1) return;
  int row = s.cursorRow(), col = s.cursorCol() - 1;
  s.locate(row, col);
  s.print(" ", false);
  s.locate(row, col);
}

void idle(Kivo& kivo) { kivo.dev.clock->sleep(0.02); }

}  // namespace

double idleTimeout(const Kivo& kivo) { return 120 + 120 * kivo.core.bandFactor; }

void commMode(Kivo& kivo) {
  std::string answer = menuPrompt(kivo, "COMMunicate with GPS, WX, DF or TNC port");
  if (answer == "G" || answer == "W" || answer == "D") sensorTerminal(kivo);
  else tncTerminal(kivo, "");
}

void sensorTerminal(Kivo& kivo) {
  const Settings& st = kivo.settings;
  if (!st.gpsAttached && !st.wxAttached && !st.dfAttached) return;
  Screen& s = kivo.dev.screen;
  Terminal& t = kivo.terminal;
  SerialPort* port = kivo.dev.channel[2];
  s.clear();
  s.printAt(25, 41, "[ ***  Hit ESC to return to KIVO *** ]", s.foreground(), s.background());
  s.locate(1, 1);
  bool lineStart = true, afterCr = false;
  t.sensorColumn = 1;
  // The TNC port is free meanwhile: the station goes on hearing, answering
  // and sending beneath; only the sensor port is the operator's.
  t.sensorPortHeld = true;
  while (!stopRequested(kivo)) {
    const uint64_t mark = inputMark();
    std::string key = pollKey(kivo);
    if (key == "\x1b") break;
    if (key.size() == 1) {
      if (lineStart) {
        s.printAt(25, 1, repeat(' ', 80), s.foreground(), s.background());
        t.sensorColumn = 1;
        lineStart = false;
      }
      if (key != "\r") {
        s.printAt(25, t.sensorColumn, key, s.foreground(), s.background());
        if (t.sensorColumn < 80) ++t.sensorColumn;
      }
      if (port) port->write(key);
      if (key == "\r") {
        if (port) port->write("\n");
        lineStart = true;
        s.locate(24, 1);
      }
      continue;
    }
    // Data from the device shows only between typed lines.
    if (lineStart && port && port->waiting() > 0) {
      afterCr = printPortText(s, port->readAll(), afterCr);
      continue;
    }
    runBackgroundStep(kivo, mark, 0.02);
  }
  t.sensorPortHeld = false;
  s.clear();
  s.print("Enter next KIVO command...", false);
}

namespace {

// Clears the screen for the operator and sets the TNC up to talk to them.
void openTerminal(Kivo& kivo, const std::string& header) {
  Screen& s = kivo.dev.screen;
  Terminal& t = kivo.terminal;
  t.terminalHeader = header;
  writeTnc(kivo, "\x03\r\n");
  s.clear();
  s.print(header, true);
  s.print("", true);
  setMessageWindowShown(kivo.core, false);
  sendTnc(kivo, "FLOW on");
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "BK off");
  pacedWait(kivo, 0.02);
  sendTnc(kivo, "Echo ON");
  pacedWait(kivo, 0.02);
  if (header.rfind("*** CONN", 0) == 0) {
    pacedWait(kivo, 0.2);
    sendTnc(kivo, "K");
  }
  s.printAt(25, 1, "**** POSITION monitoring is disabled.   To return to program, hit ESCAPE  ****", s.foreground(),
            s.background());
  kivo.tnc.lineBuffer.clear();
  flushTnc(kivo);
}

// Passes keys to the TNC and its text to the screen until the operator
// leaves or the terminal stands idle.
void typeToTnc(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  Terminal& t = kivo.terminal;
  t.stillConnected = false;
  s.locate(1, 1);
  double timeout = idleTimeout(kivo);
  t.idleDeadline = now(kivo) + timeout;
  t.afterBackspace = false;
  bool afterCr = false;
  SerialPort* port = kivo.dev.channel[1];
  while (!stopRequested(kivo)) {
    if (port && port->waiting() > 0) {
      std::string text = port->readAll();
      // The TNC echoes a deleted character as "\"; the local display
      // already showed the deletion.
      if (!(t.afterBackspace && text == "\\")) afterCr = printPortText(s, text, afterCr);
      continue;
    }
    std::string key = pollKey(kivo);
    double n = now(kivo);
    // Past midnight the clock starts again from 0: move the deadline with it
    // so that an unattended terminal still closes.
    if (t.idleDeadline - n > timeout + 1) t.idleDeadline -= secondsPerDay;
    if (key.empty()) {
      if (n > t.idleDeadline) break;
      idle(kivo);
      continue;
    }
    t.idleDeadline = n + timeout;
    if (key == extendedKey(scan::AltX)) {
      t.stillConnected = true;
      break;
    }
    if (key == "\x1b") break;
    // Other extended keys have no byte a TNC would understand.
    if (key.size() != 1) continue;
    writeTnc(kivo, key);
    if (key == "\b") {
      showBackspace(s);
      t.afterBackspace = true;
    } else {
      t.afterBackspace = false;
    }
  }
}

// Sets the TNC back for the station unless the connection is kept.
void leaveTerminal(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  Terminal& t = kivo.terminal;
  if (!t.stillConnected) {
    sendCtrlC(kivo);
    pacedWait(kivo, 0.02);
    sendTnc(kivo, "Echo OFF");
    pacedWait(kivo, 0.02);
    sendTnc(kivo, "FLOW off");
    pacedWait(kivo, 0.02);
    sendTnc(kivo, "MCON off");
    pacedWait(kivo, 0.02);
    sendTnc(kivo, "D");
    sendTnc(kivo, "CONV");
  }
  s.clear();
  s.print("KIVO HAS RESUMED PROCESSING...", false);
  s.locate(23, 1);
  s.print("Enter next KIVO command...", false);
}

}  // namespace

void tncTerminal(Kivo& kivo, const std::string& header) {
  Screen& s = kivo.dev.screen;
  openTerminal(kivo, header);
  bool ega = kivo.core.screenType == "EGA";
  // White on blue: the background is colour 0 shown blue, so the whole
  // screen turns blue, not only the cells printed from now on.
  const uint32_t background = s.rgb(colours::black);
  if (ega) {
    s.setColour(colours::white, colours::black);
    s.setPaletteColour(colours::black, egaDisplayColour(1));
  }
  typeToTnc(kivo);
  if (ega) {
    s.setColour(colours::white, colours::black);
    s.setPaletteColour(colours::black, background);
  }
  leaveTerminal(kivo);
}

}  // namespace kivo
