/*
 * Tests how a station learns which device stands behind each COM port, and how that choice lasts.
 * Typed answers drive the first-run dialogue, which puts the device both in the settings, from
 * where it is saved, and in the device table, from where the port is opened. On a later start the
 * saved links are copied into that table before a port opens, unless the command line named a
 * device. SETUP can change the link while the program runs. Several tests also require the key
 * script to be used up, which catches a question that was skipped.
 */
#include "app/station_links.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/config.h"
#include "app/menus.h"
#include "app/station_file.h"
#include "base/kivo.h"
#include "base/text.h"
#include "platform/aprsis.h"
#include "platform/keyboard.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

// Puts Enter after each answer, so {"N", "0"} becomes N{Enter}0{Enter}. An empty string is a bare
// Enter, which takes the default offered.
std::string answers(const std::vector<std::string>& typed) {
  std::string script;
  for (const auto& a : typed) script += a + "{Enter}";
  return script;
}

// A station whose ports are not made yet, as in the program: the
// dialogue asks what is behind them.
void unmadePorts(TestStation& st) {
  // With the ready-made fake ports gone, a device has to be chosen. The list below is fixed, so
  // that the answers 1 and 2 mean the same two adapters in every test.
  st.dev.ports.clear();
  st.dev.listSerialPorts = [] {
    return std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_A1", "/dev/serial/by-id/usb-Prolific_B2"};
  };
}

TEST(CallsignCheck, RefusesWhatNoNetworkCarries) {
  // Some calls break more than one rule, and the row fixes which reason is given: HELLO WORLD is
  // 11 characters long but is refused for its blank, and W1AW-12345, with 10, for its length.
  // DB0ABC-AB passes with exactly 9 characters and letters after the dash. ABCDEFG-1 also has 9,
  // but 7 of them stand before the dash.
  struct Case {
    const char* call;
    const char* why;  // "" when it does
  } cases[] = {
      {"K1ABC", ""},
      {"W1AW-12", ""},
      {"NOCALL", ""},
      {"DB0ABC-AB", ""},
      {"HELLO WORLD", "blank"},
      {"W1AW-12345", "at most 9"},
      {"K1ABC-16", "0 to 15"},
      {"K1ABC!", "\"!\""},
      {"-1", "before"},
      {"K1ABC-", "-SSID"},
      {"ABCDEFG-1", "6 characters"},
  };
  for (const Case& c : cases) {
    const std::string why = callsignProblem(c.call);
    // A good call is compared exactly, because searching for an empty reason would succeed in any
    // text.
    if (*c.why == 0) EXPECT_EQ(why, "") << c.call;
    else EXPECT_NE(why.find(c.why), std::string::npos) << c.call << ": " << why;
  }
}

// Runs the first-run dialogue on a key script; at each {snapshot NAME}
// the screen is written to NAME.png and its rows kept for the test.
std::vector<std::string> dialogueWithSnapshots(TestStation& st, const std::string& script) {
  std::vector<KeyStep> steps;
  std::string error;
  EXPECT_TRUE(parseKeyScript(script, steps, error)) << error;
  ScriptKeyboard keys(*st.clock, std::move(steps));
  std::vector<std::string> shown;
  keys.onSnapshot = [&](const std::string& name) {
    std::string text;
    for (int r = 1; r <= 25; ++r) text += st.row(r) + "\n";
    shown.push_back(text);
    st.snapshot(name);
  };
  // The scripted keyboard lives on this function's stack, so the station's own must be put back
  // before the return, or the pointer would dangle.
  st.dev.keyboard = &keys;
  firstRunDialogue(*st.kivo);
  // Keys left over would mean that the dialogue asked fewer questions than the script answers.
  EXPECT_TRUE(keys.finished());
  st.dev.keyboard = st.keys;
  return shown;
}

TEST(FirstRunLinks, TheDialogueRefusesABadCallsignWithTheReason) {
  TestStation st;
  auto shown = dialogueWithSnapshots(
      st, "hello world 123456{Enter}{snapshot first-run-bad-callsign}{Enter}k1abc{Enter}" + answers({"N", "0", "N"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(" HELLO WORLD 123456: letters, digits and one -SSID only; no blank"), std::string::npos)
      << shown[0];
  // Stored in capitals and filled with blanks to 9 characters, the longest call allowed: 5 typed
  // plus 4 blanks.
  EXPECT_EQ(st.kivo->settings.myCallPadded, "K1ABC    ");
}

TEST(FirstRunLinks, TheDeviceBehindThePortIsAskedInTodaysWords) {
  // Cleared so that a passcode in the environment of whoever runs the tests cannot mix with the
  // typed one.
  unsetenv("KIVO_APRSIS_PASSCODE");
  struct Case {
    // Answers run in the order of the questions: callsign, TNC, device, then what that device
    // needs. A refused answer is followed by one more empty entry before the retry: in the dw row,
    // "dw" has no port number and "dw:80000" is past 65535, so each has its own "" and the third
    // try, "dw.lan:8001", is taken. A KISS device with its rate after the @ skips the baud
    // question.
    std::vector<std::string> typed;
    const char* com1;  // expected device behind COM1 ("" unchanged)
    const char* passcode;
    // Left as nullptr where the device and passcode say enough; an empty function tests as false
    // and is skipped.
    std::function<void(const Settings&)> check;
  } cases[] = {
      // The first detected port is the default; a serial TNC keeps every question.
      {{"k1abc", "", "", "1200", "", "kam", "0", "n"},
       "/dev/serial/by-id/usb-FTDI_A1",
       "",
       [](const Settings& s) {
         EXPECT_EQ(s.tncBaud, "1200");
         EXPECT_TRUE(s.tncIsKam);
       }},
      {{"k1abc", "", "2", "", "", "", "0", "n"}, "/dev/serial/by-id/usb-Prolific_B2", "", nullptr},
      // A KISS TNC over TCP: the band is asked, baud rate and TNC type are not.
      {{"k1abc", "", "k", "", "hf", "0", "n"},
       "kiss-tcp:localhost:8001",
       "",
       [](const Settings& s) {
         EXPECT_TRUE(s.hfBand);
         EXPECT_EQ(s.tncIsAea + s.tncIsKam, 0);
       }},
      {{"k1abc", "", "k", "dw", "", "dw:80000", "", "dw.lan:8001", "", "0", "n"}, "kiss-tcp:dw.lan:8001", "", nullptr},
      // APRS-IS: server, passcode (a bad one refused), filter; no TNC questions.
      {{"k1abc", "", "a", "", "12a45", "", "12345", "", "0", "n"}, "aprsis:rotate.aprs2.net:14580", "12345", nullptr},
      {{"k1abc", "", "A", "127.0.0.1:14580", "", "m/50", "0", "n"}, "aprsis:127.0.0.1:14580,filter=m/50", "", nullptr},
      // A typed device; one that does not read is refused and asked again.
      {{"k1abc", "", "ttyUSB0", "", "/dev/ttyACM0", "", "", "", "0", "n"}, "/dev/ttyACM0", "", nullptr},
      {{"k1abc", "", "kiss:/dev/ttyACM0@19200", "", "0", "n"}, "kiss:/dev/ttyACM0@19200", "", nullptr},
  };
  for (const Case& c : cases) {
    TestStation st;
    unmadePorts(st);
    st.type(answers(c.typed));
    firstRunDialogue(*st.kivo);
    // The third answer is the one about the device, so a failure names the row by it.
    SCOPED_TRACE(c.typed[2]);
    EXPECT_EQ(st.dev.comDevice["COM1"], c.com1);
    EXPECT_EQ(st.kivo->settings.com1Device, c.com1);
    EXPECT_EQ(st.kivo->settings.aprsisPasscode, c.passcode);
    // The passcode must reach the device layer as well as the settings, since the port is opened
    // from there.
    EXPECT_EQ(st.dev.aprsisPasscode, c.passcode);
    if (c.check) c.check(st.kivo->settings);
    EXPECT_TRUE(st.keys->finished()) << "a question was not asked";
    EXPECT_EQ(st.row(14), std::string(80, ' ')) << "the list of choices is left on screen";
  }
}

TEST(FirstRunLinks, ThePasscodeIsNeverShownWhileTyped) {
  unsetenv("KIVO_APRSIS_PASSCODE");
  TestStation st;
  unmadePorts(st);
  std::vector<KeyStep> steps;
  std::string error;
  // The snapshot falls between the last digit and Enter, the moment when the whole passcode stands
  // in the input field. Five stars for five digits are expected on row 23.
  ASSERT_TRUE(parseKeyScript(answers({"k1abc", "", "a", ""}) + "24680{snapshot row}{Enter}" + answers({"", "0", "n"}),
                             steps, error));
  ScriptKeyboard keys(*st.clock, std::move(steps));
  std::string promptRow;
  keys.onSnapshot = [&](const std::string&) { promptRow = st.row(23); };
  st.dev.keyboard = &keys;
  firstRunDialogue(*st.kivo);
  EXPECT_TRUE(keys.finished());
  EXPECT_EQ(st.kivo->settings.aprsisPasscode, "24680");
  EXPECT_NE(promptRow.find("*****"), std::string::npos) << promptRow;
  EXPECT_EQ(promptRow.find("24680"), std::string::npos) << promptRow;
  EXPECT_EQ(st.kivo->tnc.lineText.find("24680"), std::string::npos);
}

TEST(FirstRunLinks, GpsdIsOfferedForAGpsAndSkipsTheBaudRate) {
  TestStation st;
  unmadePorts(st);
  st.type(answers({"k1abc", "n", "0", "2", "g", "g", "", ""}));
  firstRunDialogue(*st.kivo);
  EXPECT_EQ(st.dev.comDevice["COM2"], "gpsd");
  // The table serves the running program and the setting is what gets saved, so both must name
  // gpsd.
  EXPECT_EQ(st.kivo->settings.com2Device, "gpsd");
  EXPECT_TRUE(st.kivo->settings.gpsAttached);
  EXPECT_TRUE(st.keys->finished());
}

TEST(FirstRunLinks, ADeviceGivenOnTheCommandLineIsNotAskedFor) {
  TestStation st;
  unmadePorts(st);
  st.dev.comDevice["COM1"] = "kiss-tcp:localhost:8001";
  // The table also holds default devices, so a name in it proves nothing; this mark is what says
  // that the command line gave it.
  st.dev.comGiven.insert("COM1");
  st.type(answers({"k1abc", "", "", "", "0", "n"}));  // baud, band, type are still asked for COM1
  firstRunDialogue(*st.kivo);
  EXPECT_EQ(st.dev.comDevice["COM1"], "kiss-tcp:localhost:8001");
  EXPECT_TRUE(st.keys->finished());
}

TEST(FirstRunLinks, TheAnswersAreSavedAtOnce) {
  unsetenv("KIVO_APRSIS_PASSCODE");
  TestStation st;
  unmadePorts(st);
  auto shown = dialogueWithSnapshots(st, answers({"k1abc", ""}) + "{snapshot first-run-device}a{Enter}" +
                                             answers({"127.0.0.1:14580", "12345", "", "-5", "n"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("  1  /dev/serial/by-id/usb-FTDI_A1"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("  A  APRS-IS"), std::string::npos);
  EXPECT_NE(shown[0].find("Device for COM1: (/dev/serial/by-id/usb-FTDI_A1)"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(st.dir.path() / "CFIG506.KVO"));
  const std::string config = st.dir.read("CFIG506.KVO");
  // Searching backwards from position 0 can match at the very start only, so this asks whether the
  // file begins with the call.
  EXPECT_EQ(config.rfind("K1ABC", 0), 0u) << config;
  std::string station = st.dir.read("KIVO-KVO.CONF");
  // Without the carriage returns, a newline on each side of the search text makes it match a whole
  // line.
  std::erase(station, '\r');
  EXPECT_NE(station.find("\ncom1 = aprsis:127.0.0.1:14580\n"), std::string::npos) << "[" << station << "]";
  EXPECT_NE(station.find("\naprsis-passcode = 12345\n"), std::string::npos);

  // The next start reads them back: no dialogue, the same link, the passcode.
  TestStation next;
  // The fakes are removed so that opening the channel builds a port from the device text;
  // otherwise the cast to AprsIsPort below would fail.
  next.dev.ports.clear();
  next.dir.write("CFIG506.KVO", config);
  next.dir.write("KIVO-KVO.CONF", station);
  Kivo& k = *next.kivo;
  // The station file's name is derived from this one, so it is set before anything is read. The
  // links are applied last, once the saved device and passcode are in the settings.
  k.core.configFileName = "\\CFIG506.KVO";
  readConfig(k);
  EXPECT_FALSE(configNeedsFirstRun(k));
  readStationSettings(k);
  applySavedLinks(k);
  std::string error;
  // (Nothing listens there: the open reports the refusal and the port keeps trying.)
  (void)openSerialChannel(next.dev, 1, "COM1:9600,N,8,1", 2048, error);
  auto* is = dynamic_cast<AprsIsPort*>(next.dev.channel[1]);
  ASSERT_NE(is, nullptr);
  EXPECT_FALSE(is->receiveOnly()) << "the saved passcode was not used";
  // The port goes on trying to connect, so it is closed before the station is torn down.
  is->close();
}

TEST(SavedLinks, TheCommandLineWinsForTheRunAndIsWhatASaveKeeps) {
  struct Case {
    const char* saved;  // in the station file
    const char* given;  // on the command line ("" none)
    const char* used;
  } cases[] = {
      {"kiss-tcp:localhost:8001", "", "kiss-tcp:localhost:8001"},
      {"kiss-tcp:localhost:8001", "/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"", "", "/dev/ttyS0"},
      {"", "gpsd", "gpsd"},
  };
  for (const Case& c : cases) {
    TestStation st;
    st.kivo->settings.com1Device = c.saved;
    if (*c.given) {
      st.dev.comDevice["COM1"] = c.given;
      st.dev.comGiven.insert("COM1");
    }
    applySavedLinks(*st.kivo);
    EXPECT_EQ(st.dev.comDevice["COM1"], c.used) << c.saved << "/" << c.given;
    // A device from the command line replaces the saved one in the settings too. With neither, the
    // port uses its default, /dev/ttyS0, while the setting stays empty.
    EXPECT_EQ(st.kivo->settings.com1Device, *c.given ? c.given : c.saved);
    EXPECT_EQ(st.dev.comDevice["COM2"], "/dev/ttyS1");
  }
}

TEST(SavedLinks, SetupLinksChangesTheDeviceBehindTheTncPortAtOnce) {
  TestStation st;
  Kivo& k = *st.kivo;
  k.settings.modernFormats = true;
  k.settings.tncEnabled = true;
  k.settings.tncPort = "COM1:";
  k.settings.tncBaud = "9600";
  k.tnc.myCall = "K1ABC";
  std::string error;
  ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0);
  // Kept for comparing addresses. Once the menu has run, the object may be gone and the pointer
  // must not be followed.
  FakeSerialPort* old = st.com1;
  st.type("L" + answers({"k", "127.0.0.1:1"}));
  setupMenu(k);
  EXPECT_TRUE(st.keys->finished());
  EXPECT_NE(st.dev.channel[1], static_cast<SerialPort*>(old));  // (the old device is gone)
  ASSERT_NE(st.dev.channel[1], nullptr);
  // The description may go on after the address, so just its beginning is compared.
  EXPECT_EQ(st.dev.channel[1]->describe().rfind("kiss-tcp:127.0.0.1:1", 0), 0u) << st.dev.channel[1]->describe();
  EXPECT_EQ(k.settings.com1Device, "kiss-tcp:127.0.0.1:1");
  st.dev.channel[1]->close();

  // With today's formats off, SETUP has no such entry: the key does nothing.
  TestStation plain;
  plain.kivo->settings.modernFormats = false;
  plain.kivo->settings.tncEnabled = true;
  plain.kivo->settings.tncPort = "COM1:";
  plain.type("L");
  setupMenu(*plain.kivo);
  EXPECT_EQ(plain.kivo->settings.com1Device, "");
}

TEST(SavedLinks, ABadSavedPasscodeIsRefusedWhenRead) {
  Settings st;
  EXPECT_NE(applyStationLine(st, "aprsis-passcode = abc").find("number"), std::string::npos);
  EXPECT_EQ(st.aprsisPasscode, "");
  EXPECT_EQ(applyStationLine(st, "aprsis-passcode = 23456"), "");
  EXPECT_EQ(st.aprsisPasscode, "23456");
}

}  // namespace
}  // namespace kivo
