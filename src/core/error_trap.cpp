#include "core/error_trap.h"

#include "core/kivo.h"
#include "core/prompts.h"
#include "core/station.h"
#include "core/text.h"

namespace kivo {

std::string errorNoticeText(const Kivo& kivo, int code) {
  switch (code) {
    case 57: return "  I/O-glitch-";
    case 69: return " Comm-buffer-overflow";
    case 53: return kivo.core.currentFileName + "-NotFound";
    case 52: return kivo.core.currentFileName + "-Bad#";
    case 64: return kivo.core.currentFileName + "-BadName";
    case 61: return kivo.core.currentFileName + "-DiskFull";
    case 70:
    case 75: return kivo.core.currentFileName + "-NoAccess";
    case 76: return "ERROR! Check your KIVO SUBDIRECTORIES";
    case 2: return "SYNTAX-error";
    default: return "";
  }
}

namespace {

// The diagnostic page of an error nobody expected. The operator reads it and
// hits RETURN; the station then stops (saving what it knows on the way out).
void fatalPage(Kivo& kivo, int code) {
  Screen& s = kivo.dev.screen;
  s.setColour(15, 0);
  s.print("");
  s.print("KIVO error number = " + intText(code) + ".  Here are Variables:");
  s.print("LM,PM: " + intText(kivo.core.diagLatest) + " " + intText(kivo.core.diagPosition));
  s.print("a,I,J,K: " + intText(kivo.core.errorCount) + " " + intText(kivo.core.lastErrorCode) + " " +
          intText(kivo.core.queriesToSend) + " " + intText(kivo.core.netconIndex));
  s.print("X,Y,X1,Y1 " + intText(s.penX) + " " + intText(s.penY));
  s.print("A$ " + left(kivo.tnc.lineText, 70));
  s.print("OOOPS!  Sorry, Found a bug!.  Hit RETURN to return to DOS", false);
  while (!stopRequested(kivo)) {
    std::string k = pollKey(kivo);
    if (k == "\r") break;
    if (k.empty()) kivo.dev.clock->sleep(0.05);
  }
  kivo.core.fatalError = code;
  kivo.core.quitRequested = true;
}

}  // namespace

TrapAction trapError(Kivo& kivo, int code) {
  CoreState& core = kivo.core;
  core.lastErrorCode = code;
  kivo.dev.screen.locate(1, 60);
  ++core.errorCount;
  Screen& s = kivo.dev.screen;
  if (code == 57) {
    s.print(errorNoticeText(kivo, code), false);
    return TrapAction::Retry;
  }
  if (code == 69) {
    if (!kivo.settings.gpsAttached) s.print(errorNoticeText(kivo, code), false);
    return TrapAction::Retry;
  }
  if (!kivo.settings.quiet) {
    kivo.dev.speaker->tone(800, 3);
    kivo.dev.speaker->tone(400, 3);
  }
  switch (code) {
    case 53:
    case 52:
    case 64:
    // A full disk or a file the station may not touch is an operator's
    // matter, not a fault in the station: say so and go on.
    case 61:
    case 70:
    case 75:
      s.print(errorNoticeText(kivo, code), true);
      return TrapAction::Continue;
    case 62:
      return TrapAction::Continue;
    case 76:
      s.print(errorNoticeText(kivo, code), false);
      return TrapAction::Continue;
    case 2:
      s.print(errorNoticeText(kivo, code), false);
      fatalPage(kivo, code);
      return TrapAction::Fatal;
    default:
      fatalPage(kivo, code);
      return TrapAction::Fatal;
  }
}

}  // namespace kivo
