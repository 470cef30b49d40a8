// The key being handled and the answer of a menu reach the transmit
// scheduler through the dispatcher alone: a prompt never touches it.
#include <gtest/gtest.h>

#include "app/keys.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;

TEST(Dispatch, APromptLeavesTheSchedulerAloneAndTheDispatcherHandsOverTheAnswer) {
  ConsoleStation st;
  Kivo& k = *st.kivo;
  k.schedule.forceTx = Force::All;
  st.press("T");
  EXPECT_EQ(waitKey(k), "T");
  EXPECT_EQ(k.schedule.forceTx, Force::All) << "a one-key wait is no command";
  EXPECT_EQ(k.core.lastAnswer, "T");

  // An extended key keeps the menu's answer as the command after it...
  k.schedule.forceTx = Force::None;
  st.keysThenRun("{F1}X");
  EXPECT_EQ(k.schedule.forceTx, Force::All);
  // ...a one-character key empties it once handled...
  st.keysThenRun("C{Esc}");
  EXPECT_EQ(k.schedule.forceTx, Force::None);
  // ...and an extended key without a menu asks for nothing, even after an X
  // a menu asked for.
  k.schedule.forceTx = Force::All;
  st.keysThenRun("{F9}");
  EXPECT_EQ(k.schedule.forceTx, Force::None);
}

}  // namespace
}  // namespace kivo
