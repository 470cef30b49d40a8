// Messages to and from this station, acknowledgements, the retry schedule,
// bulletins, the mail log and the message window, on one station with a
// fake TNC port.
#include "messaging/messages.h"

#include <gtest/gtest.h>

#include <random>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "support/station.h"
#include "tnc/scheduler.h"

namespace kivo {
namespace {

struct Messaging : ::testing::Test {
  test::TestStation st;
  Kivo& k = *st.kivo;
  Messages& m = k.messages;

  void SetUp() override {
    SerialParams p;
    ASSERT_TRUE(parseSerialParams("COM1:9600,N,8,1,CS0,DS0,CD0", p));
    ASSERT_EQ(st.com1->open(p, 2048), 0);
    st.dev.channel[1] = st.com1;
    k.settings.myCallPadded = "N3AAA    ";
    k.core.screenName = "MAP";
    now(k);
  }

  // What the station wrote to the TNC since the last look.
  std::string sent() {
    std::string s = st.com1->written;
    st.com1->written.clear();
    return s;
  }

  // Hands a monitor line to the message handler as the classifier does.
  bool hear(const std::string& line, std::string* messageLine = nullptr) {
    int colon = instr(7, line, ":");
    int gt = instr(line, ">");
    std::string ml;
    bool stored = HandleIncomingMessage(k, line, colon, padTo(left(line, gt - 1), 9), ml);
    if (messageLine) *messageLine = ml;
    return stored;
  }

  int tones(double frequency) const {
    int n = 0;
    for (const auto& t : st.speaker->tones)
      if (t.frequency == frequency) ++n;
    return n;
  }

  // Queues an outgoing message as the Send command leaves it.
  void queue(const std::string& line) {
    int i = ++m.outgoingCount;
    m.outgoing[static_cast<size_t>(i)] = line;
    m.outgoingDue[static_cast<size_t>(i)] = now(k) - 1;
    m.outgoingPeriod[static_cast<size_t>(i)] = 8;
  }

  // The colour of the left edge of the frame around a text row.
  int frameColour(int row) const { return st.dev.screen.point(0, (row - 1) * 14 + 7); }
};

TEST_F(Messaging, TheAddresseeEndsAtItsBlankAndDecidesWhereTheFrameGoes) {
  struct Case {
    const char* payload;
    const char* where;  // "me", "mail", "bulletin"
  } cases[] = {
      {"N3AAA    :hello{1", "me"},           {"n3aaa    :lower case call{2", "me"},
      {"N3AAA:no padding at all", "mail"},  // the addressee reads "N3AAA:NO"
      {"N3AAA-1  :another station", "mail"}, {"N3AAAX   :longer call", "mail"},
      {" N3AAA   :leading blank", "mail"},   {"N3A AA   :blank inside", "mail"},
      {"BLN1     :a bulletin", "bulletin"},  {"bln2wx   :lower-case bulletin", "bulletin"},
      {"BL N1    :not a bulletin", "mail"},
  };
  for (const auto& c : cases) {
    test::TestStation fresh;
    Kivo& kk = *fresh.kivo;
    kk.settings.myCallPadded = "N3AAA    ";
    std::string line = std::string("W3BBB-9>APRS,WIDE:") + c.payload;
    std::string ml;
    HandleIncomingMessage(kk, line, 18, "W3BBB-9  ", ml);
    std::string where = kk.messages.receivedCount == 1   ? "me"
                        : kk.messages.bulletinCount == 1 ? "bulletin"
                        : kk.messages.mailCursor == 1    ? "mail"
                                                         : "nowhere";
    EXPECT_EQ(where, c.where) << c.payload;
  }
}

TEST_F(Messaging, AMessageToThisStationIsStoredShownAndAcknowledgedAtOnce) {
  std::string ml;
  EXPECT_TRUE(hear("W3BBB-9>APRS,WIDE:N3AAA    :Hello there{7", &ml));
  EXPECT_EQ(ml, "W3BBB-9  :Hello there{7");
  EXPECT_EQ(sent(), "W3BBB-9  :ack7\r");
  EXPECT_EQ(m.receivedCount, 1);
  EXPECT_EQ(m.received[1], "W3BBB-9  :Hello there{7");
  EXPECT_EQ(st.row(23), padTo("Fm W3BBB-9  :Hello there", 80));
  EXPECT_EQ(frameColour(23), 13);
  EXPECT_TRUE(k.core.messageWindowShown);
  EXPECT_EQ(tones(1000), 2);  // the window's beep and the new-message tone
}

TEST_F(Messaging, TheReplyCarriesWhateverFollowsTheBraceAndNothingElse) {
  struct Case {
    std::string payload;
    std::string reply;  // empty: nothing may be written to the TNC
  } cases[] = {
      {"N3AAA    :no number", "W3BBB    :ack\r"},
      {"N3AAA    :brace only{", "W3BBB    :ack\r"},
      {"N3AAA    :two digits{12", "W3BBB    :ack\r"},
      {"N3AAA    :letter{a", "W3BBB    :acka\r"},
      {"N3AAA    :", "W3BBB    :ack\r"},  // empty text
      // A control character would command the TNC: such a message is
      // stored but not answered.
      {std::string("N3AAA    :ctrl-c{\x03", 18), ""},
      {std::string("N3AAA    :nul{\0", 15), ""},
      {"N3AAA    :high byte{\xff", "W3BBB    :ack\xff\r"},
  };
  for (const auto& c : cases) {
    test::TestStation fresh;
    Kivo& kk = *fresh.kivo;
    SerialParams p;
    parseSerialParams("COM1:9600,N,8,1,CS0,DS0,CD0", p);
    fresh.com1->open(p, 2048);
    fresh.dev.channel[1] = fresh.com1;
    kk.settings.myCallPadded = "N3AAA    ";
    std::string line = "W3BBB>APRS:" + c.payload;
    std::string ml;
    EXPECT_TRUE(HandleIncomingMessage(kk, line, 11, "W3BBB    ", ml));
    EXPECT_EQ(fresh.com1->written, c.reply) << c.payload;
    EXPECT_EQ(kk.messages.receivedCount, 1);
  }
}

TEST_F(Messaging, RepeatsAreStoredOnceAnsweredEachTimeAndWarnOnTheFifthCopy) {
  const std::string line = "W3BBB>APRS:N3AAA    :are you there?{4";
  EXPECT_TRUE(hear(line));
  EXPECT_EQ(sent(), "W3BBB    :ack4\r");
  EXPECT_TRUE(k.messages.pendingAckText.empty());  // a first copy is not held back

  st.clock->advance(10);
  EXPECT_FALSE(hear(line));
  EXPECT_EQ(sent(), "W3BBB    :ack4\r");
  EXPECT_EQ(k.messages.pendingAckText, "W3BBB    :ack4");
  EXPECT_EQ(k.messages.pendingAckTime, now(k));
  EXPECT_EQ(m.receivedCount, 1);
  EXPECT_EQ(m.duplicateCount[1], 1);

  for (int copy = 3; copy <= 4; ++copy) EXPECT_FALSE(hear(line));
  EXPECT_EQ(tones(500), 0);
  EXPECT_EQ(st.row(24), std::string(80, ' '));

  EXPECT_FALSE(hear(line));  // the fifth copy: the acks are not getting through
  EXPECT_EQ(m.duplicateCount[1], 4);
  EXPECT_EQ(st.row(24), "Your ACKS to W3BBB    may not be routed correctly.  Check your outgoing VIA path");
  EXPECT_EQ(frameColour(24), 12);
  EXPECT_EQ(tones(500), 2);
  EXPECT_EQ(sent(), std::string("W3BBB    :ack4\r") + "W3BBB    :ack4\r" + "W3BBB    :ack4\r");

  // The same text from another station is a message of its own.
  EXPECT_TRUE(hear("K1ZZZ>APRS:N3AAA    :are you there?{4"));
  EXPECT_EQ(m.receivedCount, 2);
}

TEST_F(Messaging, TheWindowHoldsTwentyTwoLinesAndRejectsWhatDoesNotFit) {
  queue("W3BBB    :first{1");
  queue("K1ZZZ    :second{2");
  for (int i = 1; i <= 20; ++i) EXPECT_TRUE(hear("W3BBB>APRS:N3AAA    :message " + std::to_string(i) + "{x"));
  sent();
  EXPECT_EQ(m.receivedCount, 20);
  EXPECT_FALSE(hear("W3BBB>APRS:N3AAA    :one too many{5"));
  EXPECT_EQ(sent(), "W3BBB    :rej5\r");
  EXPECT_EQ(m.receivedCount, 20);
  // The outgoing rows start at row 2 and the received ones below them.
  EXPECT_EQ(st.row(2), padTo("To W3BBB    :first", 80));
  EXPECT_EQ(st.row(3), padTo("To K1ZZZ    :second", 80));
  EXPECT_EQ(st.row(4), padTo("Fm W3BBB    :message 1", 80));
  EXPECT_EQ(st.row(23), padTo("Fm W3BBB    :message 20", 80));
  // Killing one makes room again.
  KillReceived(k);
  EXPECT_EQ(m.receivedCount, 19);
  EXPECT_EQ(m.received[1], "W3BBB    :message 2{x");
  EXPECT_TRUE(hear("W3BBB>APRS:N3AAA    :one too many{5"));
  EXPECT_EQ(sent(), "W3BBB    :ack5\r");
}

TEST_F(Messaging, AnAckMarksItsMessageAndReleasesTheNextToTheSameStation) {
  queue("W3BBB    :first{1");
  queue("K1ZZZ    :other station{2");
  queue("W3BBB    :second{3");
  messageStep(k, k.schedule.forceTx);
  EXPECT_EQ(sent(), "W3BBB    :first{1\rK1ZZZ    :other station{2\r");  // the second waits
  st.clock->advance(3);

  // Stray acknowledgements change nothing.
  for (const char* stray : {"W3BBB>APRS:N3AAA    :ack", "W3BBB>APRS:N3AAA    :ack9", "W9XXX>APRS:N3AAA    :ack1",
                            "W3BBB>APRS:N3AAA    :ack 1"}) {
    hear(stray);
    EXPECT_EQ(m.outgoing[1], "W3BBB    :first{1") << stray;
  }
  EXPECT_EQ(sent(), "");

  hear("W3BBB>APRS:N3AAA    :ack1");
  EXPECT_EQ(m.outgoing[1], "W3BBB    *ACK* {1");
  EXPECT_EQ(tones(500), 1);
  // The next message to W3BBB went out at once with a fresh schedule.
  EXPECT_EQ(sent(), "W3BBB    :second{3\r");
  EXPECT_DOUBLE_EQ(m.outgoingPeriod[3], 14);
  EXPECT_EQ(st.row(23 - 2), padTo("To W3BBB    *ACK* ", 80));

  // A second ack for the same message changes nothing.
  hear("W3BBB>APRS:N3AAA    :ack1");
  EXPECT_EQ(tones(500), 1);
  EXPECT_EQ(sent(), "");

  // Upper case and rejections are taken too.
  hear("W3BBB>APRS:N3AAA    :ACK3");
  EXPECT_EQ(m.outgoing[3], "W3BBB    *ACK* d{3");
  hear("K1ZZZ>APRS:N3AAA    :Rej2");
  EXPECT_EQ(m.outgoing[2], "K1ZZZ    *REJ*  station{2");

  // Acknowledged messages are sent no more.
  st.clock->advance(2000);
  messageStep(k, k.schedule.forceTx);
  EXPECT_EQ(sent(), "");
  EXPECT_FALSE(k.messages.messagesPending);
}

TEST_F(Messaging, AVeryShortMessageIsStillMarkedWhenAcknowledged) {
  queue("W3BBB    :ok{1");
  messageStep(k, k.schedule.forceTx);
  sent();
  hear("W3BBB>APRS:N3AAA    :ack1");
  EXPECT_EQ(m.outgoing[1], "W3BBB    *ACK* ");
  st.clock->advance(100);
  messageStep(k, k.schedule.forceTx);
  EXPECT_EQ(sent(), "");
}

TEST_F(Messaging, RetriesGrowByHalfPlusTwoUpToTheLongestPeriod) {
  st.type("W3BBB{Enter}retry me{Enter}");
  ComposedMessage c = ComposeMessage(k);
  ASSERT_TRUE(c.queued);
  std::vector<double> sends{now(k)};
  std::vector<double> periods{m.outgoingPeriod[1]};
  EXPECT_EQ(sent(), "W3BBB    :retry me{1\r");
  for (int step = 0; step < 2 * 6000; ++step) {
    st.clock->advance(0.5);
    messageStep(k, k.schedule.forceTx);
    std::string out = sent();
    if (out.empty()) continue;
    EXPECT_EQ(out, "W3BBB    :retry me{1\r");
    sends.push_back(now(k));
    periods.push_back(m.outgoingPeriod[1]);
  }
  const double expected[] = {14,         23,          36.5,         56.75, 87.125, 132.6875, 201.03125,
                             303.546875, 457.3203125, 687.98046875, 750,   750,    750};
  ASSERT_GE(periods.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_DOUBLE_EQ(periods[i], expected[i]) << i;
    // Each retry follows its period, late by at most one step and the notice.
    double gap = sends[i + 1] - sends[i];
    EXPECT_GE(gap, expected[i]) << i;
    EXPECT_LE(gap, expected[i] + 0.75) << i;
  }
}

TEST_F(Messaging, TheSendCommandQueuesFilesAndNumbersOneToNine) {
  st.type("w3bbb{Enter}Hello Bob{Enter}");
  sendTrafficCommand(k);
  EXPECT_EQ(k.core.screenName, "MSGS");
  EXPECT_EQ(m.outgoing[1], "W3BBB    :Hello Bob{1");
  EXPECT_EQ(sent(), "W3BBB    :Hello Bob{1\r");  // out at once
  EXPECT_EQ(k.lists.allCount, 1);
  EXPECT_EQ(rtrim(k.lists.all[1]), ">W3BBB    :Hello Bob{1");
  EXPECT_EQ(st.row(23), padTo("To W3BBB    :Hello Bob", 80));
  EXPECT_EQ(st.row(25), padTo(" ***  APRS msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  *** ", 80));
  EXPECT_EQ(frameColour(25), 12);

  // The previous addressee is the default; an empty text gives the slot back.
  st.type("{Enter}{Enter}");
  EXPECT_FALSE(ComposeMessage(k).queued);
  EXPECT_EQ(m.outgoingCount, 1);
  st.type(" k1zzz{Enter}" + std::string(100, 'x') + "{Enter}");
  ComposedMessage c = ComposeMessage(k);
  EXPECT_TRUE(c.queued);
  EXPECT_EQ(c.addressee, "K1ZZZ    ");
  EXPECT_EQ(m.outgoing[2], "K1ZZZ    :" + std::string(67, 'x') + "{2");

  // Numbers run 1..9 and start again; acknowledged messages make room.
  for (int n = 3; n <= 12; ++n) {
    std::string number = std::to_string((n - 1) % 9 + 1);
    if (m.outgoingCount >= 9) {
      const std::string& oldest = m.outgoing[1];
      hear(rtrim(left(oldest, 9)) + ">APRS:N3AAA    :ack" + std::string(1, oldest.back()));
    }
    st.type("{Enter}msg " + std::to_string(n) + "{Enter}");
    ASSERT_TRUE(ComposeMessage(k).queued) << n;
    EXPECT_EQ(m.outgoing[static_cast<size_t>(m.outgoingCount)].back(), number[0]) << n;
  }
}

TEST_F(Messaging, ANoRoomSendSaysTheBufferIsFull) {
  for (int i = 1; i <= 9; ++i) queue("W3BBB    :queued{" + std::to_string(i));
  EXPECT_FALSE(ComposeMessage(k).queued);
  EXPECT_EQ(st.row(24).substr(0, 32), "*** Outgoing MSG buffer full!   ");
  EXPECT_EQ(m.outgoingCount, 9);

  // Queued plus received above 21 is full as well.
  test::TestStation other;
  Kivo& o = *other.kivo;
  o.messages.outgoingCount = 1;
  o.messages.outgoing[1] = "W3BBB    :one{1";
  o.messages.receivedCount = 21;
  EXPECT_FALSE(ComposeMessage(o).queued);
  EXPECT_EQ(o.messages.outgoingCount, 1);
}

TEST_F(Messaging, ABulletinSentByThisStationIsFiledAsOwnBulletin) {
  st.type("BLN1{Enter}Net tonight at 8{Enter}");
  sendTrafficCommand(k);
  EXPECT_EQ(m.outgoing[1], "BLN1     :Net tonight at 8{1");
  EXPECT_EQ(m.bulletinCount, 1);
  EXPECT_EQ(rtrim(m.bulletins[1]), "3AAA>BLN1:Net tonight at 8");
  EXPECT_FALSE(m.newBulletin);
}

TEST_F(Messaging, EraseDropsTheAcknowledgedFirstElseTheOldestAndSendsTheNext) {
  queue("W3BBB    :one{1");
  queue("W3BBB    :two{2");
  queue("K1ZZZ    :three{3");
  EraseOutgoing(k);  // the window is not up: nothing happens
  EXPECT_EQ(m.outgoingCount, 3);
  DrawMessageWindow(k);
  m.outgoingDue[3] = now(k) + 500;
  m.outgoingPeriod[3] = 99;

  EraseOutgoing(k);  // nothing acknowledged: the oldest goes, the next is sent now
  EXPECT_EQ(m.outgoingCount, 2);
  EXPECT_EQ(m.outgoing[1], "W3BBB    :two{2");
  EXPECT_EQ(m.outgoing[2], "K1ZZZ    :three{3");
  EXPECT_DOUBLE_EQ(m.outgoingPeriod[2], 99);  // the schedules move with their messages
  EXPECT_EQ(sent(), "W3BBB    :two{2\r");
  EXPECT_EQ(st.row(21), std::string(80, ' '));
  EXPECT_EQ(st.row(22), padTo("To W3BBB    :two", 80));

  hear("K1ZZZ>APRS:N3AAA    :ack3");
  EraseOutgoing(k);  // the acknowledged one goes first
  EXPECT_EQ(m.outgoingCount, 1);
  EXPECT_EQ(m.outgoing[1], "W3BBB    :two{2");

  k.core.keyText = "S";  // while sending, the oldest unacknowledged one stays
  EraseOutgoing(k);
  EXPECT_EQ(m.outgoingCount, 1);

  DeleteOutgoing(k, 5);  // out of range
  DeleteOutgoing(k, 0);
  EXPECT_EQ(m.outgoingCount, 1);
}

TEST_F(Messaging, KillDropsTheOldestReceivedWithItsRepeatCount) {
  hear("W3BBB>APRS:N3AAA    :first{1");
  hear("W3BBB>APRS:N3AAA    :second{2");
  hear("W3BBB>APRS:N3AAA    :second{2");
  EXPECT_EQ(m.duplicateCount[2], 1);
  KillReceived(k);
  EXPECT_EQ(m.receivedCount, 1);
  EXPECT_EQ(m.received[1], "W3BBB    :second{2");
  EXPECT_EQ(m.duplicateCount[1], 1);
  EXPECT_EQ(st.row(22), std::string(80, ' '));
  EXPECT_EQ(st.row(23), padTo("Fm W3BBB    :second", 80));
  KillReceived(k);
  KillReceived(k);
  EXPECT_EQ(m.receivedCount, 0);

  k.core.messageWindowShown = false;
  hear("W3BBB>APRS:N3AAA    :third{3");
  k.core.screenName = "LSL";
  k.core.messageWindowShown = false;  // another screen took its place
  KillReceived(k);
  EXPECT_EQ(m.receivedCount, 1);
}

TEST_F(Messaging, TheMailLogKeepsOtherStationsTrafficOnceAndWraps) {
  EXPECT_FALSE(hear("W3BBB-9>APRS:KB1CDE-12:lunch at noon?{3"));
  EXPECT_EQ(rtrim(m.mailLog[1]), "BB-9>E-12:lunch at noon?{3");
  hear("W3BBB-9>APRS:KB1CDE-12:lunch at noon?{3");  // a repeat
  hear("KB1CDE-12>APRS:W3BBB-9  :ack3");            // their acknowledgement
  hear("KB1CDE-12>APRS:W3BBB-9  :Ack3");
  EXPECT_EQ(m.mailCursor, 1);
  EXPECT_EQ(sent(), "");  // nothing is answered for others

  for (int i = 2; i <= 25; ++i) hear("K1ZZZ>APRS:W1AW     :note " + std::to_string(i));
  EXPECT_EQ(m.mailCursor, 2);  // 23 records, then round again
  EXPECT_EQ(rtrim(m.mailLog[1]), "1ZZZ>W1AW:note 24");
  EXPECT_EQ(rtrim(m.mailLog[2]), "1ZZZ>W1AW:note 25");

  ShowMailLog(k);
  EXPECT_EQ(k.core.screenName, "MAIL");
  EXPECT_EQ(rtrim(st.row(1)), "1ZZZ>W1AW:note 3");  // oldest first
  EXPECT_EQ(rtrim(st.row(23)), "1ZZZ>W1AW:note 25");
  EXPECT_EQ(st.row(24), "          READING THE MAIL ...    (KIVO processing continues)                   ");
  EXPECT_EQ(frameColour(24), 13);

  // While the log is shown a new record comes in at the foot.
  hear("K1ZZZ>APRS:W1AW     :note 26");
  EXPECT_EQ(rtrim(st.row(22)), "1ZZZ>W1AW:note 25");
  EXPECT_EQ(rtrim(st.row(23)), "1ZZZ>W1AW:note 26");
  EXPECT_EQ(st.row(24), "          READING THE MAIL ...    (KIVO processing continues)                   ");
  EXPECT_EQ(frameColour(24), 13);
  st.snapshot("mail_log");

  // A message window asked for over the log clears it first.
  DrawMessageWindow(k);
  EXPECT_EQ(k.core.screenName, "mail");
  EXPECT_EQ(st.row(1), std::string(80, ' '));
}

TEST_F(Messaging, HourlyMarksCollapseWhileTheLogIsQuiet) {
  hourlyTimeMark(k);  // the first mark goes to record 1
  EXPECT_EQ(m.mailCursor, 1);
  EXPECT_EQ(rtrim(m.mailLog[1]), "TIME*TICK:12-21-2026 12:00:00");
  hear("K1ZZZ>APRS:W1AW     :traffic");
  st.clock->advance(3600);
  hourlyTimeMark(k);
  st.clock->advance(3600);
  hourlyTimeMark(k);  // the last hour with traffic and now are kept
  EXPECT_EQ(m.mailCursor, 4);
  st.clock->advance(3600);
  hourlyTimeMark(k);  // two ticks with nothing between: one newer mark
  st.clock->advance(3600);
  hourlyTimeMark(k);
  EXPECT_EQ(m.mailCursor, 4);
  EXPECT_EQ(rtrim(m.mailLog[2]), "1ZZZ>W1AW:traffic");
  EXPECT_EQ(rtrim(m.mailLog[3]), "TIME*TICK:12-21-2026 13:00:00");
  EXPECT_EQ(rtrim(m.mailLog[4]), "TIME*TICK:12-21-2026 16:00:00");
  EXPECT_EQ(m.mailLog[5], std::string(80, ' '));
}

TEST_F(Messaging, BulletinsStayInTextOrderAndAreReplacedOrIgnored) {
  const char* lines[] = {
      "W3BBB>APRS:BLN2     :second bulletin{5", "K1ZZZ>APRS:BLN1     :from kilo", "W3BBB>APRS:BLN1     :first bulletin",
      "W3BBB>APRS:BLN1     :first bulletin",  // identical: ignored
  };
  for (const char* l : lines) hear(l);
  EXPECT_TRUE(m.newBulletin);
  ASSERT_EQ(m.bulletinCount, 3);
  EXPECT_EQ(rtrim(m.bulletins[1]), "1ZZZ>BLN1:from kilo");
  EXPECT_EQ(rtrim(m.bulletins[2]), "3BBB>BLN1:first bulletin");
  EXPECT_EQ(rtrim(m.bulletins[3]), "3BBB>BLN2:second bulletin");  // cut at the "{"

  // The same sender and name again: the new text takes the old one's place.
  EXPECT_EQ(StoreBulletin(k, "W3BBB>APRS:BLN1     :first bulletin, corrected", 11, "BLN1", "W3BBB"), 2);
  EXPECT_EQ(m.bulletinCount, 3);
  EXPECT_EQ(rtrim(m.bulletins[2]), "3BBB>BLN1:first bulletin, corrected");

  ShowBulletins(k);
  EXPECT_EQ(k.core.screenName, "BLTNS");
  EXPECT_FALSE(m.newBulletin);
  EXPECT_EQ(st.textAt(2, 3, 32), " BULLETINS OF GENERAL INTEREST  ");
  EXPECT_EQ(rtrim(st.row(4)), "1ZZZ>BLN1:from kilo");
  EXPECT_EQ(rtrim(st.row(6)), "3BBB>BLN2:second bulletin");
  st.snapshot("bulletins");
}

TEST_F(Messaging, AFullBulletinListDropsItsLastRecord) {
  for (int i = 0; i < 23; ++i)
    StoreBulletin(k, "W3BBB>APRS:BLN1     :text", 11, "BLN" + std::string(1, char('A' + i)), "W3BBB");
  ASSERT_EQ(m.bulletinCount, 23);
  EXPECT_EQ(rtrim(m.bulletins[23]), "3BBB>BLNW:text");
  StoreBulletin(k, "W3BBB>APRS:BLN1     :text", 11, "BLN0", "W3BBB");  // sorts first
  EXPECT_EQ(m.bulletinCount, 23);
  EXPECT_EQ(rtrim(m.bulletins[1]), "3BBB>BLN0:text");
  EXPECT_EQ(rtrim(m.bulletins[23]), "3BBB>BLNV:text");
  StoreBulletin(k, "W3BBB>APRS:BLN1     :text", 11, "BLNZ", "W3BBB");  // sorts after all
  EXPECT_EQ(rtrim(m.bulletins[23]), "3BBB>BLNV:text");
  ShowBulletins(k);  // a full page scrolls by one row but shows every bulletin
  EXPECT_EQ(rtrim(st.row(25)), "3BBB>BLNV:text");
  EXPECT_EQ(rtrim(st.row(3)), "3BBB>BLN0:text");
}

TEST_F(Messaging, TheWindowShowsOutgoingAboveReceivedInMagentaFrames) {
  queue("W3BBB    :see you at the hamfest{1");
  queue("K1ZZZ    :QSL received, thanks{2");
  hear("W3BBB>APRS:N3AAA    :Great, 10 am at the gate{A");
  hear("K1ZZZ>APRS:N3AAA    :ack2");
  hear("W1AW>APRS:N3AAA    :no number here");
  EXPECT_EQ(st.row(20), padTo("To W3BBB    :see you at the hamfest", 80));
  EXPECT_EQ(st.row(21), padTo("To K1ZZZ    *ACK* eceived, thanks", 80));
  EXPECT_EQ(st.row(22), padTo("Fm W3BBB    :Great, 10 am at the gate", 80));
  EXPECT_EQ(st.row(23), padTo("Fm W1AW     :no number here", 80));
  EXPECT_EQ(frameColour(20), 13);
  EXPECT_EQ(frameColour(22), 13);
  st.snapshot("message_window");

  // In VIEW mode the received rows are drawn once, not over the monitor.
  k.core.screenName = "VIEW";
  st.dev.screen.locate(22, 1);
  st.dev.screen.print(padTo("monitored line", 80), false);
  queue("W3BBB    :third{3");
  DrawMessageWindow(k);
  EXPECT_EQ(rtrim(st.row(22)), "monitored line");
  EXPECT_EQ(st.row(19), padTo("To W3BBB    :see you at the hamfest", 80));
}

TEST_F(Messaging, TrafficKeyShowsFirstAndSendsWithTheWindowUp) {
  queue("W3BBB    :pending{1");
  m.outgoingDue[1] = now(k) + 500;
  m.outgoingPeriod[1] = 200;
  showTrafficCommand(k);
  EXPECT_EQ(sent(), "");
  EXPECT_TRUE(k.core.messageWindowShown);
  showTrafficCommand(k);
  EXPECT_EQ(sent(), "W3BBB    :pending{1\r");
  EXPECT_DOUBLE_EQ(m.outgoingPeriod[1], 200);  // forced: the schedule stays
  EXPECT_EQ(k.schedule.forceTx, Force::None);
}

TEST_F(Messaging, AQueryMessageBringsTheOwnReportsForward) {
  k.schedule.nextBeaconTime = now(k) + 600;
  EXPECT_TRUE(hear("W3BBB>APRS:N3AAA    :?APRS?{1"));
  EXPECT_DOUBLE_EQ(k.schedule.nextBeaconTime, k.core.now + 5);
  EXPECT_EQ(sent(), "W3BBB    :ack1\r");
}

TEST_F(Messaging, BadLinesNeverOverrunTheLists) {
  std::mt19937 rng(7);
  const std::string heads[] = {"N3AAA    ", "BLN1     ", "W1AW     ", "N3AAA", "", "BLN"};
  const std::string tails[] = {"", "{", "{1", "{\xff", std::string("{\0", 2), "ack", ":ack5", ":rej"};
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    int len = static_cast<int>(rng() % 200);
    for (int i = 0; i < len; ++i) text += static_cast<char>(rng() % 256);
    std::string payload =
        heads[rng() % std::size(heads)] + (rng() % 2 ? ":" : "") + text + tails[rng() % std::size(tails)];
    std::string line = "W3BBB>APRS:" + payload;
    int colon = rng() % 10 == 0 ? static_cast<int>(rng() % 400) - 100 : 11;
    std::string ml;
    HandleIncomingMessage(k, line, colon, "W3BBB    ", ml);
    if (n % 97 == 0) hourlyTimeMark(k);
    if (n % 50 == 0) KillReceived(k);
    ASSERT_LE(m.receivedCount + m.outgoingCount, messageWindowLines);
    ASSERT_LE(ml.size(), 9u + 67u);
  }
  EXPECT_GT(m.receivedCount, 0);
  EXPECT_GT(m.bulletinCount, 0);
  for (int i = 1; i <= mailLogLastIndex; ++i) EXPECT_EQ(m.mailLog[static_cast<size_t>(i)].size(), 80u);
  for (int i = 1; i <= bulletinLastIndex; ++i) EXPECT_EQ(m.bulletins[static_cast<size_t>(i)].size(), 80u);
  for (int i = 1; i <= m.receivedCount; ++i) EXPECT_LE(m.received[static_cast<size_t>(i)].size(), 76u);
  ShowMailLog(k);
  ShowBulletins(k);
  DrawMessageWindow(k);
}

}  // namespace
}  // namespace kivo
