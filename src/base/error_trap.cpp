#include "base/error_trap.h"

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "platform/input_wake.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/serial.h"

namespace kivo {

std::string errorNoticeText(const Kivo& kivo, int code) {
  switch (code) {
    case errDeviceIo:
      return "  I/O-glitch-";
    case errBufferOverflow:
      return " Comm-buffer-overflow";
    case errFileNotFound:
      return kivo.core.currentFileName + "-NotFound";
    case errBadFileNumber:
      return kivo.core.currentFileName + "-Bad#";
    case errBadName:
      return kivo.core.currentFileName + "-BadName";
    case errDiskFull:
      return kivo.core.currentFileName + "-DiskFull";
    case errPermission:
    case errPathFileAccess:
      return kivo.core.currentFileName + "-NoAccess";
    case errFileTooLarge:
      return kivo.core.currentFileName + "-TooLarge";
    case errPathNotFound:
      return "ERROR! Check your KIVO SUBDIRECTORIES";
    case errSyntax:
      return "SYNTAX-error";
    default:
      return "";
  }
}

namespace {

// The diagnostic page of an error nobody expected. The operator reads it and
// hits RETURN; the station then stops (saving what it knows on the way out).
void fatalPage(Kivo& kivo, int code) {
  Screen& s = kivo.dev.screen;
  // Raised beneath a dialogue, the page is shown all the same.
  kivo.core.screenHeld = false;
  s.setColour(colours::white, colours::black);
  s.print("");
  s.print("KIVO error number = " + intText(code) + ".  Here are Variables:");
  s.print("LM,PM: " + intText(kivo.core.diagLatest) + " " + intText(kivo.core.diagPosition));
  s.print("a,I,J,K: " + intText(kivo.core.errorCount) + " " + intText(kivo.core.lastErrorCode) + " " +
          intText(kivo.core.queriesToSend) + " " + intText(kivo.core.netconIndex));
  s.print("X,Y,X1,Y1 " + intText(s.penX) + " " + intText(s.penY));
  s.print("A$ " + left(kivo.tnc.lineText, 70));
  s.print("OOOPS!  Sorry, Found a bug!.  Hit RETURN to return to DOS", false);
  while (!stopRequested(kivo)) {
    const uint64_t mark = inputMark();
    std::string k = pollKey(kivo);
    if (k == "\r") break;
    // The station keeps hearing and answering until the operator has read
    // the page (the step does nothing inside the loop's own work).
    if (k.empty()) runBackgroundStep(kivo, mark, 0.05);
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
  if (code == errDeviceIo) {
    s.print(errorNoticeText(kivo, code), false);
    return TrapAction::Retry;
  }
  if (code == errBufferOverflow) {
    if (!kivo.settings.gpsAttached) s.print(errorNoticeText(kivo, code), false);
    return TrapAction::Retry;
  }
  if (!kivo.settings.quiet) {
    kivo.dev.speaker->tone(800, 3);
    kivo.dev.speaker->tone(400, 3);
  }
  switch (code) {
    case errFileNotFound:
    case errBadFileNumber:
    case errBadName:
    // A full disk or a file the station may not touch is an operator's
    // matter, not a fault in the station: say so and go on.
    case errDiskFull:
    case errPermission:
    case errPathFileAccess:
    case errFileTooLarge:
      s.print(errorNoticeText(kivo, code), true);
      return TrapAction::Continue;
    case errPastEnd:
      return TrapAction::Continue;
    case errPathNotFound:
      s.print(errorNoticeText(kivo, code), false);
      return TrapAction::Continue;
    case errSyntax:
      s.print(errorNoticeText(kivo, code), false);
      fatalPage(kivo, code);
      return TrapAction::Fatal;
    default:
      fatalPage(kivo, code);
      return TrapAction::Fatal;
  }
}

TrapAction trapFileError(Kivo& kivo, const std::string& fileName, int code) {
  kivo.core.currentFileName = fileName;
  return trapError(kivo, code);
}

}  // namespace kivo
