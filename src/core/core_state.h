#pragma once
// Start-up and main-loop state, the clock fields and the error trap's record.
#include <array>
#include <string>

namespace kivo {

struct CoreState {
  std::string versionText = "5.06a";
  std::string screenType = "EGA";  // "EGA" or "CGA"
  int monoFallback = 0;
  double verticalCenter = 175;
  double verticalScale = 1;
  std::string screenName = "OTHR";
  std::string mapListName = "MAPLIST.kvo";
  std::string configFileName = "\\CFIG506.KVO";
  std::string commandLine;  // what followed the program name (for "/XXX")

  // Error trap.
  std::string currentFileName;
  int lastErrorCode = 0;
  int errorCount = 0;

  // Clock fields.
  double now = 0;
  std::string dtg = "000000";
  std::string dtgPadded = "000000 ";
  std::string entryStamp = "z000000";
  int dayNow = 0, hourNow = 0, minuteNow = 0;

  double lastHousekeeping = 0;
  double lastKeyTime = 0;
  double lastSensorPoll = 0;
  double dtrDropTime = 0;
  double lastWxDfPoll = 0;
  int tncMcrPort = 0x3FC;
  int queriesToSend = 0;
  int bandFactor = 1;
  int netconIndex = 0;
  double netconPeriod = 0;
  double lastNetconTime = 0;
  int alarmOn = 0;
  int alarmStation = -1;
  std::string pendingAckText;
  double pendingAckTime = 0;
  std::array<std::string, 3> portError{};  // why a serial channel did not open
  int courseEntryStation = 0;  // station whose course the Ins key enters
  std::array<std::string, 42> keyLabels{};  // the on-screen help panel
  std::string keyText;   // the key being handled, upper-cased
  int newUser = 0;         // the first-run dialogue ran at this start
  int promptFrameColour = 0;  // colour of the row-23 box when no prompt is open
  int fatalError = 0;         // set when the fatal page ended the run
  int diagLatest = 0, diagPosition = 0;  // list indices in use, for the fatal page
  bool quitRequested = false;
  bool running = false;
};

}  // namespace kivo
