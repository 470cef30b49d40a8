#pragma once
// Messages, acknowledgements, bulletins and mail.
#include <span>
#include <string>

#include "messaging/incoming.h"
#include "tnc/tnc_state.h"

namespace kivo {

struct Kivo;

// The hourly "TIME*TICK:" mark in the mail log.
void hourlyTimeMark(Kivo& kivo);

// Frames whose tenth payload character is ":" come in through
// HandleIncomingMessage (messaging/incoming.h).
// An acknowledgement ("ACK") or rejection ("REJ") from `station` of the
// outgoing message with number `number`.
void HandleAck(Kivo& kivo, const std::string& station, const std::string& number, const std::string& kind);
// Logs traffic between other stations (not their acknowledgements) unless
// the same text is already in the log.
void LogMonitoredTraffic(Kivo& kivo, const std::string& line, int colon, const std::string& addressee,
                         const std::string& sender);
// Files a bulletin in text order; returns the index of the record it
// replaced (same sender and bulletin name), or 0.
int StoreBulletin(Kivo& kivo, const std::string& line, int colon, const std::string& addressee,
                  const std::string& sender);

// The Send command: asks for the addressee and the text and queues the
// message. `queued` is false when the buffer was full or nothing was typed.
struct ComposedMessage {
  bool queued = false;
  std::string addressee;  // padded to 9
};
ComposedMessage ComposeMessage(Kivo& kivo);
// The number for the next outgoing message: 1-9 in turn, or with today's
// formats on a number of 1-5 digits that does not come again within a day.
std::string nextMessageNumber(Kivo& kivo);
// Erase (with the window shown): removes the first acknowledged outgoing
// message, or else the oldest one, and sends the next.
void EraseOutgoing(Kivo& kivo);
void DeleteOutgoing(Kivo& kivo, int index);
// Kill (with the window shown): removes the oldest received message.
void KillReceived(Kivo& kivo);
// The message window on the rows above row 24.
void DrawMessageWindow(Kivo& kivo);
// The held ack to a repeated message once its 30 s are over (and then no
// more), or nothing.
std::string takeHeldAck(Kivo& kivo);
// The screen was cleared for another page: the window is no longer on it.
void messageWindowGone(Kivo& kivo);
void DrawReceivedMessages(Kivo& kivo);
// The mail-log screen ("MAIL"), oldest record first.
void ShowMailLog(Kivo& kivo);
// The bulletins screen ("BLTNS").
void ShowBulletins(Kivo& kivo);

// The keys: S composes and sends (and files the message in the ALL list
// and an own bulletin in the bulletins), T sends pending messages now and
// shows the traffic. E, K, R and B are EraseOutgoing, KillReceived,
// ShowMailLog and ShowBulletins.
void sendTrafficCommand(Kivo& kivo);
void showTrafficCommand(Kivo& kivo);

// The outgoing messages as the scheduler's message step walks them: slot i
// (1..count) is lines[i - 1] with its next-due time and retry period.
// With a try limit, a message sent that many times without an ack is
// marked unanswered (a bulletin finished) when its next send falls due.
struct OutgoingQueue {
  int count = 0;
  std::span<std::string> lines;
  std::span<double> due, period;
  std::span<int> tries;      // unforced sends so far; may be empty when there is no limit
  int tryLimit = 0;          // 0: sent until acknowledged or erased
  bool windowShown = false;  // the message window is on the screen
};
OutgoingQueue outgoingQueue(Kivo& kivo);

// The message step: each recipient's first unacknowledged message goes out
// when due, with a retry period growing up to the maximum. Runs when XMT is
// on or it is forced: Force::All sends them all now, Force::Messages while
// the window is shown; a forced send leaves the periods as they are.
void messageStep(Kivo& kivo, Force force);
// The message step over a given outgoing queue; true when it gave up on a
// message (the window then shows it marked).
bool messageStepOver(Kivo& kivo, OutgoingQueue& queue, Force force);
// After midnight each message is due its retry period after 0.
void restartMessageTimes(Kivo& kivo);
// Brings the own transmissions forward after a query (factor 1), or by the
// fixed delay only (factor 0).
void ScheduleQueryReply(Kivo& kivo, int factor);

}  // namespace kivo
