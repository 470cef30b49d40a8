/*
 * Feeds made-up monitor lines to a station through a fake serial port and checks what the receive
 * path leaves behind: the receive tag, the LATEST, P-list and ALL records, tones, schedule times
 * and screen rows. The two table-driven tests build a fresh station for each case and call
 * ProcessTncInput themselves. The others share the fixture's station within a test, so later lines
 * there meet the records that earlier ones made. A few call ParseMonitorHeader or
 * ScheduleQueryReply directly to pin down exact positions and times.
 */
#include "reception/classifier.h"

#include <functional>

#include "messaging/messages.h"
#include "reception_fixture.h"

namespace kivo {
namespace {

using test::ReceptionFixture;
using Classifier = ReceptionFixture;

// One hand-made line per decision of the classifier: the receive tag it
// leaves and what it does (or does not do) to the lists.
TEST_F(Classifier, EveryDecisionBranchLeavesItsTagAndListChanges) {
  // The counts are totals after one line on an empty station, not changes. A null setup means the
  // default settings.
  struct Case {
    const char* what;
    std::string line;
    std::function<void(Kivo&)> setup;
    std::string tag;
    int latestCount, pCount, allCount;
  };
  const std::string tooLong = "W1AW>APRS:" + std::string(119, 'x');  // 129 characters
  const std::string longest = "W1AW>APRS:" + std::string(118, 'x');  // 128
  // The three numbers are the LATEST, P-list and ALL counts. They differ by kind of traffic: a
  // message gives 1, 0, 0 because only its sender is noted, an NMEA fix gives 1, 1, 0 because it
  // has a position but no text, and a position with a comment gives 1, 1, 1.
  Case cases[] = {
      {"over 128 characters", tooLong, nullptr, "Long", 0, 0, 0},
      {"128 characters are processed", longest, nullptr, "New:", 1, 0, 1},
      {"no > at all", "W1AW APRS:hello there", nullptr, "No>:", 0, 0, 0},
      {"two-character source", "W1>APRS:hello there", nullptr, "No>:", 0, 0, 0},
      {"ten-character source", "W1AWXYZ-12>APRS:hello there", nullptr, "No>:", 0, 0, 0},
      {"own frame echoed", "N0CALL>APRS,WIDE:?APRS?", nullptr, "My:", 0, 0, 0},
      {"own frame with digipeated star", "N0CALL*>APRS:?APRS? again", nullptr, "My:", 0, 0, 0},
      {"no colon", "W1AW>APRS,WIDE hello", nullptr, "Hdr?", 0, 0, 0},
      {"two-character payload", "W1AW>APRS:ab", nullptr, "Hdr?", 0, 0, 0},
      {"three-character payload", "W1AW>APRS:abc", nullptr, "New:", 1, 0, 1},
      {"foreign destination filtered", "W1AW>XYZ,WIDE:hello there", nullptr, "To?:", 0, 0, 0},
      {"foreign destination unfiltered", "W1AW>XYZ,WIDE:hello there", [](Kivo& k) { k.settings.beaconsOnly = false; },
       "BCN:", 1, 0, 0},
      {"QST destination", "W1AW>QST:hello there", nullptr, "New:", 1, 0, 1},
      {"raw weather for any destination", "W1AW>XYZ:#0123456789ABC", nullptr, "New:", 1, 0, 1},
      {"message", "W1AW>APRS:KB1XYZ   :hello{1", nullptr, "Msg:", 1, 0, 0},
      {"time-stamped position", "W1AW>APRS:/211400/4140.00N/07240.00W-Newington", nullptr, "New:", 1, 1, 1},
      {"bang position", "W1AW>APRS:!4140.00N/07240.00W-Newington", nullptr, "New:", 1, 1, 1},
      {"object", "W1AW>APRS:EVENT    *211400/4140.00N/07240.00W-Field day", nullptr, "New:", 1, 1, 1},
      {"killed object never heard", "W1AW>APRS:EVENT    -211400/4140.00N/07240.00W-gone", nullptr, "Kll:", 0, 0, 0},
      {"grid beacon", "W1AW>APRS:[FN31]Newington", nullptr, "New:", 1, 1, 1},
      {"NMEA in a packet", "W1AW>GPS:$GPRMC,190015,A,4140.00,N,07240.00,W,0,0,211226,,*07", nullptr, "RMC:", 1, 1, 0},
      {"bare GGA fields", "W1AW>GPS:190015,4140.00,N,07240.00,W,1,05,1.5,100,M", nullptr, "GGA:", 1, 1, 0},
      {"bare GGA with decimal time", "W1AW>GPS:190015.00,4140.00,N,07240.00,W,1,05,1.5,100,M", nullptr, "GGA:", 1, 1,
       0},
      {"VTG on the TNC port", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", nullptr, "LN2:", 0, 0, 0},
      {"single-port GPS sentence", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M",
       [](Kivo& k) { k.settings.spmMode = true; }, "Hrd:", 0, 0, 0},
      {"DX mail line without header", std::string(45, 'a') + "Z rest of the line", nullptr, "Hrd:", 0, 0, 0},
      {"query", "W1AW>APRS:?APRS?", nullptr, "APR:", 1, 0, 0},
      {"weather query", "W1AW>APRS:?WX? please", nullptr, "APR:", 1, 0, 0},
      {"ping", "W1AW>APRS:Ping! from W1AW", nullptr, "APR:", 1, 0, 0},
      {"ID destination from a new station", "W1AW>ID:W1AW/R RELAY/D", nullptr, "New:", 1, 0, 1},
      {"DGPS correction", "W1AW>DGPS:" + std::string(19, '1') + ".5 correction", nullptr, "New:", 1, 0, 1},
      {"beacon in cluster mode", "W1AW>APRS:hello there", [](Kivo& k) { k.settings.dxClusterMode = true; }, "BCN:", 1,
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new station for each case keeps the counts absolute; a shared one would carry over
    // stations and texts from the cases before.
    test::TestStation fresh;
    Kivo& k2 = *fresh.kivo;
    std::string error;
    ASSERT_EQ(openSerialChannel(fresh.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0);
    // The two "own frame" cases depend on this call: their source is N0CALL, and they must end as
    // "My:" without touching a list.
    k2.tnc.myCall = "N0CALL";
    updateClock(k2);
    initStationLists(k2);
    // Runs after the lists and clock are set up and before the line arrives, so a case changes
    // only the setting it is about.
    if (c.setup) c.setup(k2);
    // The carriage return completes the line; without it the reader would wait a second before
    // taking it.
    fresh.com1->receive(c.line + "\r");
    ProcessTncInput(k2);
    EXPECT_EQ(k2.reception.receiveTag, c.tag);
    // Every way out of the classifier shows the tag of a line longer than 12.
    if (c.line.size() > 12) {
      EXPECT_EQ(fresh.textAt(25, 1, static_cast<int>(c.tag.size())), c.tag);
    }
    EXPECT_EQ(k2.lists.latestCount, c.latestCount);
    // The station's own record sits at index 0 and is not counted, so 0 here means no other
    // station was placed.
    EXPECT_EQ(k2.lists.pCount, c.pCount);
    EXPECT_EQ(k2.lists.allCount, c.allCount);
  }
}

// Classic lines stop at 128 characters; today's mode takes what APRS-IS
// carries, up to 512, and stores what the records hold.
TEST_F(Classifier, TheLongestLineTakenDependsOnTheModernSwitch) {
  struct Case {
    bool modern;
    size_t length;
    bool taken;
  };
  const Case cases[] = {
      {false, 128, true}, {false, 129, false}, {true, 129, true},
      {true, 300, true},  {true, 512, true},   {true, 513, false},
  };
  // The head is 40 characters, so a case of 128 gets 88 filler letters. A case length below 40
  // would wrap the unsigned subtraction further down.
  const std::string head = "W1AW>APRS:!4140.00N/07240.00W-Newington ";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.modern ? " modern" : " classic"));
    test::TestStation fresh;
    Kivo& k2 = *fresh.kivo;
    std::string error;
    ASSERT_EQ(openSerialChannel(fresh.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0);
    k2.tnc.myCall = "N0CALL";
    k2.settings.modernFormats = c.modern;
    updateClock(k2);
    initStationLists(k2);
    std::string line = head + std::string(c.length - head.size(), 'c');
    fresh.com1->receive(line + "\r");
    ProcessTncInput(k2);
    EXPECT_EQ(k2.reception.receiveTag == "Long", !c.taken);
    // A result of 1 or more is a heard station's row. The key is padded to 10 because the call
    // fills the first ten columns of a record.
    int i = LookupPosition(k2, padTo("W1AW", 10));
    EXPECT_EQ(i >= 1, c.taken);
    if (i >= 1) {
      // The comment starts at column 45 of an 80-column record, so only its first 36 characters
      // can fit, however long the line was. Checking 14 of them shows the start survived the cut.
      EXPECT_EQ(mid(k2.lists.pList[i], 45, 14), "Newington cccc");
    }
  }
}

TEST_F(Classifier, PromptGluedToTheFrontIsClassifiedLikeTheBareFrame) {
  hear("cmd:W3JQZ-7>APRS,RELAY*:@211400/3904.89N/07633.46Wj162/043/Handheld in the jeep");
  hear("pms:W3JQZ-8>APRS,RELAY*:@211400/3904.89N/07633.46Wj162/043/Handheld in the jeep");
  hear("W3JQZ-9>APRS,RELAY*:@211400/3904.89N/07633.46Wj162/043/Handheld in the jeep");
  // Compared from column 10 on, because the calls before it differ on purpose.
  EXPECT_EQ(mid(record("W3JQZ-7"), 10, 71), mid(record("W3JQZ-9"), 10, 71));
  EXPECT_EQ(mid(record("W3JQZ-8"), 10, 71), mid(record("W3JQZ-9"), 10, 71));
  EXPECT_EQ(left(k.lists.rawHeaders[latest("W3JQZ-7")], 20), "W3JQZ-7>APRS,RELAY*:");
}

TEST_F(Classifier, LineFeedReadAfterTheCarriageReturnIsDropped) {
  // This read ends at the carriage return, so the line feed arrives at the front of the next one,
  // where it would otherwise become part of K1ABC's source call.
  feed("W1AW>APRS:!4140.00N/07240.00W-Newington\r");
  feed("\nK1ABC>APRS:hello there\r");
  EXPECT_EQ(rtrim(mid(record("W1AW"), 45)), "Newington");
  EXPECT_EQ(latestText("K1ABC"), "hello there");
  EXPECT_EQ(left(k.lists.rawHeaders[latest("K1ABC")], 11), "K1ABC>APRS:");
}

TEST_F(Classifier, LinesAlreadyTakenFromThePortAreNotHeldBack) {
  // Both lines arrive in one read; the second must not wait for more input.
  feed("W1AW>APRS:hello there\rK1ABC>APRS:hello again\r");
  EXPECT_EQ(latestText("W1AW"), "hello there");
  EXPECT_EQ(latestText("K1ABC"), "hello again");
}

TEST_F(Classifier, LineWithoutCarriageReturnIsTakenAfterOneSecond) {
  // The wait is measured on the station's own clock, which moves on while feed runs.
  double t0 = st.clock->now();
  feed("W1AW>APRS:!4140.00N/07240.00W-Newington");
  EXPECT_GE(st.clock->now() - t0, 1.0);
  EXPECT_EQ(position("W1AW"), 1);
}

TEST_F(Classifier, SourceCallKeepsNineCharactersAndLosesItsStar) {
  hear("KB1ABC-15>APRS:hello there");
  hear("K1XYZ*>APRS:hello again");
  EXPECT_EQ(left(k.lists.latest[1], 10), "KB1ABC-15 ");
  EXPECT_EQ(left(k.lists.latest[2], 10), "K1XYZ     ");
}

TEST_F(Classifier, AeaPathTakesTheDestinationAfterTheLastArrow) {
  k.settings.tncIsAea = true;
  ReceivedLine line;
  line.text = "W1AW>RELAY>WIDE>APRS:hello there";
  line.length = static_cast<int>(line.text.size());
  ASSERT_TRUE(ParseMonitorHeader(k, line));
  // Counted from 1, the last arrow is at 16: the header end, 15, is the character before it, the
  // destination starts at 17 and the colon is at 21.
  EXPECT_EQ(line.destinationPrefix, "AP");
  EXPECT_EQ(line.headerEnd, 15);
  EXPECT_EQ(line.colonPosition, 21);
  hear(line.text);
  EXPECT_EQ(latestText("W1AW"), "hello there");
  // Without the AEA switch the destination is RELAY: filtered out.
  k.settings.tncIsAea = false;
  hear("K1ABC>RELAY>WIDE>APRS:hello there");
  EXPECT_EQ(tag(), "To?:");
}

TEST_F(Classifier, HeardCountsStopAt99AndIgnoreTheOwnBeaconRow) {
  // Each ping has a different text, so the count stops at 99 because of the cap and not because a
  // repeat was ignored.
  for (int i = 0; i < 100; ++i) hear("W1AW>APRS:Ping! " + std::to_string(i));
  EXPECT_EQ(k.lists.heard[0][1], 99);
  EXPECT_EQ(latestText("W1AW"), "NEW");  // a ping changes nothing else
  EXPECT_EQ(k.lists.allCount, 0);
}

TEST_F(Classifier, QueriesBringOwnTransmissionsForward) {
  // Both times start far in the future, so any nearer value must come from the query.
  k.schedule.nextBeaconTime = k.schedule.nextPositionTime = 1e9;
  hear("W1AW>APRS:?aprs?");
  EXPECT_GT(k.schedule.nextBeaconTime, k.core.now + 4);
  EXPECT_LT(k.schedule.nextBeaconTime, k.core.now + 66);
  EXPECT_EQ(k.schedule.nextPositionTime, k.schedule.nextBeaconTime);

  k.schedule.nextPositionTime = 1e9;
  hear("W1AW>APRS:?wx?");  // lower case: not a weather query
  EXPECT_EQ(k.schedule.nextPositionTime, 1e9);
  hear("W1AW>APRS:?WX?");
  EXPECT_LT(k.schedule.nextPositionTime, k.core.now + 10);
}

TEST_F(Classifier, QueryReplyMovesLateObjectsAndNothingElse) {
  k.core.bandFactor = 1;
  k.lists.pCount = 2;
  k.lists.objectDue[1] = k.core.now + 1000;
  // The reply puts the beacon at now + 5. The object due at +1000 is pulled in to +11, while the
  // one due at +3 is already earlier and must not be pushed back.
  k.lists.objectDue[2] = k.core.now + 3;
  ScheduleQueryReply(k, 0);  // the fixed delay only
  EXPECT_DOUBLE_EQ(k.schedule.nextBeaconTime, k.core.now + 5);
  EXPECT_DOUBLE_EQ(k.lists.objectDue[1], k.core.now + 5 + 5 + 1);
  EXPECT_DOUBLE_EQ(k.lists.objectDue[2], k.core.now + 3);
}

TEST_F(Classifier, ConnectNoticeStartsTerminalModeOnlyWhenLast) {
  hear("*** CONNECTED to W1AW");
  EXPECT_EQ(st.speaker->tones.size(), 9u);
  EXPECT_EQ(st.speaker->tones[1].frequency, 700);
  EXPECT_EQ(k.reception.lastTncLine, "*** CONNECTED to W1AW");

  st.speaker->tones.clear();
  k.reception.lastTncLine.clear();
  // Both lines come in one read, so the notice is no longer the last thing received: no tones
  // sound and no terminal line is kept.
  feed("*** CONNECTED to K1ABC\rW1AW>APRS:Ping! x\r");
  EXPECT_TRUE(st.speaker->tones.empty());
  EXPECT_EQ(k.reception.lastTncLine, "");
}

TEST_F(Classifier, BeaconsGoToLatestAndNewTextsToAll) {
  hear("W3ZJQ>APRS,K3DGJ-2*:Monitoring 145.79 APRS");
  EXPECT_EQ(tag(), "New:");
  EXPECT_EQ(k.lists.latest[1], padTo("W3ZJQ     211200 Monitoring 145.79 APRS", 120));
  EXPECT_EQ(k.lists.all[1], k.lists.latest[1]);
  ASSERT_EQ(st.speaker->tones.size(), 1u);
  EXPECT_EQ(st.speaker->tones[0].frequency, 1200);

  advanceMinutes(3);
  hear("W3ZJQ>APRS,WIDE*:Monitoring 145.79 APRS");  // same text
  // A repeated text refreshes the time in LATEST, 211200 to 211203, but adds nothing to ALL and
  // sounds no tone.
  EXPECT_EQ(tag(), "BCN:");
  EXPECT_EQ(mid(k.lists.latest[1], 11, 6), "211203");
  EXPECT_EQ(k.lists.allCount, 1);

  k.settings.quiet = true;
  hear("W3ZJQ>APRS,WIDE*:Now on 146.52");
  EXPECT_EQ(tag(), "New:");
  EXPECT_EQ(k.lists.allCount, 2);
  // Still the one tone from the first text: quiet mode silences the alert but the new text is
  // filed all the same.
  EXPECT_EQ(st.speaker->tones.size(), 1u);
  EXPECT_EQ(left(k.lists.rawHeaders[1], 18), "W3ZJQ>APRS,WIDE*: ");
}

TEST_F(Classifier, IdFramesFromKnownStationsOnlyRefreshWhenRepeated) {
  hear("W1AW>APRS:hello there");
  hear("W1AW>ID:W1AW/R RELAY/D");
  // The ID text differs from the stored one, yet it must not replace the beacon text of a station
  // already known. From a new station the same frame is filed as new.
  EXPECT_EQ(latestText("W1AW"), "hello there");
  EXPECT_EQ(k.lists.allCount, 1);
}

TEST_F(Classifier, MessagesGoToTheMessageHandlerAndNoDecoder) {
  // The message body is a valid position on purpose; if it reached a decoder, W1AW would appear in
  // the P-list.
  hear("W1AW>APRS:N0CALL   :!4140.00N/07240.00W- not a position{3");
  EXPECT_EQ(tag(), "Msg:");
  EXPECT_EQ(k.lists.pCount, 0);
  EXPECT_EQ(latestText("W1AW"), "NEW");
}

TEST_F(Classifier, StatusRowShowsTheLineAndItsTag) {
  hear("W1AW>APRS:hello there");
  EXPECT_EQ(st.textAt(25, 1, 4), "New:");
  EXPECT_EQ(st.textAt(25, 5, 21), "W1AW>APRS:hello there");
  // The tag takes columns 1 to 4 and the line follows from column 5, so the older line still
  // standing there proves the row was left alone.
  k.lists.hooked = true;  // a hooked station keeps its panel
  hear("K1ABC>APRS:another one");
  EXPECT_EQ(st.textAt(25, 5, 21), "W1AW>APRS:hello there");
}

TEST_F(Classifier, ViewScreenShowsTheRawMonitor) {
  k.core.screenName = "VIEW";
  hear("W1AW>XYZ:hello there");  // filtered out, but shown
  EXPECT_EQ(st.textAt(24, 1, 20), "W1AW>XYZ:hello there");
  EXPECT_EQ(st.textAt(25, 1, 20), std::string(20, ' '));  // no status-row echo
}

TEST_F(Classifier, ReceivedEntriesAreRewrittenInPlaceOnTheirListScreen) {
  hear("W1AW>APRS:hello there");
  k.core.screenName = "LSL";
  // Puts LATEST entry 1 at the top of the list, which is screen row 6. The test never draws the
  // list screen itself, so what row 6 shows was written as the line came in.
  k.lists.latestTop = 1;
  hear("W1AW>APRS:second text");
  EXPECT_EQ(st.textAt(6, 1, 29), "W1AW      211200 second text ");
  k.core.screenName = "POSITS";
  hear("K1ABC>APRS:!4140.00N/07240.00W-Newington");
  EXPECT_EQ(st.textAt(6, 1, 33), "K1ABC     211200 !******/4140.00N");
}

}  // namespace
}  // namespace kivo
