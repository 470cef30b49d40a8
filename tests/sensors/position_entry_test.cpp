/*
 * Drives the position prompts by queuing a whole answer script before the call, then reads back
 * P-list slot 0 for the own station and the slots from 1 for objects. A script has to match the
 * prompts one for one, because a missing or extra key would shift into the next question. The
 * checks lean on fixed record columns: day-time at 19, latitude at 26, longitude at 35, symbol at
 * 44.
 */
#include "sensors/position_entry.h"

#include "sensors/gps.h"
#include "sensors_fixture.h"

namespace kivo::test {
namespace {

struct Entry : SensorsFixture {
  // Symbol menu (none), course, speed, comment, day-time, confirmation.
  const std::string finish = "{Enter}{Enter}{Enter}Home QTH{Enter}{Enter}y{Enter}";
  bool shown(const std::string& text) {
    for (int r = 1; r <= 25; ++r)
      if (st.row(r).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Entry, FixOwnPositionAcceptsNineteenCharactersInAnyCase) {
  k.core.newUser = true;
  int history = k.lists.historyCount;
  st.type("3859.12n{Enter}07629.45w{Enter}" + finish);
  FixOwnPosition(k);
  EXPECT_EQ(rtrim(ownRecord()), own + k.core.dtgPadded + "Z" + k.core.dtg + "/3859.12N/07629.45W>Home QTH");
  // Always a move for the track memory, sent at once, the newcomer no more.
  EXPECT_EQ(k.lists.historyCount, history + 1);
  EXPECT_EQ(k.schedule.positionPeriod, 5);
  EXPECT_EQ(k.schedule.nextPositionTime, k.core.now);
  EXPECT_FALSE(k.core.newUser);
  EXPECT_FALSE(k.lists.hooked);
  EXPECT_FALSE(shown("PosCor"));  // the prompt is closed
}

TEST_F(Entry, AWrongLengthAsksAgainAndTwoEmptyAnswersCancel) {
  // With their slashes the two parts make 19 characters, as in "/3859.12N/07629.45W"; 3859.1 makes
  // only 17, so both are asked again.
  st.type("3859.1{Enter}07629.45W{Enter}3859.10N{Enter}07629.45W{Enter}" + finish);
  FixOwnPosition(k);
  EXPECT_TRUE(shown("Redo from start..."));
  EXPECT_EQ(mid(ownRecord(), 26, 18), "3859.10N/07629.45W");

  std::string before = ownRecord();
  // Two Enters cancel PromptPosition, the other two cancel FixOwnPosition.
  st.type("{Enter}{Enter}{Enter}{Enter}");
  EXPECT_FALSE(PromptPosition(k));
  FixOwnPosition(k);
  EXPECT_EQ(ownRecord(), before);
}

TEST_F(Entry, TheConfirmationBeepsAtOtherAnswersAndNAbandons) {
  std::string before = ownRecord();
  // The five bare Enters pass symbol, course, speed, comment and day-time, so x is the first
  // answer to reach the confirmation.
  st.type("3859.12N{Enter}07629.45W{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}x{Enter}n{Enter}");
  FixOwnPosition(k);
  EXPECT_EQ(st.speaker->beeps, 1);
  EXPECT_EQ(ownRecord(), before);
  EXPECT_FALSE(shown("PosCor"));
}

TEST_F(Entry, AnObjectAtATypedPositionWithCourseSpeedAndTime) {
  st.type(
      "3900.00N{Enter}07700.00W{Enter}OBJ1{Enter}{Enter}090{Enter}25{Enter}moving{Enter}211300{Enter}"
      "Y{Enter}");
  EnterObjectPosition(k);
  ASSERT_EQ(k.lists.pCount, 1);
  ASSERT_EQ(k.lists.latestCount, 1);
  EXPECT_EQ(rtrim(k.lists.pList[1]), "OBJ1      " + k.core.dtgPadded + "+211300/3900.00N/07700.00W/090/025/moving");
  EXPECT_EQ(rtrim(k.lists.latest[1]), "OBJ1      " + k.core.dtgPadded + "+211300/moving");
  EXPECT_TRUE(k.lists.hooked);
  EXPECT_EQ(k.lists.hookedPosition, 1);
  EXPECT_EQ(k.lists.objectDecay[1], 5);
  EXPECT_EQ(k.lists.objectDue[1], k.core.now);

  // The next entry offers the last course and speed; Enter keeps them, and
  // the comment goes after them.
  st.type("{Enter}{Enter}{Enter}{Enter}{Enter}y{Enter}");
  k.map.cursorPositionText = "/3901.00N/07701.00W";
  EditStationEntry(k, 1, "MOVE");
  // The day-time left blank becomes the current dtg, whereas the typed 211300 was kept above.
  EXPECT_EQ(rtrim(mid(k.lists.pList[1], 18)), "+" + k.core.dtg + "/3901.00N/07701.00W/090/025/moving");
}

TEST_F(Entry, ANamelessObjectOrAFullListAddsNothing) {
  st.type("{Enter}");
  AddObjectAtPosition(k, "/3900.00N/07700.00W");
  EXPECT_EQ(k.lists.pCount, 0);
  // Slot 0 is the own record, so capacity - 1 entries fill the list. No name is queued: the
  // refusal has to come before that question.
  k.lists.pCount = pListCapacity - 1;
  AddObjectAtPosition(k, "/3900.00N/07700.00W");
  EXPECT_EQ(k.lists.pCount, pListCapacity - 1);
  EXPECT_TRUE(shown("ARRAYS ARE FULL"));
  // An index outside the list is refused without a question.
  EditStationEntry(k, 200, "MOVE");
  EditStationEntry(k, -1, "FIX");
}

}  // namespace
}  // namespace kivo::test
