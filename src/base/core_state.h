#pragma once
// Start-up and main-loop state, the clock fields and the error trap's record.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;
class Screen;

// The screen on view (CoreState::screenName), by the names the station
// gives them.
constexpr std::string_view screenMap = "MAP";
constexpr std::string_view screenView = "VIEW";   // raw monitored packets
constexpr std::string_view screenOther = "OTHR";  // a page or dialogue
constexpr std::string_view screenLatest = "LSL";  // the LATEST list
constexpr std::string_view screenHeardLog = "LSH";
constexpr std::string_view screenDigipeaters = "LSD";
constexpr std::string_view screenDxMail = "DXmsgs";
constexpr std::string_view screenPositions = "POSITS";  // the P-list
constexpr std::string_view screenAll = "ALL";
constexpr std::string_view screenMessages = "MSGS";
constexpr std::string_view screenMail = "MAIL";
constexpr std::string_view screenBulletins = "BLTNS";
// A track file being opened: no screen yet, so the map is drawn afresh.
constexpr std::string_view screenNone = "none";

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): grouped by meaning; one per station
struct CoreState {
  std::string versionText = "5.06a";
  std::string screenType = "EGA";  // "EGA" or "CGA"
  bool monoFallback = false;
  double verticalCenter = 175;
  double verticalScale = 1;
  std::string screenName{screenOther};
  bool messageWindowShown = false;  // the message window is drawn over the screen
  std::string mapListName = "MAPLIST.kvo";
  std::string configFileName = "\\CFIG506.KVO";
  std::string commandLine;           // what followed the program name (for "/XXX")
  bool modernFormatsSwitch = false;  // --modern-formats: on, whatever the file says
  int configLinesRead = 0;           // lines the configuration file held, up to 38
  bool configDamaged = false;        // told once more when the station is up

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
  // "yyyy-mm" of the same moment as dtg: the month folder of logs and tracks.
  std::string monthNow = "0000-00";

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
  bool alarmOn = false;
  int alarmStation = -1;
  std::array<std::string, 3> portError{};  // why a serial channel did not open
  std::array<int, 3> linkState{};          // network link of a channel: 1 up, -1 down, 0 not seen yet
  // A channel's link problem in words and what to do about it, shown on
  // the map until the link is well again or the operator clears it.
  std::array<std::string, 3> linkProblem{};
  std::array<std::string, 3> linkHint{};
  std::array<bool, 3> linkProblemCleared{};
  std::array<bool, 3> linkProblemReceiveOnly{};  // the problem is a refused passcode, not a dead link
  std::string stationFileProblem;                // the station file's first bad line, "" when it read
  std::array<uint64_t, 3> linkConnections{};     // its connection count at the last look
  std::string portNotice;                        // the last port or link notice, kept up for a while
  double portNoticeUntil = -1;
  int courseEntryStation = 0;               // station whose course the Ins key enters
  std::array<std::string, 42> keyLabels{};  // the on-screen help panel
  std::string keyText;                      // the key being handled, upper-cased
  // The answer of the last one-key wait (waitKey) and whether one came since
  // the dispatcher last looked: after a menu, the answer is the command.
  std::string lastAnswer;
  bool answered = false;
  bool newUser = false;                  // the first-run dialogue ran at this start
  int promptFrameColour = 0;             // colour of the row-23 box when no prompt is open
  int fatalError = 0;                    // set when the fatal page ended the run
  int diagLatest = 0, diagPosition = 0;  // list indices in use, for the fatal page
  bool quitRequested = false;
  // The housekeeping pass, set by the application for the long waits below
  // it (runHousekeeping).
  void (*housekeeping)(Kivo&) = nullptr;
  // The loop's own work (receive, acks, schedule, sensors, clock) for one
  // pass while a dialogue waits for the operator, set by the application
  // (runBackgroundStep). `inputMark` was taken before the keys were looked
  // at; the step then sleeps at most `maxSleep` seconds.
  void (*backgroundStep)(Kivo&, uint64_t inputMark, double maxSleep) = nullptr;
  int backgroundDepth = 0;  // inside the background step: it never nests
  // Inside the main loop's own work (received lines, sensors): a wait there
  // (a map notice while a heard station moves the map) runs no step.
  int loopWorkDepth = 0;
  // The screen as the dialogue left it: the window shows this while the
  // background step runs, and the screen is put back to it afterwards.
  std::shared_ptr<Screen> heldScreen;
  bool screenHeld = false;
  // Lines were stored while a dialogue had the screen: the map shows them
  // when the dialogue closes.
  bool screenStale = false;
  bool running = false;
};

}  // namespace kivo
