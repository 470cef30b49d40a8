/*
 * Checks scripted and live key input from text to delivered key: a script is parsed into key, wait
 * and snapshot steps, a keyboard plays those steps as it is polled, and a combined keyboard polls
 * several sources. Polling does not block; an empty string means no key is due yet. The waits run
 * on a virtual clock that the tests advance by hand, so no real time passes and the exact moment a
 * wait ends can be checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace kivo {
namespace {

std::string nul(int code) { return extendedKey(code); }

// Codes run on without a gap along each row, so a letter's code is its row's first code plus its
// index: E is 16 + 2 = 18, B is 44 + 4 = 48. Case makes no difference, and 0 is the answer for
// anything that is not a letter.
TEST(ScanCodes, AltLettersFollowTheKeyboardRows) {
  const std::string rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[3] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (size_t i = 0; i < rows[r].size(); ++i) {
      EXPECT_EQ(scan::altLetter(rows[r][i]), first[r] + int(i)) << rows[r][i];
      EXPECT_EQ(scan::altLetter(char(std::tolower(rows[r][i]))), first[r] + int(i));
    }
  EXPECT_EQ(scan::altLetter('B'), scan::AltB);
  EXPECT_EQ(scan::altLetter('F'), scan::AltF);
  EXPECT_EQ(scan::altLetter('G'), scan::AltG);
  EXPECT_EQ(scan::altLetter('S'), scan::AltS);
  EXPECT_EQ(scan::altLetter('X'), scan::AltX);
  EXPECT_EQ(scan::altLetter('1'), 0);
  EXPECT_EQ(scan::altLetter('\0'), 0);
}

// A doubled brace is used up as one literal brace, so in "a{{Enter}" the rest is plain text,
// closing brace included. Names in braces match in any case.
TEST(KeyScript, ParsesKeysAsThePcGivesThem) {
  struct Case {
    std::string script;
    std::vector<std::string> keys;
  } cases[] = {
      {"ab 1", {"a", "b", " ", "1"}},
      {"{Enter}{enter}{ENTER}", {"\r", "\r", "\r"}},
      {"{Esc}{Tab}{Bksp}", {"\x1b", "\t", "\b"}},
      {"{F1}{F3}{f4}{F9}{F10}{F11}{F12}", {nul(59), nul(61), nul(62), nul(67), nul(68), nul(133), nul(134)}},
      {"{Up}{Down}{Left}{Right}", {nul(72), nul(80), nul(75), nul(77)}},
      {"{PgUp}{PgDn}{Home}{End}{Ins}{Del}", {nul(73), nul(81), nul(71), nul(79), nul(82), nul(83)}},
      {"{Ctrl-PgUp}{ctrl-pgdn}", {nul(132), nul(118)}},
      {"{Ctrl-A}{ctrl-n}{CTRL-Z}", {"\x01", "\x0e", "\x1a"}},
      {"{Alt-X}{alt-b}{Alt-Q}{Alt-M}", {nul(45), nul(48), nul(16), nul(50)}},
      {"{{", {"{"}},
      {"a{{Enter}", {"a", "{", "E", "n", "t", "e", "r", "}"}},
      {"}", {"}"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<KeyStep> steps;
    // Starts non-empty so that a successful parse has to clear it, not merely leave it alone.
    std::string error = "stale";
    ASSERT_TRUE(parseKeyScript(c.script, steps, error)) << c.script << ": " << error;
    EXPECT_EQ(error, "");
    std::vector<std::string> keys;
    for (const KeyStep& s : steps) {
      EXPECT_EQ(s.kind, KeyStep::Key) << c.script;
      keys.push_back(s.key);
    }
    EXPECT_EQ(keys, c.keys) << c.script;
  }
}

TEST(KeyScript, WaitsAndSnapshots) {
  std::vector<KeyStep> steps;
  std::string error;
  // Blanks around the number and a missing leading digit are accepted, while the file name keeps
  // its case and inner blank.
  ASSERT_TRUE(parseKeyScript("{wait 2.5}{WAIT 10}{wait .5}{wait  3 }{snapshot out/Screen 1.png}x", steps, error))
      << error;
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].kind, KeyStep::Wait);
  EXPECT_DOUBLE_EQ(steps[0].seconds, 2.5);
  EXPECT_DOUBLE_EQ(steps[1].seconds, 10);
  EXPECT_DOUBLE_EQ(steps[2].seconds, 0.5);
  EXPECT_DOUBLE_EQ(steps[3].seconds, 3);
  EXPECT_EQ(steps[4].kind, KeyStep::Snapshot);
  EXPECT_EQ(steps[4].file, "out/Screen 1.png");
  EXPECT_EQ(steps[5].key, "x");
}

// Positions count from 1 and point at the opening brace: in "{{{Nope}" the first two braces are a
// literal one, so the bad name starts at 3.
TEST(KeyScript, ErrorsNameThePosition) {
  struct Case {
    const char* script;
    const char* mention;  // part of the message
  } cases[] = {
      {"{Foo}", "position 1"},      {"ab{Enter", "position 3"},
      {"ab{Enter", "not closed"},   {"x{}", "position 2"},
      {"{F13}", "{F13}"},           {"{Ctrl-1}", "position 1"},
      {"{Alt-}", "position 1"},     {"{Ctrl-PgUpx}", "position 1"},
      {"abc{wait}", "position 4"},  {"{wait x}", "seconds"},
      {"{wait -1}", "position 1"},  {"{wait 1.2.3}", "position 1"},
      {"{wait 1e3}", "position 1"}, {"{snapshot }", "file name"},
      {"{{{Nope}", "position 3"},
  };
  for (const Case& c : cases) {
    // One step is put in beforehand because an empty list could not show whether a failed parse
    // had cleared it.
    std::vector<KeyStep> steps(1);
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.script, steps, error)) << c.script;
    EXPECT_NE(error.find(c.mention), std::string::npos) << c.script << " -> " << error;
    EXPECT_EQ(steps.size(), 1u) << "steps left alone on error: " << c.script;
  }
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void; a bad script therefore
// marks the test failed but the caller still runs on.
std::vector<KeyStep> parsed(const std::string& script) {
  std::vector<KeyStep> steps;
  std::string error;
  EXPECT_TRUE(parseKeyScript(script, steps, error)) << error;
  return steps;
}

TEST(ScriptKeyboard, WaitsOnTheStationClock) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  ScriptKeyboard keys(clock, parsed("A{wait 2}B{snapshot s.png}{wait 0}C"));
  std::vector<std::string> shots;
  keys.onSnapshot = [&](const std::string& f) { shots.push_back(f); };
  keys.push("X");  // only after the script

  EXPECT_EQ(keys.inkey(), "A");
  EXPECT_EQ(keys.inkey(), "");
  EXPECT_EQ(keys.inkey(), "");
  clock.advance(1.9);
  EXPECT_EQ(keys.inkey(), "");
  clock.advance(0.1);
  EXPECT_EQ(keys.inkey(), "B");
  EXPECT_TRUE(shots.empty());
  // One call passes the snapshot and the zero wait and still delivers C; the snapshot had not
  // fired when B was handed out.
  EXPECT_EQ(keys.inkey(), "C");
  EXPECT_EQ(shots, std::vector<std::string>{"s.png"});
  // Tells of the script's steps only: the pushed X is still queued here.
  EXPECT_TRUE(keys.finished());
  EXPECT_EQ(keys.inkey(), "X");
  EXPECT_EQ(keys.inkey(), "");
  keys.push("Y");
  EXPECT_EQ(keys.inkey(), "Y");
}

TEST(ScriptKeyboard, WaitSpansMidnightAndSurvivesAClockSetBack) {
  // A deadline kept as time of day would be 86399 + 2 = 86401 seconds, which a clock restarting at
  // midnight never reaches.
  VirtualClock clock(2026, 12, 21, 23, 59, 59);
  ScriptKeyboard keys(clock, parsed("{wait 2}Z"));
  EXPECT_EQ(keys.inkey(), "");
  EXPECT_FALSE(keys.finished());
  clock.advance(1.5);  // now() is 0.5 after midnight
  EXPECT_EQ(keys.inkey(), "");
  clock.advance(0.5);
  EXPECT_EQ(keys.inkey(), "Z");
  EXPECT_TRUE(keys.finished());

  VirtualClock noon(2026, 12, 21, 12, 0, 0);
  ScriptKeyboard later(noon, parsed("{wait 10}Q"));
  EXPECT_EQ(later.inkey(), "");
  noon.advance(4);
  EXPECT_EQ(later.inkey(), "");
  // Four of the ten seconds are gone, so six must remain (5.9 + 0.1) whatever the displayed time;
  // a deadline of 12:00:10 would now be 1806 seconds off.
  ASSERT_TRUE(noon.setTimeOfDay(noon.now() - 1800));  // a GPS sets the clock back
  EXPECT_EQ(later.inkey(), "");
  noon.advance(5.9);
  EXPECT_EQ(later.inkey(), "");
  noon.advance(0.1);
  EXPECT_EQ(later.inkey(), "Q");
  EXPECT_TRUE(later.finished());
}

TEST(MultiKeyboard, TakesEachSourceInTurn) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  SdlKeyboard window;
  ScriptKeyboard script(clock, parsed("s{wait 1}t"));
  MultiKeyboard keys;
  keys.add(&window);
  // A null source must be harmless, and the script added after it must still be reached.
  keys.add(nullptr);
  keys.add(&script);
  window.push("w");
  EXPECT_EQ(keys.inkey(), "w");
  EXPECT_TRUE(window.empty());
  EXPECT_EQ(keys.inkey(), "s");
  EXPECT_EQ(keys.inkey(), "");
  // The script has only its last key left by now, and its pending wait, not yet over, must not
  // hold up keys from the window.
  window.push(nul(scan::F1));
  EXPECT_EQ(keys.inkey(), nul(59));
  clock.advance(1);
  EXPECT_EQ(keys.inkey(), "t");
  EXPECT_EQ(keys.inkey(), "");
}

TEST(KeyScript, LoadsFromAFileIgnoringLineEnds) {
  std::string script, error;
  ASSERT_TRUE(loadKeyScript("abc{Enter}", script, error));
  EXPECT_EQ(script, "abc{Enter}");

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kivo-keys-" + std::to_string(getpid()) + ".txt");
  {
    // Binary mode keeps the mixed line ends below exactly as written: CR LF, a lone LF and a lone
    // CR.
    std::ofstream out(file, std::ios::binary);
    out << "Q{Enter}\r\n{wait 1}\nY{Enter}\r";
  }
  ASSERT_TRUE(loadKeyScript("@" + file.string(), script, error)) << error;
  EXPECT_EQ(script, "Q{Enter}{wait 1}Y{Enter}");
  std::filesystem::remove(file);

  EXPECT_FALSE(loadKeyScript("@" + file.string(), script, error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace kivo
