#include "tnc/scheduler.h"

#include <algorithm>
#include <type_traits>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/station_fields.h"
#include "stations/lists.h"
#include "tnc/modern_send.h"
#include "tnc/tnc_link.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

// The P-list as the object step sees it: records 1..count with their
// object decay step (period) and next-due time.
int positionCount(Kivo& kivo) { return std::clamp(kivo.lists.pCount, 0, kivo.lists.pListLast() - 1); }
const std::string& positionRecord(const Kivo& kivo, int i) { return kivo.lists.pList[static_cast<size_t>(i)]; }
double objectPeriod(Kivo& kivo, int i) { return kivo.lists.objectDecay[static_cast<size_t>(i)]; }
void setObjectPeriod(Kivo& kivo, int i, double period) { setObjectDecay(kivo.lists, i, period); }
double objectDue(const Kivo& kivo, int i) { return kivo.lists.objectDue[static_cast<size_t>(i)]; }

bool forcedX(Force force) { return force == Force::All; }

// The reply a query asks for: the own report goes out at `when`. Queries
// that come faster than the reply (a flood of them) only ever bring it
// forward, so the reply does go out.
void holdForQuery(double& due, bool& held, double when) {
  due = held ? std::min(due, when) : when;
  held = true;
}

bool endsWith(std::string_view s, std::string_view tail) {
  // The size test comes first because the unsigned subtraction would wrap around for a text
  // shorter than the tail.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

const char* const gateWarning[8] = {
    " You have GATE included in your VHF path!  Every ", " BCN, POS, OBJ, MSG, ACK, etc, that your station ",
    " sends is being forced out onto HF via the local ", " GATEway.  HF is four times slower and a few VHF ",
    " stations with GATE set, will tie up the HF APRS ", " net nationwide!  GATE was designed for HF boats ",
    " and mobiles to relay their  movements back home ", " onto VHF.  The net will choke if VHFers use it. ",
};

}  // namespace

std::string beaconFrame(Kivo& kivo) { return rtrim(fieldOn(ownBeaconRecord(kivo), latestRecord::text)); }

std::string positionFrame(Kivo& kivo) {
  const std::string& own = ownStationRecord(kivo);
  if (kivo.map.gridMode) return rtrim(field(own, span(plist::type, plist::enteredSlash)) + fieldOn(own, plist::course));
  return rtrim(fieldOn(own, plist::type));
}

std::string objectFrame(const std::string& record, char mark) {
  return padTo(field(record, plist::call), 9) + (mark == '_' ? "_" : "*") + rtrim(fieldOn(record, plist::entered));
}

std::string pingFrame(Kivo& kivo) { return "Ping! (test pkt via " + kivo.settings.unprotoPath + ")"; }

void restampOwnRecord(Kivo& kivo) {
  setPositionField(kivo.lists, 0, plist::received, kivo.core.dtg);
  setPositionField(kivo.lists, 0, span(plist::type, plist::entered), kivo.core.entryStamp);
}

void sendNotice(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  const Settings& st = kivo.settings;
  showNotice(kivo, " Sending to TNC      ", colours::yellow);
  if (!st.quiet) kivo.dev.speaker->tone(3000, 1);
  waitSeconds(kivo, 0.2);
  // The GATE warning concerns VHF only, so an HF station or a path without GATE leaves here after
  // the short notice.
  if (st.hfBand || instr(upper(st.unprotoPath), "GATE") == 0) return;
  kivo.dev.speaker->beep();
  double vs = kivo.core.verticalScale;
  s.fillBox(120, static_cast<int>(118 * vs), 526, static_cast<int>(246 * vs), colours::lightRed);
  for (int i = 0; i < 8; ++i) {
    s.locate(10 + i, 17);
    s.print(gateWarning[i], false);
  }
  kivo.dev.speaker->beep();
}

Force forceFor(std::string_view command) {
  if (command == "X") return Force::All;
  if (command == "T") return Force::Messages;
  return Force::None;
}

void requestTransmit(Schedule& schedule, Force force) { schedule.forceTx = force; }

void holdBeaconForQuery(Schedule& schedule, double when) {
  holdForQuery(schedule.nextBeaconTime, schedule.beaconHeldByQuery, when);
}

void holdPositionForQuery(Schedule& schedule, double when) {
  holdForQuery(schedule.nextPositionTime, schedule.positionHeldByQuery, when);
}

void bringBeaconForward(Schedule& schedule, double when) {
  schedule.nextBeaconTime = std::min(schedule.nextBeaconTime, when);
}

void bringPositionForward(Schedule& schedule, double when) {
  schedule.nextPositionTime = std::min(schedule.nextPositionTime, when);
}

void bringObjectsForward(Kivo& kivo, double when) {
  for (int i = 1; i <= positionCount(kivo); ++i)
    if (objectDue(kivo, i) > when) setObjectDue(kivo.lists, i, when + i);
}

void restartPositionReports(Schedule& schedule, double period, double when) {
  schedule.positionPeriod = period;
  schedule.nextPositionTime = when;
}

void restartBeacons(Schedule& schedule, double period, double when) {
  schedule.beaconPeriod = period;
  schedule.nextBeaconTime = when;
}

void setTxPeriods(Schedule& schedule, double beaconPeriod, double positionPeriod) {
  schedule.beaconPeriod = beaconPeriod;
  schedule.positionPeriod = positionPeriod;
}

void firstTransmissionsAt(Schedule& schedule, double when) {
  schedule.nextBeaconTime = when;
  schedule.nextPositionTime = when;
}

void beaconStep(Kivo& kivo, Force force) {
  Schedule& sc = kivo.schedule;
  TncLink& t = kivo.tnc;
  if (!(now(kivo) > sc.nextBeaconTime || forcedX(force))) return;
  sendCtrlC(kivo);
  pacedWait(kivo, 0.02);
  sendNotice(kivo);
  readTncReply(kivo, 1);
  if (t.lineText.empty()) {
    sendTnc(kivo, "");
    pacedWait(kivo, 0.02);
    readTncReply(kivo, 1);
  }
  // A slow TNC still gets its beacon; the operator is only told.
  if (!endsWith(t.lineText, "cmd:")) kivo.dev.screen.print(" *TNC not respondng*", false);
  sendTnc(kivo, "MYCALL " + t.myCall);
  readTncReply(kivo, 1);
  sendTnc(kivo, "D");
  pacedWait(kivo, 0.02);
  readTncReply(kivo, 1);
  if (!sc.pendingTncCommand.empty()) {
    std::string command = sc.pendingTncCommand;
    sc.pendingTncCommand.clear();
    sendTnc(kivo, command);
    readTncReply(kivo, 1);
  }
  sendTnc(kivo, "conv");
  // Frames heard during the exchange are classified after it, in order.
  endTncExchange(kivo);
  pacedWait(kivo, 0.1);
  sendFrame(kivo, FrameKind::Beacon, beaconFrame(kivo));
  sc.beaconHeldByQuery = false;
  if (!forcedX(force)) {
    sc.beaconPeriod = std::min(2 * sc.beaconPeriod + 2, kivo.settings.maxTxPeriod);
    sc.nextBeaconTime = now(kivo) + sc.beaconPeriod;
  }
}

void positionStep(Kivo& kivo, Force force) {
  Schedule& sc = kivo.schedule;
  const Settings& st = kivo.settings;
  if (!(now(kivo) > sc.nextPositionTime || forcedX(force))) return;
  const std::string& own = ownStationRecord(kivo);
  double speed = RecordMotion(own).speed;
  bool replot = false;
  if (!st.spmMode && !st.gpsAttached && !kivo.map.gridMode) {
    // A typed-in position: a parked station's report carries the time it
    // was sent; a moving or weather one is redrawn instead.
    if (endsWith(rtrim(own), "(auto)")) restampOwnRecord(kivo);
    else if (field(own, plist::symbol) != "_" && speed == 0) restampOwnRecord(kivo);
    else replot = kivo.core.screenName == screenMap;
  }
  std::string text = positionFrame(kivo);
  sendNotice(kivo);
  // A position never placed is never sent; the schedule still advances.
  if (field(own, plist::latNumber) != "0000.00") {
    if (!kivo.map.gridMode) sendFrame(kivo, FrameKind::Position, text);
    else if (st.modernFormats) sendFrame(kivo, FrameKind::GridPosition, rtrim(fieldOn(own, plist::type)));
    else sendTnc(kivo, text);
  }

  if (mid(text, 8) != mid(sc.lastPositionText, 8)) {
    sc.positionPeriod = 8;
    if (st.gpsAttached || st.port2At600Baud || st.spmMode) sc.positionPeriod = st.sensorTxPeriod;
    sc.pendingTncCommand = "BT /" + rtrim(mid(text, 2));
    if (st.modernFormats) {
      std::string standard = kivo.map.gridMode ? standardFrame(FrameKind::GridPosition,
                                                               rtrim(fieldOn(own, plist::type)), sendClockOf(kivo))
                                               : standardFrame(FrameKind::TncBeacon, text, sendClockOf(kivo));
      if (!standard.empty()) sc.pendingTncCommand = "BT " + standard;
    }
  } else {
    if (!forcedX(force)) sc.positionPeriod = 2 * sc.positionPeriod + 2;
    sc.positionPeriod = std::min(sc.positionPeriod, st.maxTxPeriod);
  }
  if (st.wxAttached || st.dfAttached) sc.positionPeriod = st.sensorTxPeriod;
  sc.lastPositionText = text;
  sc.nextPositionTime = now(kivo) + sc.positionPeriod;
  sc.positionHeldByQuery = false;
  if (replot) PlotStation(kivo, 0);
}

void sendObject(Kivo& kivo, int index, char mark, Force force) {
  Schedule& sc = kivo.schedule;
  if (index < 1 || index > positionCount(kivo)) return;
  const std::string& record = positionRecord(kivo, index);
  if (mark == 0) {
    std::string m = field(record, plist::type);
    mark = m.empty() ? ' ' : m[0];
  }
  sendNotice(kivo);
  waitSeconds(kivo, 0.4 * kivo.core.bandFactor);
  sendFrame(kivo, FrameKind::Object, objectFrame(record, mark));
  if (!forcedX(force)) {
    setObjectPeriod(kivo, index, std::min(1.5 * objectPeriod(kivo, index) + 2, kivo.settings.maxTxPeriod));
    double period = objectPeriod(kivo, index);
    double t = now(kivo);
    setObjectDue(kivo.lists, index, t + period);
    sc.nextObjectWake = t + period;
  }
}

void objectStepFor(Kivo& kivo, int index, char mark, Force force) {
  Schedule& sc = kivo.schedule;
  if (index < 1 || index > positionCount(kivo)) return;
  sc.objectsPresent = true;
  double t = now(kivo);
  double due = objectDue(kivo, index);
  double d = due - t;
  if (d > 0 && d < sc.nextObjectWake - t) sc.nextObjectWake = t + d;
  if ((due < t && kivo.settings.txEnabled) || forcedX(force)) {
    if (kivo.core.screenName == screenMap) PlotStation(kivo, index);
    sendObject(kivo, index, mark, force);
  }
}

void objectStep(Kivo& kivo, Force force) {
  Schedule& sc = kivo.schedule;
  sc.nextObjectWake = now(kivo) + 600;
  sc.objectsPresent = false;
  if (!kivo.settings.uplinksEnabled) return;
  for (int i = 1; i <= positionCount(kivo); ++i) {
    std::string m = field(positionRecord(kivo, i), plist::type);
    if (m == "+" || m == "_") objectStepFor(kivo, i, m[0], force);
  }
}

SchedulePass schedulerPass(Kivo& kivo, Force force) {
  Schedule& sc = kivo.schedule;
  SchedulePass pass;
  double t = now(kivo);
  if (t < sc.lastScheduleCheck) {
    // Midnight: every due time becomes its period counted from 0, instead
    // of a time late yesterday (sent at once) or hours ahead.
    sc.nextBeaconTime = sc.beaconPeriod;
    sc.nextPositionTime = sc.positionPeriod;
    for (int i = 1; i <= positionCount(kivo); ++i) setObjectDue(kivo.lists, i, objectPeriod(kivo, i));
    pass.afterMidnight = true;
  }
  sc.lastScheduleCheck = t;
  if (forcedX(force) || kivo.settings.txEnabled) {
    beaconStep(kivo, force);
    positionStep(kivo, force);
    objectStep(kivo, force);
    pass.stepsRan = true;
  }
  return pass;
}

void sendPing(Kivo& kivo) {
  sendNotice(kivo);
  // The notice appears even with XMT off, but the packet goes out only with it on.
  if (kivo.settings.txEnabled) sendFrame(kivo, FrameKind::Ping, pingFrame(kivo));
}

void showBeaconText(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  const std::string& rec = ownBeaconRecord(kivo);
  s.locate(24, 1);
  s.print(" Beacon Text is: " + padTo(mid(rec, latestRecord::text.first, 63), 63), false);
  s.locate(25, 1);
  s.print(mid(rec, latestRecord::text.first + 63, 46) + repeat(' ', 26), false);
  int h = s.cellHeight();
  s.box(0, 23 * h, 639, 25 * h - 1, colours::lightGreen);
}

void enterBeaconText(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  showBeaconText(kivo);
  openPrompt(kivo);
  std::string text = inputLine(kivo, "Enter new Beacon Text... ", 95);
  if (text.empty()) {
    closePrompt(kivo);
    return;
  }
  std::string rec = padTo(ownBeaconRecord(kivo), 120);
  setFieldOn(rec, latestRecord::call, kivo.settings.myCallPadded + " " + kivo.core.dtgPadded);
  if (field(rec, latestRecord::stampSeparator) == ":")
    setField(rec, span(latestRecord::stamp, latestRecord::stampSeparator), kivo.core.entryStamp + ":");
  setField(rec, latestRecord::beaconText, padTo(text, 95));
  setLatestRecord(kivo.lists, 0, std::move(rec));
  if (kivo.map.gridMode) setPositionFieldOn(kivo.lists, 0, plist::course, text + repeat(' ', 35));
  closePrompt(kivo);
  int h = s.cellHeight();
  s.box(0, 23 * h, 639, 25 * h - 1, colours::black);
  showBeaconText(kivo);
  kivo.schedule.beaconPeriod = 8;
  kivo.schedule.nextBeaconTime = now(kivo);
  // The record stays LATEST 0 as typed: a position inside the beacon text
  // is not decoded into the own station record here.
}

}  // namespace kivo
