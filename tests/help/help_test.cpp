/*
 * Drives a console station with typed keys and compares what it shows with the texts from
 * helpPageLines. Keys are queued with press and pause and played by run, while the probe reads the
 * screen at the pauses.
 */
#include "help/help.h"

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;

TEST(Help, EveryMenuLetterOpensAPageThatFitsTheScreen) {
  for (char letter : std::string("ADHIMN")) {
    const auto& lines = helpPageLines(letter);
    ASSERT_FALSE(lines.empty()) << letter;
    EXPECT_LE(lines.size(), 20u) << letter;
    for (const auto& l : lines) EXPECT_LE(l.size(), 79u) << letter << ": " << l;
    // Each way in gets a fresh station, and the letter is typed in lower case although the page is
    // looked up by its capital.
    for (std::string open : {std::string("?"), std::string("{F1}")}) {
      ConsoleStation st;
      st.keysThenRun(open + std::string(1, static_cast<char>(std::tolower(letter))));
      EXPECT_EQ(st.textAt(2, 4, static_cast<int>(lines[0].size())), lines[0]) << letter;
      EXPECT_EQ(st.textAt(4, 1, static_cast<int>(lines[1].size())), lines[1]) << letter;
      EXPECT_EQ(st.kivo->core.screenName, "OTHR");
    }
  }
  ConsoleStation st;
  st.keysThenRun("?a");
  st.snapshot("help_all_keys");
}

TEST(Help, TheMenuPromptListsItsLettersAndOtherLettersDoNothing) {
  ConsoleStation st;
  std::string prompt;
  // Read at the pause, because after the z the map is back on the screen.
  st.probe.atPause = [&] { prompt = st.row(25); };
  st.press("?");
  st.pause();
  st.press("z");
  st.run();
  EXPECT_EQ(prompt, padTo(" HELP:  Allkeys, Digipaths, Hooking, Info, Map, Notes, Onscreen, Symbols ? _", 80));
  EXPECT_EQ(st.kivo->core.screenName, "MAP");
}

TEST(Help, SymbolsShowsTheChartAndUnprotoShowsTheDigipeaterPage) {
  ConsoleStation st;
  st.keysThenRun("?s");
  EXPECT_EQ(st.textAt(1, 1, 14), "APRS SYMBOLS: ");
  st.snapshot("help_symbols");
  ConsoleStation u;
  std::string page;
  u.probe.atPause = [&] {
    // Keeps the first text found, so a later pause cannot overwrite it.
    if (page.empty()) page = u.row(2);
  };
  u.press("U");
  u.pause();
  u.press("{Esc}{Esc}{Esc}");
  u.run();
  EXPECT_NE(page.find("DIGIPEATER PATHS"), std::string::npos);
}

}  // namespace
}  // namespace kivo
