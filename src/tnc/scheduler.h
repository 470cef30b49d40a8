#pragma once
// The decaying transmission schedule and the outgoing frames: beacon, own
// position, objects, messages and the Ping test. Every frame is written to
// the TNC in converse mode as one line.
#include <string>
#include <string_view>

#include "tnc/tnc_state.h"

namespace kivo {

struct Kivo;

// The transmission a command stands for: "X" every one, "T" the messages,
// anything else none.
Force forceFor(std::string_view command);
// Asks for a transmission out of its turn, made at the next pass;
// Force::None withdraws one not yet made.
void requestTransmit(Schedule& schedule, Force force);

// What a pass did, for the message step that completes it.
struct SchedulePass {
  bool afterMidnight = false;  // the due times were re-based to their periods
  bool stepsRan = false;       // XMT is on or X forced the steps
};
// One pass over the own transmissions: re-bases the due times after
// midnight, then the beacon, position and object steps (when XMT is on or
// X forces them). The message step follows it (transmitPass).
SchedulePass schedulerPass(Kivo& kivo, Force force);
// The "sending" notice shown before each transmission (and the GATE
// warning on VHF).
void sendNotice(Kivo& kivo);

// The steps; a forced one (Force::All) sends without touching a period.
void beaconStep(Kivo& kivo, Force force);
void positionStep(Kivo& kivo, Force force);
void objectStep(Kivo& kivo, Force force);
// The object step for one P-list record with the given mark ("+" live,
// "_" killed); net-control cycling applies it to a record as if live.
void objectStepFor(Kivo& kivo, int index, char mark, Force force);
// Transmits P-list record `index` as an object; the mark is its column 18
// unless given.
void sendObject(Kivo& kivo, int index, char mark = 0, Force force = Force::None);

// A query asks for the own beacon (position) at `when`: one already asked
// for by a query is only brought forward.
void holdBeaconForQuery(Schedule& schedule, double when);
void holdPositionForQuery(Schedule& schedule, double when);
// The own beacon (position) goes out at `when` at the latest.
void bringBeaconForward(Schedule& schedule, double when);
void bringPositionForward(Schedule& schedule, double when);
// Objects due after `when` go out from then on, one after another.
void bringObjectsForward(Kivo& kivo, double when);
// The own position (beacon) goes out at `when`, its period starting again
// at `period`.
void restartPositionReports(Schedule& schedule, double period, double when);
void restartBeacons(Schedule& schedule, double period, double when);
// The periods the station starts with, and when it first transmits.
void setTxPeriods(Schedule& schedule, double beaconPeriod, double positionPeriod);
void firstTransmissionsAt(Schedule& schedule, double when);

void sendPing(Kivo& kivo);
// Operator command: a new beacon text, sent at the next pass.
void enterBeaconText(Kivo& kivo);
void showBeaconText(Kivo& kivo);
// Writes the current time into the own station record.
void restampOwnRecord(Kivo& kivo);

// Frame texts.
std::string beaconFrame(Kivo& kivo);
std::string positionFrame(Kivo& kivo);
std::string objectFrame(const std::string& record, char mark);
std::string pingFrame(Kivo& kivo);

}  // namespace kivo
