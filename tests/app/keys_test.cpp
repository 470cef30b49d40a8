/*
 * Feeds keystrokes to a console station and checks what they leave on the text rows, in the
 * settings, in the map view and in the name of the current screen. A test queues keys with press
 * and works them off with run, or hands them to keysThenRun. Prompts vanish once answered, so the
 * probe keeps row 25 and the whole screen as they stood when a key was taken, indexed by that
 * key's place in the queue. Station state carries over from one key sequence to the next within a
 * test, so the order of the steps matters there.
 */
#include "app/keys.h"

#include <random>

#include <gtest/gtest.h>

#include "base/kivo.h"
#include "base/text.h"
#include "support/console_station.h"

namespace kivo {
namespace {

using test::ConsoleStation;

// Pads to the full 80 columns so that a comparison with row 25 also catches leftovers of an
// earlier, longer text to the right of the prompt.
std::string menuLine(const std::string& text) { return padTo(" " + text + " ? _", 80); }

TEST(Menus, EachMenuShowsItsPromptInABoxAndLeavesRow25Blank) {
  struct Case {
    std::string keys;  // opens the menu; the menu's answer follows
    std::string prompt;
  } cases[] = {
      {"F", "FILE CMDs: Append, DOS, Load, OrderLists, ReplayFile, Save, ZeroMem"},
      {"I", "INPUT POSITION:   AddOBJ,  EnterL/L,  FixMY-L/L"},
      {"M", "MAP CMDS:  ALTmap, Bndrys, CAP, Features, GridSQ, RngRngs, SaveMap"},
      {"O", "OPERATIONS:  BeamHdng, COMM, Ping, Query, ReplayTracks, UnprotoVIA"},
      {"W", "WX commands:  EnterWX, GetNWSsites, LoadWXfile, Query, ShowNWSsites"},
      {"C", "CONTROLS:   Bcns, DR, Filter, HF, loG, Other, Txmt, Uplinks, VHF, cW, dX"},
      {"{Alt-S}", "SETUP:  Beeps, GPSoptns, InitTNC, POSrate, SAVE, scrnsaVr, setWIDE, Zone"},
      {"{Alt-S}G", "GPS OPTIONS:  DGPS, HSP, InfoGGA, SPM, Timesync"},
  };
  for (const auto& c : cases) {
    ConsoleStation st;
    st.press(c.keys);
    // Counted before Esc is queued, so it is the index of Esc itself. For "F" it is 1: entry 0 is
    // the row when F was taken, with no menu yet, and entry 1 is the row with the menu waiting.
    size_t opened = st.probe.keys.size();
    st.press("{Esc}");
    st.run();
    // Row 25 as it was when the Esc was taken: the menu waiting for it.
    ASSERT_GE(st.probe.row25.size(), opened + 1) << c.keys;
    EXPECT_EQ(st.probe.row25[opened], menuLine(c.prompt)) << c.keys;
    EXPECT_EQ(st.row(25), std::string(80, ' ')) << c.keys;
  }
}

TEST(Menus, AMenuBoxIsCyanWhileItWaits) {
  ConsoleStation st;
  std::string shown;
  // Starts at a value that is no colour, so the test fails if the pause callback never runs.
  int colour = -1;
  // The row and its colour have to be read in the middle of the run, between C and Esc. After Esc
  // row 25 is blank again and there would be nothing to compare.
  st.probe.atPause = [&] {
    shown = st.row(25);
    colour = st.boxColourAt(25);
    st.snapshot("keys_controls_menu");
  };
  st.press("C");
  st.pause();
  st.press("{Esc}");
  st.run();
  EXPECT_EQ(shown, menuLine("CONTROLS:   Bcns, DR, Filter, HF, loG, Other, Txmt, Uplinks, VHF, cW, dX"));
  EXPECT_EQ(colour, 11);
}

TEST(Menus, AMenuLeftAloneGivesUpAfter15SecondsAndChangesNothing) {
  ConsoleStation st;
  // A copy, not a reference: a reference would follow the station's settings and the comparisons
  // below could never fail.
  Settings before = st.kivo->settings;
  double t0 = st.clock->now();
  st.keysThenRun("C");
  double waited = st.clock->now() - t0;
  // The menu has to wait out the full 15 seconds; the half second above that leaves room for the
  // steps in which the clock moves.
  EXPECT_GT(waited, 15);
  EXPECT_LT(waited, 15.5);
  EXPECT_EQ(st.kivo->settings.txEnabled, before.txEnabled);
  EXPECT_EQ(st.kivo->settings.beaconsOnly, before.beaconsOnly);
  EXPECT_EQ(st.row(25), std::string(80, ' '));
  // The loop goes on: the next key is handled.
  st.keysThenRun("ct");
  EXPECT_FALSE(st.kivo->settings.txEnabled);
}

TEST(Controls, LowerCaseLettersActAsCapitalsAndEachLetterSetsItsSwitch) {
  struct Case {
    std::string keys;
    // A pointer to member lets one table check different switches with the same loop.
    bool Settings::*field;
    bool expected;
  } cases[] = {
      {"cd", &Settings::drEnabled, false},      {"cf", &Settings::filterOff, true},
      {"cg", &Settings::logEnabled, false},     {"ct", &Settings::txEnabled, false},
      {"cu", &Settings::uplinksEnabled, false}, {"cw", &Settings::cwIdEnabled, true},
      {"co", &Settings::beaconsOnly, false},    {"COCB", &Settings::beaconsOnly, true},
      {"CTCT", &Settings::txEnabled, true},     {"cz", &Settings::txEnabled, true},
      {"c{Enter}", &Settings::txEnabled, true},
  };
  // The switches that toggle need a fresh station for each case. Transmitting starts on, so "ct"
  // leaves it off and "CTCT" brings it back on; O and B instead clear and set one flag, so "COCB"
  // ends true. An unknown letter such as z, or Enter, closes the menu and leaves transmitting on.
  for (const auto& c : cases) {
    ConsoleStation st;
    st.keysThenRun(c.keys);
    EXPECT_EQ(st.kivo->settings.*c.field, c.expected) << c.keys;
  }
}

TEST(Controls, DxModeSwapsTheMapToTheDxViewAndBack) {
  ConsoleStation st;
  // Taken before the first swap, because the second "cx" must bring back this very centre and not
  // some default.
  double homeLat = st.kivo->map.centerLat;
  st.keysThenRun("cx");
  EXPECT_TRUE(st.kivo->settings.dxClusterMode);
  EXPECT_FALSE(st.kivo->settings.beaconsOnly);
  EXPECT_EQ(st.kivo->map.centerLat, 15);
  st.keysThenRun("cx");
  EXPECT_FALSE(st.kivo->settings.dxClusterMode);
  EXPECT_TRUE(st.kivo->settings.beaconsOnly);
  EXPECT_EQ(st.kivo->map.centerLat, homeLat);
}

TEST(Controls, HfAndVhfSwapTheDefaultPathAndSetTheTncUpAgain) {
  ConsoleStation st;
  // Differs from the path either band sets, so both swaps below are real changes and the TNC has
  // to be told of each.
  st.kivo->settings.unprotoPath = "RELAY,WIDE";
  st.keysThenRun("ch");
  EXPECT_TRUE(st.kivo->settings.hfBand);
  EXPECT_EQ(st.kivo->settings.unprotoPath, "NONE");
  EXPECT_NE(st.com1->written.find("NONE"), std::string::npos) << "the TNC is told the new path";
  // Emptied so that the next check sees only what "cv" sends and not the output left from "ch".
  st.com1->written.clear();
  st.keysThenRun("cv");
  EXPECT_EQ(st.kivo->settings.unprotoPath, "RELAY");
  EXPECT_FALSE(st.com1->written.empty());
  // A path that does not change leaves the TNC alone (not a KAM).
  st.com1->written.clear();
  st.keysThenRun("cv");
  EXPECT_TRUE(st.com1->written.empty());
}

TEST(Keys, OddDigitsRecallViewsAndEvenDigitsMoveTheCursor) {
  ConsoleStation st;
  MapView& m = st.kivo->map;
  st.kivo->settings.savedViews[1] = {41, 76, 32};  // view 5
  st.keysThenRun("5");
  EXPECT_EQ(m.centerLat, 41);
  EXPECT_EQ(m.range, 32);
  st.keysThenRun("3");  // view 3 is empty (latitude 0): ignored
  EXPECT_EQ(m.centerLat, 41);
  // Read after the view was recalled, so the differences below come from the cursor keys alone.
  double lat = m.cursorLat, lon = m.cursorLon;
  st.keysThenRun("8");
  // One press moves the cursor 20 map rows, turned into degrees by the current scale: at 10 rows
  // per degree that would be 2 degrees.
  EXPECT_NEAR(m.cursorLat, lat + 20 / m.rowsPerDegree, 1e-9);
  EXPECT_EQ(m.centerLat, 41) << "even digits do not recall a view";
  st.keysThenRun("6");
  // Longitude counts west as positive, so a move to the right lowers it.
  EXPECT_NEAR(m.cursorLon, lon - 20 / m.rowsPerDegree, 1e-9);
}

TEST(Keys, PagingKeysZoomTheMapButPageTheListScreens) {
  ConsoleStation st;
  MapView& m = st.kivo->map;
  m.range = 64;
  st.keysThenRun("{PgUp}");
  EXPECT_EQ(m.range, 128);
  // Each plain paging key changes the range by a factor of two: 128 goes to 64 and then to 32.
  st.keysThenRun("{PgDn}{PgDn}");
  EXPECT_EQ(m.range, 32);
  // With Ctrl the factor is eight: 32 goes to 256, and Ctrl-PgDn brings it back to 32.
  st.keysThenRun("{Ctrl-PgUp}");
  EXPECT_EQ(m.range, 256);
  st.keysThenRun("{Ctrl-PgDn}");  // scan code 118 arrives upper-cased as "V"
  EXPECT_EQ(m.range, 32);

  StationLists& l = st.kivo->lists;
  l.pCount = 40;
  st.keysThenRun("P");
  // A page of the list is 16 entries, so PgUp takes the top from 33 to 17.
  l.positionTop = 33;
  st.keysThenRun("{PgUp}");
  EXPECT_EQ(l.positionTop, 17);
  EXPECT_EQ(m.range, 32) << "the map is not touched from a list";
  EXPECT_EQ(st.kivo->core.screenName, "POSITS");
}

TEST(Keys, CtrlNSwitchesNetControlCyclingOnWithAPeriodAndOffAgain) {
  ConsoleStation st;
  st.press("{Ctrl-N}");
  // Ctrl-N is the only key queued so far, so this index belongs to the 9 typed next. The screen
  // kept for it shows the question before any digit is echoed.
  size_t asked = st.probe.keys.size();
  st.press("90{Enter}");
  st.run();
  EXPECT_NE(st.probe.row25.size(), 0u);
  EXPECT_NE(st.probe.screens[asked].find("Enter cycle period? "), std::string::npos);
  CoreState& c = st.kivo->core;
  EXPECT_EQ(c.netconIndex, 1);
  EXPECT_EQ(c.netconPeriod, 90);
  EXPECT_EQ(st.row(24), "***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***");
  EXPECT_EQ(st.boxColourAt(24), 12);
  EXPECT_EQ(st.row(23), std::string(80, ' ')) << "no prompt left behind";
  st.keysThenRun("{Ctrl-N}");
  EXPECT_EQ(c.netconIndex, 0);
  EXPECT_EQ(st.row(24), std::string(80, ' '));
}

TEST(Keys, ViewModeClearsTheScreenAndKeepsItsBannerUntilAnotherScreen) {
  ConsoleStation st;
  // Exactly 80 characters long, so it can be compared with the whole row without padding.
  const std::string banner = "**************  VIEW MODE IS ON   *   CANCEL WITH ANY OTHER SCREEN  ************";
  st.keysThenRun("v");
  EXPECT_EQ(st.kivo->core.screenName, "VIEW");
  EXPECT_EQ(st.row(25), banner);
  EXPECT_EQ(st.boxColourAt(25), 12);
  EXPECT_EQ(st.row(2), std::string(80, ' '));
  st.snapshot("keys_view_mode");
  st.keysThenRun("cd");  // a menu over row 25; the banner comes back after it
  EXPECT_EQ(st.row(25), banner);
  st.keysThenRun("L");
  EXPECT_EQ(st.kivo->core.screenName, "LSL");
}

TEST(Keys, TabRedrawsTheStatusAndSettingsLines) {
  ConsoleStation st;
  // Wiped first, so that any text found on rows 23 and 24 must have been drawn by Tab.
  st.dev.screen.clear();
  st.keysThenRun("{Tab}");
  EXPECT_NE(rtrim(st.row(23)), "");
  EXPECT_NE(rtrim(st.row(24)), "");
}

TEST(Keys, FileMenuDosRunsTheShellAndComesBackToGraphics) {
  ConsoleStation st;
  st.keysThenRun("fd");
  EXPECT_EQ(st.shell->runs, 1);
  EXPECT_EQ(st.dev.screen.mode(), ScreenMode::Ega640x350);
  // A run that fails is counted too, so the total goes to 2, and the operator gets a notice at the
  // right of row 1.
  st.shell->result = false;  // no terminal to run it in
  st.keysThenRun("FD");
  EXPECT_EQ(st.shell->runs, 2);
  EXPECT_NE(st.textAt(1, 60, 20).find("No terminal"), std::string::npos);
}

TEST(HelpPanel, ShowsThreeLabelsAndWrapsAtBothEnds) {
  ConsoleStation st;
  st.keysThenRun("?o");
  EXPECT_EQ(st.textAt(1, 1, 16), padTo(" ON SCREEN HELP", 16));
  EXPECT_EQ(st.textAt(3, 1, 16), padTo(" arrows to see ", 16));
  EXPECT_EQ(st.dev.screen.point(126, 5), 12);
  st.snapshot("keys_help_panel");
  st.keysThenRun("{Down}");
  EXPECT_EQ(st.textAt(1, 1, 16), padTo(" A All Beacons", 16));
  // The panel moves by its three labels at a time, so helpLine takes the values 1, 4, 7 and so on
  // up to 31, whose page holds labels 31 to 33. One step down from there gives 34, which wraps to
  // 1. Zero means the panel is closed.
  st.keysThenRun("{Up}{Up}");  // 4 -> 1 -> below 0 wraps to 31
  EXPECT_EQ(st.kivo->keys.helpLine, 31);
  EXPECT_EQ(st.textAt(3, 1, 16), padTo("+- selects next", 16));
  st.keysThenRun("{Down}");  // past 33 wraps to 1
  EXPECT_EQ(st.kivo->keys.helpLine, 1);
  st.keysThenRun("{F1}{Esc}");  // F1 keeps it open
  EXPECT_EQ(st.kivo->keys.helpLine, 1);
  st.keysThenRun("{Tab}");  // any other key closes it
  EXPECT_EQ(st.kivo->keys.helpLine, 0);
  EXPECT_EQ(st.textAt(1, 1, 16).find("ON SCREEN"), std::string::npos);
}

TEST(BadInput, KeysInAnyOrderNeverBlockOrLeaveAPromptBox) {
  // Every key the dispatcher knows except Q (the quit dialogue), mixed with
  // Esc, Enter and long typed answers.
  const std::vector<std::string> alphabet = {
      "A",
      "b",
      "C",
      "D",
      "E",
      "F",
      "G",
      "H",
      "?",
      "I",
      "J",
      "K",
      "L",
      ">",
      "M",
      "N",
      "O",
      "P",
      "R",
      " ",
      "#",
      "S",
      "T",
      "U",
      "V",
      "W",
      "X",
      "+",
      "-",
      "1",
      "2",
      "5",
      "8",
      "\x0e",
      "\t",
      "\r",
      "\x1b",
      "\b",
      std::string(1, '\0') + char(72),
      std::string(1, '\0') + char(80),
      std::string(1, '\0') + char(73),
      std::string(1, '\0') + char(81),
      std::string(1, '\0') + char(71),
      std::string(1, '\0') + char(79),
      std::string(1, '\0') + char(59),
      std::string(1, '\0') + char(67),
      std::string(1, '\0') + char(82),
      std::string(1, '\0') + char(34),
      std::string(1, '\0') + char(31),
      std::string(1, '\0') + char(118),
      std::string(1, '\0') + char(132),
      std::string(150, 'Z'),
  };
  // The fixed seed gives the same 600 picks on each run, so a failure can be repeated. The
  // generator's output is laid down by the C++ standard, and taking it modulo the list size avoids
  // the distributions, whose results differ between libraries.
  std::mt19937 rng(8);
  ConsoleStation st;
  // Entries are filled from index 1 and hold the station name padded to ten columns, then the
  // time. They give the list screens and the list keys something to work on.
  for (int i = 1; i <= 20; ++i) {
    std::string tag;
    st.kivo->lists.pList[static_cast<size_t>(i)] =
        padTo("N" + std::to_string(i), 10) + "211200 @******/4000.00N/07500.00W>000/000";
    st.kivo->lists.latest[static_cast<size_t>(i)] = padTo("N" + std::to_string(i), 10) + "211200 beacon";
  }
  st.kivo->lists.pCount = 20;
  st.kivo->lists.latestCount = 20;
  for (int round = 0; round < 600; ++round) {
    const std::string& k = alphabet[rng() % alphabet.size()];
    // A plain key is one character and an extended key is NUL plus its scan code, so only the run
    // of 150 Z is longer than two. It is queued letter by letter, as typing would arrive; the
    // two-character keys must stay in one piece.
    if (k.size() > 2) {
      for (char c : k) st.probe.keys.push_back(std::string(1, c));
    } else {
      st.probe.keys.push_back(k);
    }
  }
  st.run();
  ASSERT_FALSE(st.kivo->core.quitRequested);
  EXPECT_TRUE(st.probe.keys.empty());
  // The random keys may stop inside a menu or a half-typed answer, so Esc is sent several times to
  // get out. Ctrl-N then either asks for a period, which Esc cancels, or switches net control off.
  st.keysThenRun("{Esc}{Esc}{Esc}{Ctrl-N}{Esc}L");
  // Covers the case where net control is still on after that, so the final check starts from a
  // known state.
  if (st.kivo->core.netconIndex) st.keysThenRun("{Ctrl-N}");
  st.keysThenRun("L");
  EXPECT_EQ(st.kivo->core.screenName, "LSL");
  EXPECT_NE(st.boxColourAt(23), 11) << "no blue prompt box left on row 23";
}

}  // namespace
}  // namespace kivo
