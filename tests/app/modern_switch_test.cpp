// The switch for today's position formats: CONTROLS M, the status line,
// and configuration line 29 (a number, 0 when off, as in older files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/config.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/status.h"
#include "base/text.h"
#include "help/help.h"
#include "stations/lists.h"
#include "map/map_fixture.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;
using test::TestStation;

std::string configLine29(TestStation& st) {
  st.kivo->lists.pList[0] = padTo("K1ABC     211200 z211200/3858.00N/07630.00W-", 80);
  st.type("{Enter}");
  saveConfig(*st.kivo);
  std::string text = st.dir.read("CFIG506.KVO");
  size_t at = 0;
  for (int line = 1; line < 29; ++line) at = text.find("\r\n", at) + 2;
  return text.substr(at, text.find("\r\n", at) - at);
}

TEST(ModernSwitch, ConfigurationLine29CarriesIt) {
  TestStation off;
  EXPECT_EQ(configLine29(off), " 0 ");  // what every older file holds there

  TestStation on;
  on.kivo->settings.modernFormats = true;
  // On is written as -1, with the minus sign in the column that is blank in " 0 ", so both forms
  // are three characters long.
  EXPECT_EQ(configLine29(on), "-1 ");
  TestStation back;
  back.dir.write("CFIG506.KVO", on.dir.read("CFIG506.KVO"));
  readConfig(*back.kivo);
  EXPECT_EQ(back.kivo->core.lastErrorCode, 0);
  EXPECT_TRUE(back.kivo->settings.modernFormats);
  EXPECT_EQ(back.kivo->settings.utcOffset, on.kivo->settings.utcOffset);  // line 30 still lines up

  TestStation old;
  old.dir.write("CFIG506.KVO", off.dir.read("CFIG506.KVO"));
  // Switched on before the read, so that the false below must come from the 0 in the file and not
  // from the default.
  old.kivo->settings.modernFormats = true;
  readConfig(*old.kivo);
  EXPECT_FALSE(old.kivo->settings.modernFormats);
}

TEST(ModernSwitch, ControlsMTogglesItAndTheStatusLineShowsIt) {
  ConsoleStation st;
  drawStatusLine(*st.kivo);
  std::string offLine = st.row(24);
  EXPECT_EQ(offLine.substr(0, 11), "     | TNC ");

  st.keysThenRun("cm");
  EXPECT_TRUE(st.kivo->settings.modernFormats);
  EXPECT_EQ(st.row(24).substr(0, 11), "MODRN| TNC ");
  // The label fills the first five cells, so index 5 is the bar after it, and everything from
  // there on must not move.
  EXPECT_EQ(st.row(24).substr(5), offLine.substr(5));  // the other labels as they were

  // The second press is in capitals: either case works, and the same key turns the switch off
  // again.
  st.keysThenRun("CM");
  EXPECT_FALSE(st.kivo->settings.modernFormats);
  EXPECT_EQ(st.row(24), offLine);
}

TEST(ModernSwitch, TodaysModeShowsItsSwitchInTheControlsPromptAndItsPathsInTheHelp) {
  struct Case {
    int modern;
    std::string prompt, pathLine;
  } cases[] = {
      {0, "CONTROLS:   Bcns, DR, Filter, HF, loG, Other, Txmt, Uplinks, VHF, cW, dX",
       "  RELAY         one hop through the nearest home station (the VHF default)"},
      {-1, "CONTROLS: Bcns, DR, Fltr, HF, loG, Other, Txmt, Uplnk, VHF, cW, dX, Modern",
       "  WIDE1-1,WIDE2-1  a nearby fill-in digipeater, then one wide-area hop: the"},
  };
  for (const auto& c : cases) {
    ConsoleStation st;
    st.kivo->settings.modernFormats = c.modern;
    std::string shown;
    // The prompt stands on row 25 while the menu waits for a key, so it is copied at the pause;
    // after run() it would be too late.
    st.probe.atPause = [&] {
      shown = st.row(25);
      st.snapshot(c.modern ? "controls_menu_today" : "controls_menu");
    };
    st.press("C");
    st.pause();
    st.press("{Esc}");
    st.run();
    EXPECT_EQ(shown, padTo(" " + c.prompt + " ? _", 80));
    // The leading blank and " ? _" add 5 characters. Today's prompt has 74, which makes 79 of the
    // 80 columns; the older wording with ", Modern" added would need 85.
    EXPECT_LE(c.prompt.size() + 5, 80u);

    st.keysThenRun("?d");
    EXPECT_EQ(st.textAt(2, 4, 18), " DIGIPEATER PATHS ");
    EXPECT_EQ(st.row(8), padTo(c.pathLine, 80));
    st.snapshot(c.modern ? "help_paths_today" : "help_paths");
    for (const auto& l : helpPageLines('D', c.modern != 0)) EXPECT_LE(l.size(), 79u) << l;
  }
}

TEST(ModernSwitch, TheCommandLineSwitchIsOnWhenTheTncIsSetUp) {
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::stringstream config;
  config << in.rdbuf();
  // A file that cannot be opened reads as empty text, so a wrong source directory stops the test
  // here.
  ASSERT_FALSE(config.str().empty());
  struct Case {
    bool commandLine;
    const char* unproto;
  } cases[] = {{false, "UN APRS via "}, {true, "UN APZKVO via "}};
  for (const auto& c : cases) {
    TestStation st;
    st.dir.write("CFIG506.KVO", config.str());  // line 29: off
    st.dir.write("MAPLIST.kvo", test::mapListText(40, 75, 64, {"TEST.MAP,40,75,900"}));
    st.dir.write("MAPS/TEST.MAP", test::mapFileText(40, 75, 60, {{2, 10, 10, 50, 50}}));
    // Set before startUp, while the file says off. The destination in the UNPROTO command shows
    // whether the switch was already on when the TNC commands went out.
    st.kivo->core.modernFormatsSwitch = c.commandLine;
    ASSERT_TRUE(startUp(*st.kivo));
    EXPECT_NE(st.com1->written.find(c.unproto), std::string::npos) << st.com1->written;
    EXPECT_EQ(st.kivo->settings.modernFormats, c.commandLine);
    EXPECT_EQ(st.row(24).substr(0, 5), c.commandLine ? "MODRN" : "     ");
  }
}

}  // namespace
}  // namespace kivo
