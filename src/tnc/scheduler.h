#pragma once
// The decaying transmission schedule and the outgoing frames: beacon, own
// position, objects, messages and the Ping test. Every frame is written to
// the TNC in converse mode as one line.
#include <string>

namespace kivo {

struct Kivo;
struct OutgoingQueue;

// One pass: re-bases the due times after midnight, then the beacon,
// position, object and message steps (when XMT is on or X forces them).
void schedulerPass(Kivo& kivo);
// The "sending" notice shown before each transmission (and the GATE
// warning on VHF).
void sendNotice(Kivo& kivo);

void beaconStep(Kivo& kivo);
void positionStep(Kivo& kivo);
void objectStep(Kivo& kivo);
// The object step for one P-list record with the given mark ("+" live,
// "_" killed); net-control cycling applies it to a record as if live.
void objectStepFor(Kivo& kivo, int index, char mark);
// Transmits P-list record `index` as an object; the mark is its column 18
// unless given.
void sendObject(Kivo& kivo, int index, char mark = 0);
// Runs when XMT is on or forceTx is "X" or "T".
void messageStep(Kivo& kivo);
// The message step over a given outgoing queue; true when it gave up on a
// message (the window then shows it marked).
bool messageStepOver(Kivo& kivo, OutgoingQueue& queue);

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
