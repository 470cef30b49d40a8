#pragma once
// State of the messaging subsystem: the outgoing and received messages of
// the message window, the mail log of other stations' traffic and the
// bulletins. Lists are 1-based as the screen rows count them; index 0 of
// every list is unused.
#include <array>
#include <map>
#include <set>
#include <string>

namespace kivo {

constexpr int outgoingLastIndex = 10;   // outgoing slots 1-10
constexpr int outgoingQueuedLimit = 9;  // at most 9 queued after a send
constexpr int receivedLastIndex = 22;   // received messages 1-22
// Received plus outgoing messages share the rows above row 24.
constexpr int messageWindowLines = 22;
constexpr int mailLogLastIndex = 23;   // mail log 1-23, circular
constexpr int bulletinLastIndex = 23;  // bulletins 1-23
constexpr int bulletinScratch = 24;    // the record being stored
constexpr int mailRecordWidth = 80;
constexpr int messageTextLimit = 67;      // text characters of a message line
constexpr double firstRetryPeriod = 8;    // seconds, for a new message
constexpr int modernNumberLimit = 99999;  // today's message numbers, 1-5 digits
// Today's sends of one message before it is marked unanswered: seven cover
// about six minutes (0, 14, 37, 74, 130, 217, 350 s), time enough for a
// station in range through a two-hop path to answer; more only load the
// channel.
constexpr int modernTryLimit = 7;
// The marks in columns 10-15 of an outgoing message given up on.
constexpr const char* unansweredMark = "*???* ";
constexpr const char* finishedBulletinMark = "*END* ";

// Answers (acks and rejects) a sender, or everybody, may still have now:
// they come back at a steady rate up to a small burst.
struct AnswerBudget {
  double tokens = 0;
  double at = -1;  // clock seconds of the last update; -1: never used (full)
};

struct Messages {
  Messages() {
    outgoingPeriod.fill(firstRetryPeriod);
    for (auto& r : mailLog) r.assign(mailRecordWidth, ' ');
    for (auto& r : bulletins) r.assign(mailRecordWidth, ' ');
  }

  // Outgoing messages 1..outgoingCount as transmitted: the addressee padded
  // to 9, ":", the text and "{" with the message number. Once acknowledged,
  // columns 10-15 read "*ACK* " or "*REJ* " and the line is no longer sent.
  std::array<std::string, outgoingLastIndex + 1> outgoing;
  std::array<double, outgoingLastIndex + 1> outgoingDue{};     // next send, clock seconds
  std::array<double, outgoingLastIndex + 1> outgoingPeriod{};  // retry interval, seconds
  std::array<int, outgoingLastIndex + 1> outgoingTries{};      // unforced sends so far
  int outgoingCount = 0;
  int messageNumber = 0;         // last number used: 1-9 then 1 again; today's, 1-99999
  double nextMessageWake = 0;    // earliest future due time of any message
  bool messagesPending = false;  // at least one message awaits its ack
  std::string lastAddressee;     // offered as the default by the Send command

  // Received messages 1..receivedCount (oldest first): the sender padded to
  // 9, ":" and up to 67 characters of text, with how often each came again.
  std::array<std::string, receivedLastIndex + 1> received;
  std::array<int, receivedLastIndex + 1> duplicateCount{};
  int receivedCount = 0;  // received messages shown in the message window

  // Mail log: traffic between other stations and hourly time marks;
  // mailCursor is the index of the newest record (0 before the first).
  std::array<std::string, mailLogLastIndex + 1> mailLog;
  int mailCursor = 0;

  // Bulletins 1..bulletinCount in text order, and the scratch record.
  std::array<std::string, bulletinScratch + 1> bulletins;
  int bulletinCount = 0;
  bool newBulletin = false;  // a bulletin arrived since the B page was shown

  // The ack to a repeated message, held back and sent after 30 s unless a
  // later repeat renews it.
  std::string pendingAckText;
  double pendingAckTime = 0;

  // A flood of messages (to this station, from one sender or from many)
  // is not answered in kind: answers beyond these budgets are left out,
  // and a genuine sender's retry is answered later.
  std::map<std::string, AnswerBudget> answersBySender;
  AnswerBudget answersInAll;
  // Senders that spent their whole budget (padded to 9): in a full window
  // their lines make room for other senders' messages. At most 64 are
  // remembered.
  std::set<std::string> flooders;
};

}  // namespace kivo
