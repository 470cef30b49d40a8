#include "app/station.h"

#include <chrono>
#include <cstdlib>

#include "app/config.h"
#include "base/colours.h"
#include "base/error_trap.h"
#include "app/keys.h"
#include "base/kivo.h"
#include "app/link_notices.h"
#include "app/link_status.h"
#include "app/station_file.h"
#include "app/station_links.h"
#include "base/core_fields.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/status.h"
#include "base/text.h"
#include "datafiles/log_folders.h"
#include "map/local_maps.h"
#include "map/map_list.h"
#include "map/plotting.h"
#include "platform/input_wake.h"
#include "messaging/messages.h"
#include "reception/classifier.h"
#include "reception/dx_spots.h"
#include "sensors/stored_position.h"
#include "sensors/direction_finding.h"
#include "sensors/gps.h"
#include "sensors/weather.h"
#include "screens/list_screens.h"
#include "stations/lists.h"
#include "tnc/modern_send.h"
#include "tnc/scheduler.h"
#include "tnc/tnc_link.h"
#include "base/position_text.h"
#include "map/view.h"
#include "stations/list_edits.h"
#include "base/settings_fields.h"

namespace kivo {

namespace {

void backgroundStep(Kivo& kivo, uint64_t inputSeen, double maxSleep);

// Net-control cycling: the scan start moves on by one record each cycle, and
// the first object found from there goes out as a live object.
void netconCycleStep(Kivo& kivo) {
  CoreState& c = kivo.core;
  const StationLists& lists = kivo.lists;
  c.netconIndex += 1;
  if (c.netconIndex > lists.pCount) c.netconIndex = 1;
  for (int i = c.netconIndex; i <= lists.pCount && i <= lists.pListLast(); ++i) {
    if (field(lists.pList[static_cast<size_t>(i)], plist::type) == "*") {
      objectStepFor(kivo, i, '+', Force::All);
      // The forced send spends an X a menu asked for, as a pass would.
      requestTransmit(kivo.schedule, Force::None);
      break;
    }
  }
}

// The alarm station moved: select it and bring it into the middle of the map.
void selectAlarmStation(Kivo& kivo) {
  const StationLists& lists = kivo.lists;
  int a = kivo.core.alarmStation;
  if (a < 0 || a > lists.pCount || lists.hookedPosition == a) return;
  hookPosition(kivo.lists, a);
  std::string name;
  double lat = 0, lon = 0;
  PositionFromRecord(lists.pList[static_cast<size_t>(a)], name, lat, lon);
  if (lat == 0 && lon == 0) return;
  centreOn(kivo.map, lat, lon);
  if (kivo.core.screenName == screenMap) SelectMapForView(kivo);
}

// A new weather or DF reading went into the own record's text: store the
// record again so the scheduler and the map see it.
void restoreOwnRecord(Kivo& kivo) { StorePositionRecord(kivo, 0, rtrim(kivo.lists.pList[0])); }

void selectScreenMode(Kivo& kivo) {
  CoreState& c = kivo.core;
  Screen& s = kivo.dev.screen;
  if (s.setMode(ScreenMode::Ega640x350)) return;
  c.screenType = "CGA";
  c.verticalCenter = 100;
  c.verticalScale = 0.571429;
  if (s.setMode(ScreenMode::Cga640x200)) return;
  c.monoFallback = true;
  s.setMode(ScreenMode::Mono640x200);
}

std::string configExtension(const std::string& commandLine) {
  size_t slash = commandLine.find('/');
  if (slash == std::string::npos) return "KVO";
  return commandLine.substr(slash + 1, 3);
}

int openPort(Kivo& kivo, int channel, const std::string& paramText, size_t bufferSize) {
  std::string error;
  int err = openSerialChannel(kivo.dev, channel, paramText, bufferSize, error);
  if (err != 0) {
    kivo.core.portError[channel] = error;
    std::string saved = kivo.core.currentFileName;
    setCurrentFile(kivo.core, left(paramText, 4));
    trapError(kivo, err);
    setCurrentFile(kivo.core, saved);
    reportPortError(kivo, channel);
  }
  return err;
}

}  // namespace

const char* titleNotice(bool modern) {
  // Today the station keeps hearing and sending beneath a dialogue (see
  // backgroundStep); the classic title line says otherwise, so it is kept
  // for the classic formats only.
  return modern ? " ***|  Packets are heard, acked and sent on time while PROMPTS are visible |***"
                : " ***|  Packet Processing is SUSPENDED while blue-boxed PROMPTS are visible |***";
}

void showTitle(Kivo& kivo) {
  DrawTitleScreen(kivo);
  Screen& s = kivo.dev.screen;
  s.locate(25, 1);
  s.print(titleNotice(kivo.settings.modernFormats || kivo.core.modernFormatsSwitch), false);
}

void takeCommandLine(Kivo& kivo, const std::string& configSwitch, bool modernFormats) {
  kivo.core.commandLine = configSwitch;
  kivo.core.modernFormatsSwitch = modernFormats;
}

void takeListCapacity(Kivo& kivo, int capacity) { kivo.settings.listCapacity = capacity; }

namespace {

// A cleared screen, the title and the settings a configuration file may change.
void startScreen(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  Screen& s = kivo.dev.screen;
  s.clear();
  setScreenName(c, screenOther);
  kivo.dev.speaker->setBackground(true);
  c.mapListName = "MAPLIST.kvo";
  c.screenType = "EGA";
  c.verticalCenter = 175;
  c.verticalScale = 1;
  selectScreenMode(kivo);

  st.txEnabled = st.uplinksEnabled = st.beaconsOnly = st.drEnabled = st.logEnabled = true;
  st.filterOff = false;
  st.hfBand = false;
  setUnprotoPath(st, "RELAY");
  if (st.maxTxPeriod < 300) st.maxTxPeriod = 750;
  updateClock(kivo);
  showTitle(kivo);
}

void setUpLists(Kivo& kivo) {
  CoreState& c = kivo.core;
  setAlarmStation(c, -1);
  stopTracking(kivo.lists);
  initStationLists(kivo);
  setTxPeriods(kivo.schedule, 120, 30);
  fillKeyLabels(kivo);
  LoadMapList(kivo);
}

// The configuration and station files, or the first-run dialogue without them.
void readSettings(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  Screen& s = kivo.dev.screen;
  c.configFileName = "\\CFIG506." + configExtension(c.commandLine);

  int h = s.cellHeight();
  s.box(0, 24 * h, 639, 25 * h - 1, colours::lightCyan);
  st.linkType = "TNC";
  setLastError(c, 0);
  s.locate(22, 3);
  st.sensorPeriod = 30;
  st.sensorTxPeriod = 600;

  readConfig(kivo);
  readStationSettings(kivo);
  applySavedLinks(kivo);
  if (configNeedsFirstRun(kivo)) {
    setLastError(c, 0);
    firstRunDialogue(kivo);
  }
  transmitOnlyWithTnc(st);
  // The command line wins over the file, before the TNC is set up.
  if (c.modernFormatsSwitch) st.modernFormats = true;
  // The file may have turned today's formats on after the title went up.
  if (s.textAt(25, 1, 79) == titleNotice(false)) {
    s.locate(25, 1);
    s.print(titleNotice(st.modernFormats), false);
  }
  setLastError(c, 0);
}

void startOwnStation(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  Screen& s = kivo.dev.screen;
  c.courseEntryStation = 0;
  s.locate(25, 1);

  if (st.linkType == "TNC") setTncCall(kivo, rtrim(field(ownStationRecord(kivo), plist::call)));
  setLatestRecord(
      kivo.lists, 0,
      padTo(st.myCallPadded + " " + c.dtgPadded + c.entryStamp + "/KIVO " + c.versionText + " on line.", 120));
  takeHomeView(kivo.map);
}

void openLinks(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  if (st.tncEnabled) {
    openPort(kivo, 1, st.tncPort + st.tncBaud + ",N,8,1,CS0,DS0,CD0", 2048);
    c.tncMcrPort = mid(st.tncPort, 4, 1) == "2" ? 0x2FC : 0x3FC;
    initTnc(kivo);
    c.queriesToSend = 2;
  }
  if (st.port2At600Baud) st.port2Baud = "600";
  if (st.gpsAttached || st.wxAttached || st.dfAttached || st.port2At600Baud)
    openPort(kivo, 2, st.port2Name + st.port2Baud + ",N,8,1,CS0,DS0,CD0", 1024);

  firstTransmissionsAt(kivo.schedule, now(kivo) + 2);

  if (st.tncEnabled) {
    // The set-up's answers are dropped; frames heard meanwhile are kept.
    flushTnc(kivo);
    endTncExchange(kivo);
  }
}

void showFirstScreen(Kivo& kivo) {
  CoreState& c = kivo.core;
  Screen& s = kivo.dev.screen;
  if (c.screenType == "EGA") s.setColour(colours::white, colours::black);
  if (c.newUser) showDefaultMapNotice(kivo);
  else drawStatusLine(kivo);
  showPortProblems(kivo);
  // The damage report at start-up is drawn over by the map: the notice
  // area keeps a reminder (the terminal has the whole text).
  if (c.configDamaged) showNotice(kivo, left(c.configFileName + "-Damaged", 21), colours::lightRed);
  // A station-file line that did not read is shown until a key, as a link problem is.
  if (!c.stationFileProblem.empty())
    noteFileProblem(kivo, c.stationFileProblem, "the default is used; correct the line (see the comment above it)");
  setCurrentFile(c, "COMM");
}

}  // namespace

bool startUp(Kivo& kivo) {
  CoreState& c = kivo.core;
  c.housekeeping = housekeeping;
  c.backgroundStep = backgroundStep;

  startScreen(kivo);
  setUpLists(kivo);
  if (stopRequested(kivo)) return false;  // without a map list the station cannot run
  readSettings(kivo);
  if (stopRequested(kivo)) return false;

  SelectMapForView(kivo);
  if (stopRequested(kivo)) return false;  // no map file at all
  startOwnStation(kivo);
  openLinks(kivo);
  showFirstScreen(kivo);
  c.running = true;
  return true;
}

void transmitPass(Kivo& kivo, Force force) {
  const SchedulePass pass = schedulerPass(kivo, force);
  if (pass.afterMidnight) restartMessageTimes(kivo);
  if (pass.stepsRan) messageStep(kivo, force);
  requestTransmit(kivo.schedule, Force::None);  // served
}

void housekeeping(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  c.lastHousekeeping = now(kivo);
  updateClock(kivo);
  // Log appends reach the disk for good once a minute, not at every line.
  if (kivo.dev.files) kivo.dev.files->syncAtMinute(c.minuteNow);
  // A disk running out is told while there is room, logging on or off.
  if (kivo.dev.files) checkDiskFloor(kivo);
  std::srand(static_cast<unsigned>(c.now * 1000));

  if (st.dxClusterMode && c.now - kivo.tnc.lastLineTime > 6) SortDxMail(kivo);

  if (c.netconIndex != 0 && c.now - c.lastNetconTime > c.netconPeriod) {
    netconCycleStep(kivo);
    c.lastNetconTime = c.now;
  }

  if (hourTickDue(kivo)) {
    HourTick(kivo);
    hourlyTimeMark(kivo);
    CancelOldBeamHeading(kivo);
  }

  if (c.alarmOn) {
    for (int i = 0; i < 10; ++i) {
      kivo.dev.speaker->tone(2000, 1);
      waitSeconds(kivo, 0.1);
    }
    if (c.alarmOn) selectAlarmStation(kivo);
  }

  if (st.screenSaverEnabled) {
    double idle = c.now - c.lastKeyTime;
    if (idle < 0) idle = -idle;
    if (idle > 300) {
      kivo.dev.screen.clear();
      kivo.dev.screen.locate(1, 1);
      kivo.dev.screen.print("ScrnSaved...", false);
    }
  }

  // A link that went down while the station only listens says so too,
  // not only at the next transmission.
  for (int ch = 1; ch <= 2; ++ch) {
    SerialPort* port = kivo.dev.channel[static_cast<size_t>(ch)];
    if (port && port->linkError() != 0) trapError(kivo, port->linkError());
  }
  watchLinks(kivo);

  transmitPass(kivo, kivo.schedule.forceTx);
  drawStatusBox(kivo);
  keepPortNotice(kivo);
  drawLinkStatus(kivo);

  // The APRS-IS servers take no general queries: today's mode asks only on radio.
  if (c.queriesToSend > 0 && st.modernFormats && tncIsAprsIs(kivo)) c.queriesToSend = 0;
  if (c.queriesToSend > 0 && st.txEnabled) {
    sendNotice(kivo);
    writeTnc(kivo, "?APRS?\r");
    --c.queriesToSend;
  }
  c.bandFactor = st.hfBand ? 2 : 1;
  const std::string heldAck = takeHeldAck(kivo);
  if (!heldAck.empty()) sendFrame(kivo, FrameKind::Message, heldAck);
}

namespace {

// Single-port mode: the GPS shares the TNC's port and is switched onto it
// while DTR is low.
void toggleSinglePort(Kivo& kivo) {
  CoreState& c = kivo.core;
  SerialPort* port = kivo.dev.channel[1];
  if (!port) return;
  int mcr = port->readModemControl();
  double sincePoll = c.now - c.lastSensorPoll;
  if (sincePoll < 0) sincePoll = -sincePoll;
  if ((mcr & mcrDtr) && sincePoll > kivo.settings.sensorPeriod) {
    showNotice(kivo, " Toggling for NMEA...", colours::lightGreen);
    port->writeModemControl(mcr & 0xFE);
    c.dtrDropTime = c.now;
  }
  double sinceDrop = c.now - c.dtrDropTime;
  if (sinceDrop < 0) sinceDrop = -sinceDrop;
  if (!(mcr & mcrDtr) && sinceDrop > 2) {
    port->writeModemControl(mcr | 3);
    noteSensorPoll(c, c.now);
  }
}

// Seconds until the loop has something of its own due: housekeeping, a
// buffered fix, a sensor poll. Input (bytes, keys, window events) wakes it
// sooner; the cap bounds what no one announces (signals, a simulated TNC).
double secondsUntilDue(Kivo& kivo) {
  const CoreState& c = kivo.core;
  const Settings& st = kivo.settings;
  const double t = now(kivo);
  auto left = [t](double then, double period) {
    double since = t - then;
    if (since < 0) since = -since;
    return period - since + 0.002;  // the checks want "more than"
  };
  double due = 0.5;
  auto upTo = [&due](double s) { due = s < due ? s : due; };
  upTo(left(c.lastHousekeeping, 5));
  if (kivo.sensors.pendingFixTime != 0) upTo(left(kivo.sensors.pendingFixTime, 1));
  SerialPort* sensor = kivo.dev.channel[2];
  if (st.gpsAttached) {
    if (sensor && sensor->waiting() > 40) upTo(left(c.lastSensorPoll, st.sensorPeriod));
  } else if (st.streetsOutput) {
    upTo(left(c.lastSensorPoll, st.sensorPeriod));
  } else if (st.hspMode) {
    upTo(0.02);
  } else if (st.wxAttached || st.dfAttached) {
    if (sensor && sensor->waiting() > 1) upTo(left(c.lastWxDfPoll, st.sensorPeriod));
  }
  return due < 0.001 ? 0.001 : due;
}

// Nothing to do: sleep until input arrives or something falls due instead of
// spinning. Serial data waits in the receive buffers meanwhile. The virtual
// clock keeps its short fixed step.
void idleWait(Kivo& kivo, uint64_t mark, double maxSleep = 0.5) {
  Clock& clock = *kivo.dev.clock;
  if (clock.isVirtual()) {
    clock.sleep(maxSleep < 0.02 ? maxSleep : 0.02);
    return;
  }
  double due = secondsUntilDue(kivo);
  waitForInput(kivo.dev.display.get(), mark, due < maxSleep ? due : maxSleep);
}

}  // namespace

namespace {

// The loop's own work for one pass, in two parts around the key the main
// loop takes between them: housekeeping, a buffered fix and received lines;
// then the sensors. Neither waits for the operator. True when it had
// something to do.
bool receiveStep(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  setLastError(c, 0);
  double t = now(kivo);
  double sinceHousekeeping = t - c.lastHousekeeping;
  if (sinceHousekeeping < 0) sinceHousekeeping = -sinceHousekeeping;
  if (sinceHousekeeping > 5) housekeeping(kivo);

  // Absolute difference: a fix buffered just before midnight still completes.
  if (kivo.sensors.pendingFixTime != 0) {
    double sinceFix = now(kivo) - kivo.sensors.pendingFixTime;
    if (sinceFix < 0) sinceFix = -sinceFix;
    if (sinceFix > 1) CommitPendingFix(kivo);
  }

  endTncExchange(kivo);  // what a flush set aside (the terminal, the GPS toggle)
  bool busy = false;
  SerialPort* tnc = kivo.dev.channel[1];
  // Lines a command exchange set aside, or a pass left, wait in the line buffer.
  if (st.tncEnabled && tnc && (tnc->waiting() > 9 || tncLineWaiting(kivo)) && st.linkType == "TNC") {
    takeTncOverflow(kivo);
    ProcessTncInput(kivo);
    busy = true;
  }
  return busy;
}

bool sensorStep(Kivo& kivo) {
  CoreState& c = kivo.core;
  Settings& st = kivo.settings;
  bool busy = false;
  SerialPort* sensor = kivo.dev.channel[2];
  auto since = [&](double then) {
    double d = now(kivo) - then;
    return d < 0 ? -d : d;
  };
  if (st.gpsAttached) {
    if (sensor && sensor->waiting() > 40 && since(c.lastSensorPoll) > st.sensorPeriod) {
      if (sensor->takeOverflow()) trapError(kivo, errBufferOverflow);
      ReadGpsPort(kivo);
      busy = true;
    }
  } else if (st.streetsOutput) {
    if (since(c.lastSensorPoll) > st.sensorPeriod) {
      WriteStreetsFile(kivo);
      noteSensorPoll(c, now(kivo));
    }
  } else if (st.hspMode) {
    toggleSinglePort(kivo);
  } else if (st.wxAttached || st.dfAttached) {
    if (sensor && sensor->waiting() > 1 && since(c.lastWxDfPoll) > st.sensorPeriod) {
      c.lastWxDfPoll = now(kivo);
      if (sensor->takeOverflow()) trapError(kivo, errBufferOverflow);
      if (st.wxAttached) ReadWeatherStation(kivo);
      else ReadDfUnit(kivo);
      restoreOwnRecord(kivo);
      busy = true;
    }
  }
  return busy;
}

// A dialogue is waiting for the operator: the station's own work goes on
// beneath it. The dialogue keeps the screen: what the step draws is kept
// off the window and undone afterwards, so the prompt and the typed text
// stay as they are; the lists change beneath, and the map shows the new
// stations when the dialogue closes. The step keeps out of the dialogue's
// way: the key being handled, the last line read (a typed answer), the
// last error and the file named in notices are as the dialogue left them.
void backgroundStep(Kivo& kivo, uint64_t inputSeen, double maxSleep) {
  CoreState& c = kivo.core;
  if (c.backgroundDepth > 0 || c.loopWorkDepth > 0 || !c.running) {
    // Before the station runs (the first-run questions) nothing is due yet.
    kivo.dev.clock->sleep(maxSleep < 0.02 ? maxSleep : 0.02);
    return;
  }
  ++c.backgroundDepth;
  Screen& screen = kivo.dev.screen;
  holdScreen(c, screen);
  const Force forceTx = kivo.schedule.forceTx;
  const TncLineMark line = markTncLine(kivo);
  const std::string fileName = c.currentFileName;
  const int errorCode = c.lastErrorCode;
  const uint64_t linesBefore = kivo.tnc.linesClassified;
  // A pass of its own, not the one the key asks for.
  requestTransmit(kivo.schedule, Force::None);

  bool busy = receiveStep(kivo);
  if (!kivo.terminal.sensorPortHeld && sensorStep(kivo)) busy = true;
  leaveTncCommandMode(kivo);

  requestTransmit(kivo.schedule, forceTx);
  restoreTncLine(kivo, line);
  setCurrentFile(c, fileName);
  setLastError(c, errorCode);
  if (kivo.tnc.linesClassified != linesBefore) c.screenStale = true;
  releaseHeldScreen(c, screen);
  --c.backgroundDepth;
  if (!busy && !stopRequested(kivo)) idleWait(kivo, inputSeen, maxSleep);
}

}  // namespace

bool mainLoopStep(Kivo& kivo) {
  CoreState& c = kivo.core;
  if (stopRequested(kivo)) return false;
  const uint64_t inputSeen = inputMark();  // before any input is looked at
  ++c.loopWorkDepth;
  bool busy = receiveStep(kivo);
  --c.loopWorkDepth;
  startTerminalOnConnect(kivo);

  if (dispatchKey(kivo)) {
    busy = true;
    // Stations heard while the dialogue had the screen are shown now.
    if (c.screenStale && !stopRequested(kivo)) {
      if (c.screenName == screenMap) SelectMapForView(kivo);
      else if (c.screenName == screenLatest) ShowLatestList(kivo);
      else if (c.screenName == screenPositions) ShowPositionList(kivo);
    }
    c.screenStale = false;
  }
  if (stopRequested(kivo)) return false;
  ++c.loopWorkDepth;
  if (sensorStep(kivo)) busy = true;
  --c.loopWorkDepth;
  localMapsStep(kivo);

  keepWindowAlive(kivo);
  if (!busy) idleWait(kivo, inputSeen);
  return !stopRequested(kivo);
}

void mainLoop(Kivo& kivo) {
  while (mainLoopStep(kivo)) {
  }
}

std::string runStatistics(Kivo& kivo) {
  const StationLists& l = kivo.lists;
  std::string text = "kivo: " + std::to_string(kivo.tnc.linesClassified) + " lines classified\n";
  text +=
      "kivo: " + std::to_string(l.latestCount) + " LATEST and " + std::to_string(l.pCount) + " P-list stations held\n";
  if (kivo.map.fatalText.empty() && kivo.map.lastMapIndex > 0) {
    const std::string screen = kivo.core.screenName;
    const auto start = std::chrono::steady_clock::now();
    SelectMapForView(kivo);
    if (kivo.dev.display) kivo.dev.display->pump(kivo.dev.screen);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    setScreenName(kivo.core, screen);
    text += "kivo: full map redraw " + std::to_string(ms) + " ms, " + std::to_string(kivo.plot.stationsPlotted) +
            " stations plotted\n";
  }
  return text;
}

}  // namespace kivo
