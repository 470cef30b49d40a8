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
  k.schedule.forceTx = "X";
  st.press("T");
  EXPECT_EQ(waitKey(k), "T");
  EXPECT_EQ(k.schedule.forceTx, "X") << "a one-key wait is no command";
  EXPECT_EQ(k.core.lastAnswer, "T");

  // An extended key keeps the menu's answer as the command after it...
  k.schedule.forceTx.clear();
  st.keysThenRun("{F1}X");
  EXPECT_EQ(k.schedule.forceTx, "X");
  // ...a one-character key empties it once handled...
  st.keysThenRun("C{Esc}");
  EXPECT_EQ(k.schedule.forceTx, "");
  // ...and an extended key without a menu leaves its own key text.
  st.keysThenRun("{F9}");
  EXPECT_EQ(k.schedule.forceTx, k.core.keyText);
}

}  // namespace
}  // namespace kivo
