#include "messaging/messages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "base/colours.h"
#include "base/core_fields.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/text.h"
#include "datafiles/beacon_log.h"
#include "messaging/standard_messages.h"
#include "stations/lists.h"
#include "tnc/modern_send.h"
#include "tnc/scheduler.h"
#include "tnc/tnc_link.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

const char* const mailBanner = "          READING THE MAIL ...    (KIVO processing continues)                   ";
const char* const ragChewBanner = " ***  APRS msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  *** ";

std::string myCall(const Kivo& kivo) { return rtrim(left(kivo.settings.myCallPadded, 9)); }

// Cut first and then padded, the result is exactly 9 characters and can be compared directly with
// the first 9 columns of a stored message.
std::string padded9(const std::string& call) { return padTo(left(call, 9), 9); }

// Columns 1-9 of a mail-log or bulletin record: the last 4 characters of
// each call around ">", so that records sort by sender and then by name.
std::string recordHead(const std::string& sender, const std::string& addressee) {
  // Two full parts and the ">" fill the 9 columns: "AB1CDE" and "BLN3" give "1CDE>BLN3". Shorter
  // calls are padded.
  return padTo(right(rtrim(sender), 4) + ">" + right(rtrim(addressee), 4), 9);
}

// HandleAck writes "*ACK* " or "*REJ* " over columns 10-15, so both marks end in "* " at column 14
// and a rejected message counts as done too.
bool acknowledged(const std::string& line) { return mid(line, 14, 2) == "* "; }

// A message as the window shows it: without the "{" and number at its end
// (today's numbers run to 5 characters).
std::string withoutNumber(const std::string& line, bool modern) {
  if (modern) {
    std::string id = trailingMessageId(line);
    // The extra 1 is the "{": "Hello{12" has the id "12", and 8 - 2 - 1 leaves the 5 characters of
    // "Hello".
    if (!id.empty()) return line.substr(0, line.size() - id.size() - 1);
  }
  if (line.size() >= 2 && line[line.size() - 2] == '{') return line.substr(0, line.size() - 2);
  return line;
}

// A line written to the TNC in converse mode must not carry control
// characters: Ctrl-C and its kin would command the TNC instead of being
// sent. Received calls and message numbers are outside input.
bool safeForTnc(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char ch) {
    // Without the cast, a character above 127 would be negative where char is signed and would be
    // taken for a control character.
    unsigned char u = static_cast<unsigned char>(ch);
    return u < 32 || u == 127;
  });
}

double randomUnit() { return std::rand() / (RAND_MAX + 1.0); }

void tone(Kivo& kivo, double frequency, double ticks) {
  if (kivo.dev.speaker) kivo.dev.speaker->tone(frequency, ticks);
}

// A frame around text rows first..last (1-based), across the full width.
void boxRows(Kivo& kivo, int first, int last, int colour) {
  first = std::max(first, 1);
  last = std::min(last, 25);
  // An empty list gives an empty range, such as rows 24 to 23 when nothing has been received, and
  // then no frame is drawn.
  if (first > last) return;
  int h = kivo.dev.screen.cellHeight();
  kivo.dev.screen.box(0, (first - 1) * h, 639, last * h - 1, colour);
}

void printRow(Kivo& kivo, int row, const std::string& text) {
  if (row < 1 || row > 25) return;
  Screen& s = kivo.dev.screen;
  s.locate(row, 1);
  // The cut at 80 keeps a long text from running into the next row.
  s.print(left(text, 80), false);
}

// Both counts are clamped before they serve as loop limits or indexes, so a count out of range
// cannot reach past the arrays.
int receivedShown(const Messages& m) { return std::clamp(m.receivedCount, 0, receivedLastIndex); }
int outgoingShown(const Messages& m) { return std::clamp(m.outgoingCount, 0, outgoingLastIndex); }

// Makes outgoing message `index` due at once with the first retry period.
void makeDueNow(Kivo& kivo, int index) {
  Messages& m = kivo.messages;
  m.outgoingDue[static_cast<size_t>(index)] = now(kivo) - 1;
  m.outgoingPeriod[static_cast<size_t>(index)] = firstRetryPeriod;
  m.outgoingTries[static_cast<size_t>(index)] = 0;
}

// Today's queries in a message to this station, by the first word of the
// text. Only these are queries: a message that merely begins with "?" is a
// message.
enum class Query { None, Position, Status, General, Weather, Other };

Query directedQuery(const std::string& text) {
  std::string word = upper(text.substr(0, text.find(' ')));
  if (word == "?APRSP") return Query::Position;
  if (word == "?APRSS") return Query::Status;
  if (word == "?APRS?") return Query::General;
  if (word == "?WX?") return Query::Weather;
  static const char* const others[] = {"?APRSD", "?APRSH", "?APRSM", "?APRSO", "?APRST", "?PING?", "?VER", "?IGATE?"};
  for (const char* o : others)
    if (word == o) return Query::Other;
  return Query::None;
}

// A directed query is answered with the frame it asks for, at the delay a
// query reply waits; the ones this station has no answer for are ignored.
void answerQuery(Kivo& kivo, Query q) {
  const double t = now(kivo);
  const double at = t + 5 * kivo.core.bandFactor;
  switch (q) {
    case Query::Position:
      bringPositionForward(kivo.schedule, at);
      break;
    case Query::Status:
      bringBeaconForward(kivo.schedule, at);
      break;
    case Query::General:
      ScheduleQueryReply(kivo, 0);
      break;
    case Query::Weather:  // the weather rides in the position report
      bringPositionForward(kivo.schedule, t + 10 * randomUnit());
      break;
    case Query::Other:
    case Query::None:
      break;
  }
}

}  // namespace

std::string nextMessageNumber(Kivo& kivo) {
  Messages& m = kivo.messages;
  if (!kivo.settings.modernFormats) {
    m.messageNumber = m.messageNumber % 9 + 1;
    return intText(m.messageNumber);
  }
  // Today's numbers: the second of the day at least, counting on by one
  // while messages come faster than that. They never repeat within a day,
  // a restart included, so a late ack can never match a newer message.
  const int second = std::clamp(static_cast<int>(now(kivo)), 0, 86399);
  int n = std::max({m.messageNumber + 1, second, 1});
  if (n > modernNumberLimit) n = std::max(second, 1);
  m.messageNumber = n;
  return intText(n);
}

OutgoingQueue outgoingQueue(Kivo& kivo) {
  Messages& m = kivo.messages;
  OutgoingQueue q;
  q.count = outgoingShown(m);
  q.lines = std::span<std::string>(m.outgoing).subspan(1);
  q.due = std::span<double>(m.outgoingDue).subspan(1);
  q.period = std::span<double>(m.outgoingPeriod).subspan(1);
  q.tries = std::span<int>(m.outgoingTries).subspan(1);
  q.tryLimit = kivo.settings.modernFormats ? modernTryLimit : 0;
  q.windowShown = kivo.core.messageWindowShown;
  return q;
}

bool messageStepOver(Kivo& kivo, OutgoingQueue& q, Force force) {
  Messages& m = kivo.messages;
  m.nextMessageWake = now(kivo) + 750;
  m.messagesPending = false;
  std::vector<std::string> seen;
  size_t slots = std::min({q.lines.size(), q.due.size(), q.period.size()});
  const bool limited = q.tryLimit > 0 && q.tries.size() >= slots;
  bool gaveUp = false;
  int count = std::clamp(q.count, 0, static_cast<int>(slots));
  for (int i = 1; i <= count; ++i) {
    size_t k = static_cast<size_t>(i - 1);
    std::string& line = q.lines[k];
    if (line.empty()) continue;              // the slot of a message still being typed
    if (mid(line, 14, 2) == "* ") continue;  // acknowledged or finished
    std::string recipient = left(line, 9);
    const bool forced = force == Force::All || (force == Force::Messages && q.windowShown);
    if (limited && !forced && q.tries[k] >= q.tryLimit && q.due[k] < now(kivo)) {
      // The last try had its full interval to be answered: given up, and
      // the next message to the same station may go.
      if (line.size() < 15) line = padTo(line, 15);
      setMid(line, 10, left(recipient, 3) == "BLN" ? finishedBulletinMark : unansweredMark);
      gaveUp = true;
      continue;
    }
    // Later messages to the same station wait for the first one's ack.
    if (std::find(seen.begin(), seen.end(), recipient) != seen.end()) continue;
    m.messagesPending = true;
    double t = now(kivo);
    double d = q.due[k] - t;
    if (d > 0 && d < m.nextMessageWake - t) m.nextMessageWake = t + d;
    if (q.due[k] < t || forced) {
      sendNotice(kivo);
      sendFrame(kivo, FrameKind::Message, line);
      if (force == Force::None) {
        if (limited) ++q.tries[k];
        q.period[k] = std::min(1.5 * q.period[k] + 2, kivo.settings.maxTxPeriod);
        double after = now(kivo);
        q.due[k] = after + q.period[k];
        m.nextMessageWake = after + q.period[k];
      }
    }
    seen.push_back(recipient);
  }
  return gaveUp;
}

void messageStep(Kivo& kivo, Force force) {
  if (force == Force::None && !kivo.settings.txEnabled) return;
  OutgoingQueue q = outgoingQueue(kivo);
  if (messageStepOver(kivo, q, force)) DrawMessageWindow(kivo);
}

void restartMessageTimes(Kivo& kivo) {
  OutgoingQueue q = outgoingQueue(kivo);
  size_t slots = std::min(q.due.size(), q.period.size());
  for (size_t k = 0; k < slots; ++k) q.due[k] = q.period[k];
}

void ScheduleQueryReply(Kivo& kivo, int factor) {
  const double u = kivo.core.bandFactor;
  const double t = kivo.core.now;
  const double d = 5 * u + factor * static_cast<int>(randomUnit() * 60 * u);
  holdBeaconForQuery(kivo.schedule, t + d);
  holdPositionForQuery(kivo.schedule, t + d);
  bringObjectsForward(kivo, t + d + 5);
  OutgoingQueue q = outgoingQueue(kivo);
  int mc = std::min<int>(q.count, static_cast<int>(q.due.size()));
  for (int i = 1; i <= mc; ++i)
    if (q.due[i - 1] > t + d + 5) q.due[i - 1] = t + d + 5 + 2 * u * i;
}

namespace {

// Takes one answer from a budget of `burst` that refills at `perSecond`.
bool takeAnswer(AnswerBudget& b, double now, double burst, double perSecond) {
  double since = b.at < 0 ? burst / perSecond : now - b.at;
  if (since < 0) since = burst / perSecond;  // past midnight: full again
  b.tokens = std::min(burst, b.tokens + since * perSecond);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// At most 24 answers at once to one sender (a whole message window's
// worth), then one per 10 s; at most 40 at once in all, then one per 3 s.
bool answerAllowed(Kivo& kivo, const std::string& sender) {
  Messages& m = kivo.messages;
  const double now = kivo.core.now;
  if (m.answersBySender.size() > 256) {
    // Senders whose budget is whole again need no entry.
    for (auto it = m.answersBySender.begin(); it != m.answersBySender.end();) {
      const double since = now - it->second.at;
      if (since < 0 || it->second.tokens + since * 0.1 >= 24) it = m.answersBySender.erase(it);
      else ++it;
    }
    if (m.answersBySender.size() > 256) m.answersBySender.clear();
  }
  AnswerBudget& mine = m.answersBySender[sender];
  AnswerBudget probe = mine;
  if (!takeAnswer(probe, now, 24, 0.1)) {
    mine = probe;
    return false;
  }
  if (!takeAnswer(m.answersInAll, now, 40, 1.0 / 3)) return false;
  mine = probe;
  return true;
}

// True when the sender has no answer left in its own budget now (the
// budget itself is left as it is).
bool senderBudgetSpent(Kivo& kivo, const std::string& sender) {
  const Messages& m = kivo.messages;
  auto it = m.answersBySender.find(sender);
  if (it == m.answersBySender.end()) return false;
  AnswerBudget probe = it->second;
  return !takeAnswer(probe, kivo.core.now, 24, 0.1);
}

// Makes room in a full window for a sender that is not flooding: the oldest
// line from a sender that flooded goes. False when there is none.
bool dropOldestFloodLine(Messages& m) {
  const int rc = receivedShown(m);
  for (int i = 1; i <= rc; ++i) {
    if (!m.flooders.count(left(m.received[static_cast<size_t>(i)], 9))) continue;
    for (int j = i; j < rc; ++j) {
      m.received[static_cast<size_t>(j)] = m.received[static_cast<size_t>(j) + 1];
      m.duplicateCount[static_cast<size_t>(j)] = m.duplicateCount[static_cast<size_t>(j) + 1];
    }
    m.received[static_cast<size_t>(rc)].clear();
    m.duplicateCount[static_cast<size_t>(rc)] = 0;
    m.receivedCount = rc - 1;
    return true;
  }
  return false;
}

// A message heard again: acked again, and a warning when the acks seem lost.
void noteRepeatedMessage(Kivo& kivo, int duplicate, const std::string& sender, bool answerable,
                         const std::string& reply) {
  Messages& m = kivo.messages;
  int& count = m.duplicateCount[static_cast<size_t>(duplicate)];
  ++count;
  if (answerable) {
    m.pendingAckText = sender + reply;
    m.pendingAckTime = now(kivo);
  }
  if (count > 3) {
    tone(kivo, 500, 2);
    Screen& s = kivo.dev.screen;
    s.locate(24, 1);
    s.print("Your ACKS to " + sender + "may not be routed correctly.  Check your outgoing VIA path", false);
    boxRows(kivo, 24, 24, colours::lightRed);
    tone(kivo, 500, 2);
  }
}

// Files a new message in the window; a full window turns the reply into a
// reject. True when the message was filed.
bool fileNewMessage(Kivo& kivo, const std::string& sender, const std::string& messageLine, const std::string& number,
                    std::string& reply) {
  Messages& m = kivo.messages;
  bool newMessage = false;
  // A sender that has spent its whole answer budget is flooding: its
  // lines make room for other senders once the window is full, so one
  // sender cannot take the window from everybody else.
  if (senderBudgetSpent(kivo, sender)) {
    if (m.flooders.size() >= 64) m.flooders.clear();
    if (m.flooders.insert(sender).second && kivo.dev.report)
      kivo.dev.report("messages from " + rtrim(sender) +
                      " come faster than they can be answered; they give way to other senders");
  }
  int index = receivedShown(m) + 1;
  auto fits = [&] { return index <= messageWindowLines - outgoingShown(m) && index <= receivedLastIndex; };
  if (!fits() && !m.flooders.count(sender) && dropOldestFloodLine(m)) {
    index = receivedShown(m) + 1;
    printRow(kivo, 23 - m.receivedCount - outgoingShown(m), std::string(80, ' '));
  }
  if (fits()) {
    m.receivedCount = index;
    m.received[static_cast<size_t>(index)] = messageLine;
    m.duplicateCount[static_cast<size_t>(index)] = 0;
    setMessageWindowShown(kivo.core, false);  // the received rows are drawn again, even in VIEW
    DrawMessageWindow(kivo);
    newMessage = true;
  } else {
    reply = ":rej" + number;
  }
  tone(kivo, 1000, 3);
  return newMessage;
}

}  // namespace

bool HandleIncomingMessage(Kivo& kivo, const std::string& line, int colonPosition, const std::string& paddedSender,
                           std::string& messageLine) {
  Messages& m = kivo.messages;
  const int c = colonPosition;
  const std::string sender = padded9(paddedSender);
  const bool modern = kivo.settings.modernFormats;
  messageLine = sender + mid(line, c + 10, messageTextLimit);
  std::string text;  // today's text without its "{" and number
  if (modern) {
    // Today's limit is 67 characters of text, before the "{" and number.
    std::string id = trailingMessageId(line);
    text = mid(line, c + 11);
    if (!id.empty() && text.size() > id.size()) text.resize(text.size() - id.size() - 1);
    text = left(text, messageTextLimit);
    messageLine = sender + ":" + text + (id.empty() ? "" : "{" + id);
  }
  bool newMessage = false;

  // The addressee ends at its first blank, unless that lies beyond the 9
  // columns of the field.
  int a = instr(c + 3, line, " ");
  std::string addressee = (a >= 2 && a <= c + 9) ? mid(line, c + 1, a - (c + 1)) : mid(line, c + 1, 9);
  addressee = upper(addressee);

  if (addressee != upper(myCall(kivo))) {
    if (left(addressee, 3) == "BLN") {
      StoreBulletin(kivo, line, c, addressee, sender);
      m.newBulletin = true;
    } else {
      LogMonitoredTraffic(kivo, line, c, addressee, sender);
    }
    return false;
  }

  std::string w = upper(mid(line, c + 11, 3));
  // Today's acknowledged numbers run to 5 letters or digits.
  std::string n = mid(line, c + 14, modern ? 6 : 1);
  if (modern) {
    auto idChar = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; };
    n.erase(std::find_if_not(n.begin(), n.end(), idChar), n.end());
  }
  if (w == "ACK" || w == "REJ") {
    HandleAck(kivo, sender, n, w);
    return false;
  }
  std::string number;
  if (modern) number = trailingMessageId(line);
  else if (line.size() >= 2 && line[line.size() - 2] == '{') number = line.substr(line.size() - 1);
  std::string reply = ":ack" + number;
  // Today a message without a number asks for no ack.
  const bool answerable = safeForTnc(sender + number) && !(modern && number.empty());

  if (modern) {
    // A query is answered, never filed; a numbered one is acked as well.
    Query q = directedQuery(text);
    if (q != Query::None) {
      answerQuery(kivo, q);
      if (answerable) sendFrame(kivo, FrameKind::Message, sender + reply);
      return false;
    }
  } else if (w == "?AP") {
    ScheduleQueryReply(kivo, 0);
  }

  int duplicate = 0;
  for (int i = 1; i <= receivedShown(m); ++i)
    if (m.received[static_cast<size_t>(i)] == messageLine) duplicate = i;

  if (duplicate > 0) {
    noteRepeatedMessage(kivo, duplicate, sender, answerable, reply);
  } else {
    newMessage = fileNewMessage(kivo, sender, messageLine, number, reply);
  }

  // Every message to this station is answered at once, repeats included.
  if (answerable && answerAllowed(kivo, sender)) sendFrame(kivo, FrameKind::Message, sender + reply);
  return newMessage;
}

void HandleAck(Kivo& kivo, const std::string& station, const std::string& number, const std::string& kind) {
  Messages& m = kivo.messages;
  const std::string who = padded9(station);
  const bool modern = kivo.settings.modernFormats;
  // An acknowledgement without a number matches nothing; today's numbers
  // are matched whole, whatever their length.
  if (modern ? !isStandardId(number) : number.size() != 1) return;
  for (int i = 1; i <= outgoingShown(m); ++i) {
    std::string& line = m.outgoing[static_cast<size_t>(i)];
    // A late ack still marks a message given up on; the next one to the
    // same station was started when it was given up.
    const bool givenUp = mid(line, 10, 6) == unansweredMark;
    if (acknowledged(line) && !givenUp) continue;
    if (left(line, 9) != who || (modern ? trailingMessageId(line) : right(line, 1)) != number) continue;
    // A very short message still gets the whole mark, so that it reads as
    // acknowledged and is sent no more.
    if (line.size() < 15) line = padTo(line, 15);
    setMid(line, 10, "*" + left(kind, 3) + "* ");
    DrawMessageWindow(kivo);
    if (!kivo.settings.quiet) tone(kivo, 500, 2);
    if (givenUp) continue;
    for (int j = i + 1; j <= outgoingShown(m); ++j) {
      if (left(m.outgoing[static_cast<size_t>(j)], 9) == who) {
        makeDueNow(kivo, j);
        messageStep(kivo, kivo.schedule.forceTx);
        return;
      }
    }
  }
}

void LogMonitoredTraffic(Kivo& kivo, const std::string& line, int colon, const std::string& addressee,
                         const std::string& sender) {
  Messages& m = kivo.messages;
  // The text starts with its colon, and its limit leaves 9 columns of the record for the head.
  std::string text = mid(line, colon + 10, mailRecordWidth - 9);
  if (upper(left(text, 4)) == ":ACK") return;  // other stations' acknowledgements
  std::string trimmed = rtrim(text);
  // The head is left out of the comparison, so the same text heard from another sender is not
  // logged again.
  for (int i = 1; i <= mailLogLastIndex; ++i)
    if (rtrim(mid(m.mailLog[static_cast<size_t>(i)], 10)) == trimmed) return;  // heard before

  // The log is a ring whose cursor names the newest record: 0 steps to 1, and the last index wraps
  // to 1, overwriting the oldest.
  m.mailCursor = std::clamp(m.mailCursor, 0, mailLogLastIndex) % mailLogLastIndex + 1;
  std::string& record = m.mailLog[static_cast<size_t>(m.mailCursor)];
  record = padTo(recordHead(sender, addressee) + text, mailRecordWidth);

  const std::string& screen = kivo.core.screenName;
  if (screen == screenMail) {
    // The new record goes in below the others and the banner scrolls under it.
    Screen& s = kivo.dev.screen;
    s.locate(24, 1);
    s.print(record);
    s.print(mailBanner);
    boxRows(kivo, 24, 24, colours::lightMagenta);
  } else if (screen == screenView) {
    boxRows(kivo, 23, 23, colours::lightMagenta);
  }
}

void hourlyTimeMark(Kivo& kivo) {
  Messages& m = kivo.messages;
  int& k = m.mailCursor;
  k = std::clamp(k, 0, mailLogLastIndex);
  if (k == 0) {
    k = 1;
  } else {
    // A quiet log keeps two marks: the first hour without traffic and the
    // latest one, which is overwritten from then on.
    int before = k == 1 ? mailLogLastIndex : k - 1;
    bool twoMarks =
        mid(m.mailLog[static_cast<size_t>(k)], 5, 1) == "*" && mid(m.mailLog[static_cast<size_t>(before)], 5, 1) == "*";
    if (!twoMarks) k = k % mailLogLastIndex + 1;
  }
  m.mailLog[static_cast<size_t>(k)] =
      padTo("TIME*TICK:" + kivo.dev.clock->dateText() + " " + kivo.dev.clock->timeText(), mailRecordWidth);
}

int StoreBulletin(Kivo& kivo, const std::string& line, int colon, const std::string& addressee,
                  const std::string& sender) {
  Messages& m = kivo.messages;
  std::string text = mid(line, colon + 10);
  // The message number is cut off, so a bulletin repeated under a new number is still recognised
  // as a repeat.
  size_t brace = text.find('{');
  if (brace != std::string::npos) text.resize(brace);
  std::string& scratch = m.bulletins[bulletinScratch];
  scratch = padTo(recordHead(sender, addressee) + text, mailRecordWidth);

  int count = std::clamp(m.bulletinCount, 0, bulletinLastIndex);
  int insertAt = 1;
  for (int i = 1; i <= count; ++i) {
    std::string& record = m.bulletins[static_cast<size_t>(i)];
    if (record == scratch) return 0;  // a repeat
    if (left(record, 9) == left(scratch, 9)) {
      // Heads are unique in the list, so replacing a record with one of the same head leaves the
      // order intact.
      record = scratch;  // the same bulletin sent again: the new text replaces it
      return i;
    }
    // The records are in ascending order, so insertAt ends just behind the last one that sorts
    // before the new record.
    if (scratch > record) insertAt = i + 1;
  }
  count = std::min(count + 1, bulletinLastIndex);
  m.bulletinCount = count;
  if (insertAt > count) return 0;  // full, and it sorts after every kept one
  // Copying runs from the end down so that no record is overwritten before it has moved. In a full
  // list the last record drops out.
  for (int i = count; i > insertAt; --i) m.bulletins[static_cast<size_t>(i)] = m.bulletins[static_cast<size_t>(i - 1)];
  m.bulletins[static_cast<size_t>(insertAt)] = scratch;
  return 0;
}

void DrawReceivedMessages(Kivo& kivo) {
  Messages& m = kivo.messages;
  int rc = receivedShown(m);
  for (int i = 1; i <= rc; ++i)
    printRow(kivo, 24 - rc + i - 1,
             "Fm " + padTo(withoutNumber(m.received[static_cast<size_t>(i)], kivo.settings.modernFormats), 77));
  boxRows(kivo, 24 - rc, 23, colours::lightMagenta);
  setMessageWindowShown(kivo.core, true);
  Unhook(kivo);
}

void DrawMessageWindow(Kivo& kivo) {
  Messages& m = kivo.messages;
  const std::string& screen = kivo.core.screenName;
  if (screen == screenMail) {
    kivo.dev.screen.clear();
    setScreenName(kivo.core, "mail");
  }
  int rc = receivedShown(m), oc = outgoingShown(m);
  int top = 24 - rc - oc;
  for (int i = 1; i <= oc; ++i)
    printRow(kivo, top + i - 1,
             "To " + padTo(withoutNumber(m.outgoing[static_cast<size_t>(i)], kivo.settings.modernFormats), 77));
  // The raw monitor scrolls under a window drawn once.
  if (!(screen == screenView && kivo.core.messageWindowShown)) DrawReceivedMessages(kivo);
  boxRows(kivo, top, 23 - rc, colours::lightMagenta);
  tone(kivo, 1000, 3);
}

std::string takeHeldAck(Kivo& kivo) {
  Messages& m = kivo.messages;
  if (m.pendingAckText.empty()) return {};
  double since = kivo.core.now - m.pendingAckTime;
  if (since < 0) since = -since;
  if (since <= 30) return {};
  std::string ack;
  ack.swap(m.pendingAckText);
  return ack;
}

void messageWindowGone(Kivo& kivo) { setMessageWindowShown(kivo.core, false); }

void DeleteOutgoing(Kivo& kivo, int index) {
  Messages& m = kivo.messages;
  int oc = outgoingShown(m);
  if (index < 1 || index > oc) return;
  for (int i = index; i < oc; ++i) {
    size_t k = static_cast<size_t>(i);
    m.outgoing[k] = m.outgoing[k + 1];
    m.outgoingDue[k] = m.outgoingDue[k + 1];
    m.outgoingPeriod[k] = m.outgoingPeriod[k + 1];
    m.outgoingTries[k] = m.outgoingTries[k + 1];
  }
  m.outgoing[static_cast<size_t>(oc)].clear();
  m.outgoingCount = oc - 1;
  printRow(kivo, 23 - receivedShown(m) - m.outgoingCount, std::string(80, ' '));
}

void EraseOutgoing(Kivo& kivo) {
  Messages& m = kivo.messages;
  if (!kivo.core.messageWindowShown) return;
  int first = 0;
  for (int i = 1; i <= outgoingShown(m) && first == 0; ++i)
    if (acknowledged(m.outgoing[static_cast<size_t>(i)])) first = i;
  if (first > 0) {
    DeleteOutgoing(kivo, first);
  } else if (outgoingShown(m) > 0 && kivo.core.keyText != "S") {
    DeleteOutgoing(kivo, 1);
    if (outgoingShown(m) > 0) {
      makeDueNow(kivo, 1);
      messageStep(kivo, kivo.schedule.forceTx);
    }
  }
  DrawMessageWindow(kivo);
}

void KillReceived(Kivo& kivo) {
  Messages& m = kivo.messages;
  if (!kivo.core.messageWindowShown) return;
  int rc = receivedShown(m);
  if (rc > 0) {
    for (int i = 1; i < rc; ++i) {
      m.received[static_cast<size_t>(i)] = m.received[static_cast<size_t>(i) + 1];
      m.duplicateCount[static_cast<size_t>(i)] = m.duplicateCount[static_cast<size_t>(i) + 1];
    }
    m.received[static_cast<size_t>(rc)].clear();
    m.duplicateCount[static_cast<size_t>(rc)] = 0;
  }
  m.receivedCount = std::max(rc - 1, 0);
  printRow(kivo, 23 - m.receivedCount - outgoingShown(m), std::string(80, ' '));
  DrawMessageWindow(kivo);
}

ComposedMessage ComposeMessage(Kivo& kivo) {
  Messages& m = kivo.messages;
  Screen& s = kivo.dev.screen;
  ComposedMessage result;
  setScreenName(kivo.core, screenMessages);

  bool full = false;
  if (outgoingShown(m) >= outgoingQueuedLimit) {
    int first = 0;
    for (int i = 1; i <= outgoingShown(m) && first == 0; ++i)
      if (acknowledged(m.outgoing[static_cast<size_t>(i)])) first = i;
    if (first > 0) {
      DeleteOutgoing(kivo, first);
      DrawMessageWindow(kivo);
    } else {
      full = true;
    }
  }
  if (full || outgoingShown(m) + receivedShown(m) > messageWindowLines - 1) {
    s.locate(24, 1);
    s.print("*** Outgoing MSG buffer full!   ", false);
    boxRows(kivo, 24, 24, colours::lightRed);
    return result;
  }

  int slot = outgoingShown(m) + 1;
  m.outgoingCount = slot;
  m.outgoing[static_cast<size_t>(slot)].clear();
  s.locate(25, 1);
  s.print(ragChewBanner, false);
  boxRows(kivo, 25, 25, colours::lightRed);
  DrawMessageWindow(kivo);

  int row = 23 - receivedShown(m);
  printRow(kivo, row, padTo("To:" + rtrim(m.lastAddressee), 80));
  boxRows(kivo, row, row, colours::lightCyan);
  s.locate(row, 4);
  std::string answer = inputLine(kivo, "", 10);
  if (!answer.empty() && answer[0] == ' ') answer.erase(0, 1);
  std::string addressee = padTo(upper(answer.empty() ? m.lastAddressee : answer), 9);

  printRow(kivo, row, padTo("Entr MsgText:           ", 80));
  boxRows(kivo, row, row, colours::lightCyan);
  s.locate(row, 14);
  std::string text = rtrim(addressee).empty() ? std::string() : inputLine(kivo, "", messageTextLimit);

  if (text.empty()) {
    // Nothing to send (or no one to send it to): the slot is given back.
    m.outgoingCount = slot - 1;
    printRow(kivo, row, std::string(80, ' '));
    DrawMessageWindow(kivo);
    return result;
  }
  m.outgoing[static_cast<size_t>(slot)] =
      addressee + ":" + left(text, messageTextLimit) + "{" + nextMessageNumber(kivo);
  m.lastAddressee = addressee;
  makeDueNow(kivo, slot);
  messageStep(kivo, kivo.schedule.forceTx);
  DrawMessageWindow(kivo);
  result.queued = true;
  result.addressee = addressee;
  return result;
}

void ShowMailLog(Kivo& kivo) {
  Messages& m = kivo.messages;
  Screen& s = kivo.dev.screen;
  s.clear();
  setScreenName(kivo.core, screenMail);
  setMessageWindowShown(kivo.core, false);
  int cursor = std::clamp(m.mailCursor, 0, mailLogLastIndex);
  for (int n = 1; n <= mailLogLastIndex; ++n) {
    int index = (cursor + n - 1) % mailLogLastIndex + 1;
    printRow(kivo, n, m.mailLog[static_cast<size_t>(index)]);
  }
  s.locate(24, 1);
  s.print(mailBanner);
  boxRows(kivo, 24, 24, colours::lightMagenta);
}

void ShowBulletins(Kivo& kivo) {
  Messages& m = kivo.messages;
  Screen& s = kivo.dev.screen;
  s.clear();
  setMessageWindowShown(kivo.core, false);
  setScreenName(kivo.core, screenBulletins);
  boxRows(kivo, 1, 3, colours::lightMagenta);
  s.locate(2, 3);
  s.print(" BULLETINS OF GENERAL INTEREST  ", false);
  int count = std::clamp(m.bulletinCount, 0, bulletinLastIndex);
  s.locate(4, 1);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) s.print("");  // next row; a full page scrolls up by one
    s.print(rtrim(m.bulletins[static_cast<size_t>(i)]), false);
  }
  m.newBulletin = false;
}

void sendTrafficCommand(Kivo& kivo) {
  ComposedMessage composed = ComposeMessage(kivo);
  if (!composed.queued) return;
  Messages& m = kivo.messages;
  const std::string line = m.outgoing[static_cast<size_t>(outgoingShown(m))];
  if (kivo.settings.dxClusterMode) return;
  int k = AdvanceAllList(kivo);
  if (k >= 1 && k < static_cast<int>(kivo.lists.all.size()))
    setAllEntry(kivo.lists, k, padTo(">" + line, latestRecordWidth));
  if (left(composed.addressee, 3) == "BLN") StoreBulletin(kivo, line, 0, left(composed.addressee, 4), myCall(kivo));
}

void showTrafficCommand(Kivo& kivo) {
  // The step forces the queue out only while the window is already up, so
  // the first T shows the traffic and the next one sends it.
  messageStep(kivo, Force::Messages);
  DrawMessageWindow(kivo);
}

}  // namespace kivo
