/*
 * Tests how the station saves its settings to a CFIG506 file, reads them back, and asks for them
 * in dialogues when it has no usable file. The cases share a 38-line sample configuration in which
 * a setting is known only by its line position, so tests that damage or shorten it work by line
 * index. Dialogue tests queue their keys first, then call the dialogue, then check the settings,
 * the screen text and whether keys are left over. Start-up tests at the end run the same pieces
 * together, with map files in place that start-up needs.
 */
#include "app/config.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"
#include "../map/map_fixture.h"

#ifndef KIVO_SOURCE_FALLBACK
// Used when the build does not define the macro; being relative, it is resolved against the
// directory the tests are run from.
#define KIVO_SOURCE_FALLBACK ".."
#endif

namespace kivo {
namespace {

using test::TestStation;

// Splits on the CR LF pair only, so a lone CR or LF stays inside a line. A last piece without a
// line end is kept, and a final line end adds no empty entry: "a\r\nb" and "a\r\nb\r\n" both give
// two lines.
std::vector<std::string> splitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // After a final CR LF, start equals the size and the loop ends. That is why a saved file of 38
  // terminated lines counts as 38 and not 39.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A configuration written by hand in the documented layout.
std::string handWrittenConfig(const std::string& eol = "\r\n") {
  // Position is the only key: entry i is file line i + 1, and the tests below index the split text
  // the same way. Index 12 is maxTxPeriod, 29 is utcOffset and 34 to 37 are the saved views.
  // Inserting or dropping an entry shifts every later setting, so the blank entry at index 14 must
  // stay.
  const char* lines[] = {
      "W3XYZ-9   211200 z211200/3858.00N/07717.00W>000/000Home station   ",
      "W3XYZ-9   211200 z211200/Old beacon text",
      "COM2:",
      "TNC",
      "-1 ",
      " 0 ",
      "-1 ",
      "4800",
      " 0 ",
      " 38.98333 ",
      " 77.28333 ",
      " 64 ",
      " 600 , Maximum time period between packets",
      "RELAY,WIDE2-2",
      "",
      " 0 ",
      "-1 ",
      "COM1:",
      " 0 ",
      " 0 ",
      "4800",
      " 0 ",
      " 100 ",
      " 99 ",
      "-1 ",
      " 15 ",
      " 300 ",
      "-1 ",
      " 0 ",
      "-5 ",
      " 0 ",
      "-1 ",
      "-1 ",
      " 0 ",
      "38.9,77.1,16",
      "39.5,-76.25,.5",
      "0,0,0",
      "-33.5,-151.25,2048",
  };
  std::string text;
  // The last line gets its line end too, so a whole file never ends in the middle of a line.
  for (const char* l : lines) text += std::string(l) + eol;
  return text;
}

// Holds the expected reading of handWrittenConfig in one place, so that the three kinds of line
// end are held to identical results.
void expectHandWrittenValues(Kivo& k) {
  const Settings& s = k.settings;
  // Reading puts the current time stamp in columns 11 to 16 of the station record, while the
  // second stamp, after the z, stays as it was in the file. The beacon record below keeps both of
  // its stamps.
  EXPECT_EQ(rtrim(ownStationRecord(k)), "W3XYZ-9   " + k.core.dtg + " z211200/3858.00N/07717.00W>000/000Home station");
  // The comparison above trims trailing blanks, so the fixed width needs its own check: 80 for the
  // station record, 120 for the beacon.
  EXPECT_EQ(ownStationRecord(k).size(), 80u);
  // The padded call is nine characters wide: seven for W3XYZ-9 and two blanks.
  EXPECT_EQ(s.myCallPadded, "W3XYZ-9  ");
  EXPECT_EQ(rtrim(ownBeaconRecord(k)), "W3XYZ-9   211200 z211200/Old beacon text");
  EXPECT_EQ(ownBeaconRecord(k).size(), 120u);
  EXPECT_EQ(s.tncPort, "COM2:");
  EXPECT_EQ(s.linkType, "TNC");
  // In the file a switch is a number: "-1" reads as true and "0" as false.
  EXPECT_TRUE(s.tncIsAea);
  EXPECT_FALSE(s.tncIsKam);
  EXPECT_TRUE(s.tncEnabled);
  EXPECT_EQ(s.tncBaud, "4800");
  EXPECT_FALSE(s.port2At600Baud);
  EXPECT_DOUBLE_EQ(k.map.centerLat, 38.98333);
  EXPECT_DOUBLE_EQ(k.map.centerLon, 77.28333);
  EXPECT_DOUBLE_EQ(k.map.range, 64);
  // The line is " 600 , Maximum time period between packets"; the number ends at the comma and the
  // words after it are ignored.
  EXPECT_DOUBLE_EQ(s.maxTxPeriod, 600);
  EXPECT_EQ(s.unprotoPath, "RELAY,WIDE2-2");
  EXPECT_FALSE(s.hfBand);
  EXPECT_TRUE(s.gpsAttached);
  EXPECT_EQ(s.port2Name, "COM1:");
  EXPECT_EQ(s.port2Baud, "4800");
  EXPECT_EQ(s.rainGaugeUnits, 100);
  // Not a plain yes or no: this field can hold 99 as well as -1, so the exact number is compared.
  EXPECT_EQ(s.dfAttached, 99);
  EXPECT_TRUE(s.streetsOutput);
  EXPECT_DOUBLE_EQ(s.sensorPeriod, 15);
  EXPECT_DOUBLE_EQ(s.sensorTxPeriod, 300);
  EXPECT_TRUE(s.dgpsEnabled);
  EXPECT_DOUBLE_EQ(s.utcOffset, -5);
  EXPECT_FALSE(s.beaconsOnly);
  EXPECT_TRUE(s.quiet);
  EXPECT_TRUE(s.screenSaverEnabled);
  EXPECT_FALSE(s.dxClusterMode);
  // A saved view is one line of latitude, longitude and range, separated by commas; ".5" without a
  // leading zero is a valid range.
  EXPECT_DOUBLE_EQ(s.savedViews[0].lat, 38.9);
  EXPECT_DOUBLE_EQ(s.savedViews[0].range, 16);
  EXPECT_DOUBLE_EQ(s.savedViews[1].lon, -76.25);
  EXPECT_DOUBLE_EQ(s.savedViews[1].range, .5);
  EXPECT_DOUBLE_EQ(s.savedViews[3].lat, -33.5);
  EXPECT_DOUBLE_EQ(s.savedViews[3].range, 2048);
}

TEST(ReadConfig, AHandWrittenFileReadsAsDocumentedWhateverItsLineEnds) {
  for (std::string eol : {"\r\n", "\n", "\r"}) {
    TestStation st;
    st.dir.write("CFIG506.KVO", handWrittenConfig(eol));
    readConfig(*st.kivo);
    EXPECT_EQ(st.kivo->core.lastErrorCode, 0) << int(eol.size());
    expectHandWrittenValues(*st.kivo);
  }
}

// Error 53 marks a file that is not there, as against 62 for one that ends too early.
TEST(ReadConfig, AMissingFileShowsTheNoticeAndLeavesTheDefaults) {
  TestStation st;
  readConfig(*st.kivo);
  EXPECT_EQ(st.kivo->core.lastErrorCode, 53);
  // The notice fills columns 60 to 80 exactly: 12 characters of file name and 9 of "-NotFound".
  EXPECT_EQ(st.textAt(1, 60, 21), "\\CFIG506.KVO-NotFound");
  EXPECT_DOUBLE_EQ(st.kivo->settings.maxTxPeriod, 750);
}

// Settings take effect as their lines are read, so a file that stops early leaves a mixture: file
// values up to the break, defaults after it.
TEST(ReadConfig, ShortAndEmptyFilesKeepWhatWasReadAndReportTheEnd) {
  std::string full = handWrittenConfig();
  std::vector<std::string> lines = splitCrLf(full);
  // The lengths cover an empty file, the station record alone, a stop right after maxTxPeriod, a
  // stop just before the saved views, and a file that lacks only its last line.
  for (size_t keep : {size_t(0), size_t(1), size_t(13), size_t(34), size_t(37)}) {
    TestStation st;
    std::string text;
    for (size_t i = 0; i < keep; ++i) text += lines[i] + "\r\n";
    st.dir.write("CFIG506.KVO", text);
    readConfig(*st.kivo);
    const Settings& s = st.kivo->settings;
    // Even 37 of the 38 lines count as too short, so the error code is what tells a partial
    // reading from a whole one.
    EXPECT_EQ(st.kivo->core.lastErrorCode, 62) << keep;
    EXPECT_EQ(s.tncPort, keep >= 3 ? "COM2:" : "") << keep;
    // A setting at index i needs i + 1 lines: maxTxPeriod is at index 12, so 13 lines give 600 and
    // 1 line leaves the default 750.
    EXPECT_DOUBLE_EQ(s.maxTxPeriod, keep >= 13 ? 600 : 750) << keep;
    EXPECT_EQ(s.unprotoPath, keep >= 14 ? "RELAY,WIDE2-2" : "RELAY") << keep;
    EXPECT_DOUBLE_EQ(s.utcOffset, keep >= 30 ? -5 : 0) << keep;
    EXPECT_DOUBLE_EQ(s.savedViews[3].range, 0) << keep;  // line 38 never read
  }
}

TEST(ReadConfig, NonNumbersKeepTheDefaultsAndOverlongLinesAreCut) {
  std::vector<std::string> lines = splitCrLf(handWrittenConfig());
  // The record is cut to its fixed 80 characters, however long the line is; the call in front
  // survives.
  lines[0] = "N0CALL    " + std::string(100000, 'x');
  // Blanks round the port name are dropped, and so is the text from the comma on, even when the
  // padding is thousands of characters long.
  lines[2] = std::string(5000, ' ') + "COM1:" + std::string(5000, ' ') + ",rest";
  lines[6] = "yes";                                         // tncEnabled
  lines[12] = "lots, Maximum time period between packets";  // maxTxPeriod
  lines[25] = "--5";                                        // sensorPeriod
  lines[26] = "1e400";                                      // sensorTxPeriod out of range reads 0
  lines[22] = "123456789012345678901234567890";             // rainGaugeUnits: far too big for an int
  // A field that is no number or is empty does not shift the ones after it: the latitude reads 0
  // and the 7 still lands in the range.
  lines[34] = "abc,,7";
  std::string text;
  for (auto& l : lines) text += l + "\r\n";
  TestStation st;
  st.dir.write("CFIG506.KVO", text);
  readConfig(*st.kivo);
  const Settings& s = st.kivo->settings;
  // Unreadable values are not an error; the code stays 0 because all 38 lines were there.
  EXPECT_EQ(st.kivo->core.lastErrorCode, 0);
  EXPECT_EQ(ownStationRecord(*st.kivo).size(), 80u);
  EXPECT_EQ(s.myCallPadded, "N0CALL   ");
  EXPECT_EQ(s.tncPort, "COM1:");
  EXPECT_FALSE(s.tncEnabled);
  EXPECT_DOUBLE_EQ(s.maxTxPeriod, 750);
  // The text "--5" is rejected as a whole, not read as 5 or -5, so the default of 30 stays.
  EXPECT_DOUBLE_EQ(s.sensorPeriod, 30);
  // Too large a number is limited to 1000000000 and does not wrap round or fall back to the
  // default.
  EXPECT_EQ(s.rainGaugeUnits, 1000000000);
  EXPECT_DOUBLE_EQ(s.savedViews[0].lat, 0);
  EXPECT_DOUBLE_EQ(s.savedViews[0].range, 7);
}

// A station with everything away from its defaults.
void setEverything(Kivo& k) {
  Settings& s = k.settings;
  k.lists.pList[0] = padTo("K1ABC     211200 @211200/4124.50N/08130.25W-000/000Portable", 80);
  // The commas are deliberate test data: the beacon line must be written and read whole, unlike
  // the lines where a comma ends the value.
  k.lists.latest[0] = padTo("K1ABC     211200 @211200/Testing, one, two", 120);
  s.tncPort = "COM2:";
  s.tncIsKam = true;
  s.tncEnabled = true;
  s.tncBaud = "1200";
  s.port2At600Baud = true;
  k.map.centerLat = 41.40833;
  // The centre and range cover the number layouts that the save test checks: positive, negative
  // and a fraction below one.
  k.map.centerLon = -2.5;
  k.map.range = 0.125;
  s.maxTxPeriod = 900;
  s.unprotoPath = "RELAY,WIDE";
  s.hfBand = true;
  s.port2Name = "COM1:";
  s.spmMode = true;
  s.hspMode = true;
  s.port2Baud = "2400";
  s.wxAttached = true;
  s.rainGaugeUnits = 10;
  s.dfAttached = -1;
  s.sensorPeriod = 20;
  s.sensorTxPeriod = 450;
  s.utcOffset = -8;
  s.beaconsOnly = false;
  s.dxClusterMode = true;
  s.savedViews = {MapViewSlot{38.98333, 77.28333, 16}, MapViewSlot{-1.5, 0.25, 8}, MapViewSlot{0, 0, 0},
                  MapViewSlot{89.99999, -179.5, 4096}};
}

TEST(SaveConfig, WritesTheDocumentedLinesAndReadsBackTheSameSettings) {
  TestStation st;
  Kivo& k = *st.kivo;
  setEverything(k);
  // saveConfig asks for a file extension before it writes, so the answer must be queued first. A
  // bare Enter keeps KVO.
  st.type("{Enter}");
  saveConfig(k);
  EXPECT_EQ(k.core.configFileName, "\\CFIG506.KVO");
  EXPECT_EQ(k.core.lastErrorCode, 0);
  EXPECT_EQ(k.core.screenName, "MAP");
  EXPECT_NEAR(k.map.cursorLat, 41.40833, 1e-4);  // the cursor goes to the own station
  // The record's 08130.25W is 81 + 30.25 / 60 = 81.50417 degrees; west longitudes are positive
  // here.
  EXPECT_NEAR(k.map.cursorLon, 81.50417, 1e-4);
  std::string text = st.dir.read("CFIG506.KVO");
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines = splitCrLf(text);
  // Must stop the test on failure, because the checks below index as far as lines[37].
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], "K1ABC     211200 @211200/4124.50N/08130.25W-000/000Portable");
  EXPECT_EQ(lines[1], "K1ABC     211200 @211200/Testing, one, two");
  EXPECT_EQ(lines[2], "COM2:");
  EXPECT_EQ(lines[4], " 0 ");
  EXPECT_EQ(lines[5], "-1 ");
  EXPECT_EQ(lines[7], "1200");
  // A number alone on its line has a trailing blank, and a leading blank in place of a plus sign.
  // A negative one starts with the minus instead, and a fraction drops its zero: 0.125 becomes "
  // .125 ".
  EXPECT_EQ(lines[9], " 41.40833 ");
  EXPECT_EQ(lines[10], "-2.5 ");
  EXPECT_EQ(lines[11], " .125 ");
  EXPECT_EQ(lines[12], " 900 , Maximum time period between packets");
  EXPECT_EQ(lines[13], "RELAY,WIDE");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[25], " 20 ");
  EXPECT_EQ(lines[28], " 0 ");
  EXPECT_EQ(lines[29], "-8 ");
  // The saved views are written without the blanks that surround the single numbers.
  EXPECT_EQ(lines[34], "38.98333,77.28333,16");
  EXPECT_EQ(lines[35], "-1.5,.25,8");
  EXPECT_EQ(lines[36], "0,0,0");
  EXPECT_EQ(lines[37], "89.99999,-179.5,4096");
  EXPECT_EQ(st.textAt(23, 1, 36), " Saving Config to \\CFIG506.KVO...   ");
  EXPECT_EQ(st.textAt(24, 1, 11), "     | HSP ");  // the status line was redrawn

  // A second, fresh station does the reading, so the values compared below can have come only from
  // the file or the defaults.
  TestStation back;
  back.dir.write("CFIG506.KVO", text);
  readConfig(*back.kivo);
  Kivo& b = *back.kivo;
  EXPECT_EQ(b.core.lastErrorCode, 0);
  // Columns 1 to 17 are left out because reading renews the first time stamp, which would differ
  // between the two stations. The beacon is not restamped and is compared in full.
  EXPECT_EQ(rtrim(mid(ownStationRecord(b), 18)), rtrim(mid(ownStationRecord(k), 18)));
  EXPECT_EQ(ownBeaconRecord(b), ownBeaconRecord(k));
  const Settings& s = k.settings;
  const Settings& r = b.settings;
  EXPECT_EQ(r.tncPort, s.tncPort);
  EXPECT_EQ(r.tncIsKam, s.tncIsKam);
  EXPECT_EQ(r.tncEnabled, s.tncEnabled);
  EXPECT_EQ(r.tncBaud, s.tncBaud);
  EXPECT_EQ(r.port2At600Baud, s.port2At600Baud);
  EXPECT_DOUBLE_EQ(b.map.centerLat, k.map.centerLat);
  EXPECT_DOUBLE_EQ(b.map.centerLon, k.map.centerLon);
  EXPECT_DOUBLE_EQ(b.map.range, k.map.range);
  EXPECT_DOUBLE_EQ(r.maxTxPeriod, s.maxTxPeriod);
  EXPECT_EQ(r.unprotoPath, s.unprotoPath);
  EXPECT_EQ(r.hfBand, s.hfBand);
  EXPECT_EQ(r.port2Name, s.port2Name);
  EXPECT_EQ(r.spmMode, s.spmMode);
  EXPECT_EQ(r.hspMode, s.hspMode);
  EXPECT_EQ(r.port2Baud, s.port2Baud);
  EXPECT_EQ(r.wxAttached, s.wxAttached);
  EXPECT_EQ(r.rainGaugeUnits, s.rainGaugeUnits);
  EXPECT_EQ(r.dfAttached, s.dfAttached);
  EXPECT_DOUBLE_EQ(r.sensorPeriod, s.sensorPeriod);
  EXPECT_DOUBLE_EQ(r.sensorTxPeriod, s.sensorTxPeriod);
  EXPECT_DOUBLE_EQ(r.utcOffset, s.utcOffset);
  EXPECT_EQ(r.beaconsOnly, s.beaconsOnly);
  EXPECT_EQ(r.dxClusterMode, s.dxClusterMode);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(r.savedViews[i].lat, s.savedViews[i].lat) << i;
    EXPECT_DOUBLE_EQ(r.savedViews[i].lon, s.savedViews[i].lon) << i;
    EXPECT_DOUBLE_EQ(r.savedViews[i].range, s.savedViews[i].range) << i;
  }
}

// The answer becomes exactly three characters: a leading slash is dropped, "GPSX" is cut to GPS
// and "HF" is padded with a blank. The padding stays in the configured name but is not part of the
// name on disk.
TEST(SaveConfig, TheExtensionAnswerNamesTheFile) {
  struct Case {
    std::string typed, fileName, onDisk;
  } cases[] = {
      {"{Enter}", "\\CFIG506.KVO", "CFIG506.KVO"},
      {"/HF{Enter}", "\\CFIG506.HF ", "CFIG506.HF"},
      {"GPSX{Enter}", "\\CFIG506.GPS", "CFIG506.GPS"},
  };
  for (const auto& c : cases) {
    TestStation st;
    st.kivo->lists.pList[0] = padTo("K1ABC", 80);
    st.type(c.typed);
    saveConfig(*st.kivo);
    EXPECT_EQ(st.kivo->core.configFileName, c.fileName) << c.typed;
    EXPECT_TRUE(std::filesystem::exists(st.dir.path() / c.onDisk)) << c.typed;
    // The same file is what the /XXX switch of the next start reads.
    TestStation next;
    next.dir.write(c.onDisk, st.dir.read(c.onDisk));
    // "\CFIG506." is nine characters, so the extension starts at position 10. Trimming it gives
    // "HF" without the blank, and the file must be found under that form as well.
    next.kivo->core.configFileName = "\\CFIG506." + rtrim(mid(c.fileName, 10));
    readConfig(*next.kivo);
    EXPECT_EQ(next.kivo->core.lastErrorCode, 0) << c.typed;
  }
}

TEST(SaveConfig, AFileThatCannotBeWrittenGivesTheNoticeAndTheStationGoesOn) {
  // A bad extension, and a folder standing where the file should be.
  {
    TestStation st;
    st.kivo->lists.pList[0] = padTo("K1ABC", 80);
    st.type("*?{Enter}");
    saveConfig(*st.kivo);
    EXPECT_EQ(st.kivo->core.lastErrorCode, 64);
    // The notice shows the padded extension, hence the blank after "*?".
    EXPECT_EQ(rtrim(st.textAt(1, 60, 21)), "\\CFIG506.*? -BadName");
    EXPECT_FALSE(st.kivo->core.quitRequested);
  }
  {
    TestStation st;
    st.kivo->lists.pList[0] = padTo("K1ABC", 80);
    // A directory with the file's name makes the write fail although the name itself is valid.
    std::filesystem::create_directory(st.dir.path() / "CFIG506.KVO");
    st.type("{Enter}");
    saveConfig(*st.kivo);
    EXPECT_NE(st.kivo->core.lastErrorCode, 0);
    EXPECT_EQ(rtrim(st.textAt(1, 60, 21)), "\\CFIG506.KVO-BadName");
    // A failed save is only reported: it must neither ask the program to quit nor, as checked
    // below, set a fatal error.
    EXPECT_FALSE(st.kivo->core.quitRequested);
    EXPECT_EQ(st.kivo->core.fatalError, 0);
  }
}

// Removing write permission from a folder stops files being created or renamed in it, but not
// writing into a file that already exists there. Expecting a failure therefore also demands that
// saving does not fall back to overwriting the old file in place.
TEST(SaveConfig, AReadOnlyFolderLeavesTheOldFileWhole) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not stop root";
  TestStation st;
  std::string old = handWrittenConfig();
  st.dir.write("CFIG506.KVO", old);
  st.kivo->lists.pList[0] = padTo("K1ABC", 80);
  std::filesystem::permissions(st.dir.path(), std::filesystem::perms(0555));
  st.type("{Enter}");
  saveConfig(*st.kivo);
  // Permissions are restored before the checks, because nothing in the folder can be deleted while
  // it is read-only.
  std::filesystem::permissions(st.dir.path(), std::filesystem::perms(0755));
  EXPECT_NE(st.kivo->core.lastErrorCode, 0);
  EXPECT_EQ(rtrim(st.textAt(1, 60, 21)), "\\CFIG506.KVO-BadName");
  EXPECT_FALSE(st.kivo->core.quitRequested);
  EXPECT_EQ(st.dir.read("CFIG506.KVO"), old);
}

// Answers typed into the first-run dialogue, one per question.
std::string answers(const std::vector<std::string>& typed) {
  // An empty answer becomes a bare Enter, which accepts the offered default: {"k1abc", ""} gives
  // "k1abc{Enter}{Enter}".
  std::string script;
  for (const auto& a : typed) script += a + "{Enter}";
  return script;
}

TEST(FirstRunDialogue, CallsignsAndTheUtcOffsetFollowTheirRules) {
  // The cases show a call of two letters replaced by NOCALL, small letters made capital, and
  // offsets of 12 and -12 both replaced by -5, while 11.5 is kept and an empty answer gives 0.
  struct Case {
    std::string call, utc;
    std::string padded;
    double offset;
  } cases[] = {
      {"ab", "0", "NOCALL   ", 0},   {"k1abc", "12", "K1ABC    ", -5}, {"w1aw-12", "-12", "W1AW-12  ", -5},
      {"n0xyz", "", "N0XYZ    ", 0}, {"n0xyz", "-8", "N0XYZ    ", -8}, {"n0xyz", "11.5", "N0XYZ    ", 11.5},
  };
  for (const auto& c : cases) {
    TestStation st;
    // Answering N for the TNC skips the baud, band and type questions, so the UTC offset comes
    // next and four answers are enough.
    st.type(answers({c.call, "N", c.utc, "N"}));
    firstRunDialogue(*st.kivo);
    const Settings& s = st.kivo->settings;
    EXPECT_EQ(s.myCallPadded, c.padded) << c.call;
    EXPECT_DOUBLE_EQ(s.utcOffset, c.offset) << c.utc;
    EXPECT_FALSE(s.tncEnabled);
    EXPECT_EQ(s.tncPort, "NONE");
    EXPECT_FALSE(s.txEnabled);
    EXPECT_EQ(s.port2Name, "NONE");
    EXPECT_TRUE(st.kivo->core.newUser);
    EXPECT_EQ(st.kivo->core.screenName, "MAP");
    const CoreState& core = st.kivo->core;
    // The new record is built from the call, the time and a zero position. The mark before the
    // second stamp depends on the offset: z for 0, @ for anything else.
    EXPECT_EQ(ownStationRecord(*st.kivo), padTo(c.padded + " " + core.dtgPadded + (c.offset == 0 ? "z" : "@") +
                                                    core.dtg + "/0000.00N/00000.00W/NewUser",
                                                80));
  }
}

TEST(FirstRunDialogue, TncAndSensorChoices) {
  struct Case {
    // Answers go in question order: call, TNC port, baud, band, TNC type, UTC offset, sensor port,
    // then for a sensor its type, a detail, the refresh period and the transmit period. An "n" for
    // the TNC port leaves out the next three.
    std::vector<std::string> typed;
    // Each case brings its own check, since the answers of one case affect different settings from
    // those of another.
    std::function<void(const Settings&)> check;
  } cases[] = {
      {{"k1abc", "", "", "", "", "0", "n"},
       [](const Settings& s) {
         EXPECT_TRUE(s.tncEnabled);
         EXPECT_EQ(s.tncPort, "COM1:");
         EXPECT_EQ(s.tncBaud, "9600");
         EXPECT_EQ(s.unprotoPath, "WIDE1-1,WIDE2-1");
         EXPECT_TRUE(s.modernFormats);
         EXPECT_FALSE(s.hfBand);
         EXPECT_EQ(s.tncIsAea + s.tncIsKam, 0);
         EXPECT_EQ(s.port2Name, "NONE");
         EXPECT_FALSE(s.streetsOutput);
       }},
      {{"k1abc", "2", "1200", "hf", "kam", "0", "s"},
       [](const Settings& s) {
         EXPECT_EQ(s.tncPort, "COM2:");
         EXPECT_EQ(s.tncBaud, "1200");
         EXPECT_TRUE(s.hfBand);
         // Choosing HF also changes the path: NONE here, against WIDE1-1,WIDE2-1 when the band
         // question is left at its default.
         EXPECT_EQ(s.unprotoPath, "NONE");
         EXPECT_TRUE(s.tncIsKam);
         // An "s" at the sensor port question switches on the streets output instead of naming a
         // port.
         EXPECT_TRUE(s.streetsOutput);
       }},
      {{"k1abc", "1", "", "", "aea", "0", "1"},  // the sensor on the TNC's port
       [](const Settings& s) {
         EXPECT_TRUE(s.tncIsAea);
         // The port name is still stored when it clashes with the TNC's, but no sensor counts as
         // attached.
         EXPECT_EQ(s.port2Name, "COM1:");
         EXPECT_EQ(s.gpsAttached + s.wxAttached + s.dfAttached, 0);
       }},
      {{"k1abc", "1", "", "", "", "0", "2", "w", "10", "", ""},
       [](const Settings& s) {
         EXPECT_TRUE(s.wxAttached);
         EXPECT_EQ(s.port2Baud, "2400");
         EXPECT_DOUBLE_EQ(s.sensorPeriod, 20);
         // A gauge answer of 10 is taken as it is; the next case answers 5 and ends with 0.
         EXPECT_EQ(s.rainGaugeUnits, 10);
       }},
      {{"k1abc", "1", "", "", "", "0", "2", "w", "5", "", ""},
       [](const Settings& s) { EXPECT_EQ(s.rainGaugeUnits, 0); }},
      {{"k1abc", "1", "", "", "", "0", "2", "d", "x", "", ""},
       [](const Settings& s) {
         EXPECT_EQ(s.dfAttached, -1);
         EXPECT_EQ(s.port2Baud, "2400");
         EXPECT_DOUBLE_EQ(s.sensorPeriod, 10);
       }},
      {{"k1abc", "1", "", "", "", "0", "2", "d", "d", "", ""},
       [](const Settings& s) {
         // The detail answer decides both value and speed: "d" gives 99 at 300 baud, where "x"
         // above gives -1 at 2400.
         EXPECT_EQ(s.dfAttached, 99);
         EXPECT_EQ(s.port2Baud, "300");
       }},
      {{"k1abc", "n", "0", "2", "g", "", "", ""},
       [](const Settings& s) {
         EXPECT_TRUE(s.gpsAttached);
         EXPECT_EQ(s.port2Name, "COM2:");
         EXPECT_EQ(s.port2Baud, "4800");
         EXPECT_DOUBLE_EQ(s.sensorTxPeriod, 300);
       }},
  };
  for (auto& c : cases) {
    TestStation st;
    st.type(answers(c.typed));
    firstRunDialogue(*st.kivo);
    SCOPED_TRACE(c.typed[1] + "/" + c.typed[c.typed.size() > 6 ? 6 : 3]);
    c.check(st.kivo->settings);
    EXPECT_TRUE(st.keys->finished());  // every question was asked
  }
}

TEST(FirstRunDialogue, APortConflictIsShown) {
  TestStation st;
  st.type(answers({"k1abc", "2", "", "", "", "0", "2"}));
  firstRunDialogue(*st.kivo);
  EXPECT_EQ(st.textAt(23, 2, 49), "*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
}

TEST(PosRateDialogue, MinimumsAndTheTransmitPeriod) {
  // The refresh minimum depends on what is attached: 1 for DF, 5 for weather or GPS, and 0 with
  // nothing attached. The transmit period is raised to at least 10. The position period is half
  // the typed transmit number, rounded down: 7 gives 3 although the transmit period becomes 10,
  // and 121 gives 60.
  struct Case {
    int df, wx, gps, spm, hsp;
    std::string refresh, tx;
    double period, txPeriod, positionPeriod;
  } cases[] = {
      {-1, 0, 0, 0, 0, "0", "", 1, 600, 30},     {0, -1, 0, 0, 0, "2", "", 5, 600, 30},
      {0, 0, -1, 0, 0, "3", "7", 5, 10, 3},      {0, 0, 0, 0, 0, "0", "121", 0, 121, 60},
      {0, 0, -1, -1, 0, "", "40", 30, 40, 20},  // pure single port: no refresh question
      {0, 0, -1, -1, -1, "12", "", 12, 600, 30},
  };
  for (const auto& c : cases) {
    TestStation st;
    Settings& s = st.kivo->settings;
    s.dfAttached = c.df;
    s.wxAttached = c.wx;
    s.gpsAttached = c.gps;
    s.spmMode = c.spm;
    s.hspMode = c.hsp;
    // A marker far in the future, so the check below can tell whether the dialogue moved the
    // schedule.
    st.kivo->schedule.nextPositionTime = 99999;
    // In this mode the refresh question is not asked. Its answer has to be left out, or it would
    // be taken as the transmit period.
    bool pureSpm = c.spm && !c.hsp;
    st.type(pureSpm ? answers({c.tx}) : answers({c.refresh, c.tx}));
    posRateDialogue(*st.kivo);
    SCOPED_TRACE(c.refresh + "/" + c.tx);
    EXPECT_DOUBLE_EQ(s.sensorPeriod, c.period);
    EXPECT_DOUBLE_EQ(s.sensorTxPeriod, c.txPeriod);
    EXPECT_DOUBLE_EQ(st.kivo->schedule.positionPeriod, c.positionPeriod);
    // A typed transmit period makes a position due at once; a bare Enter must leave the schedule
    // untouched.
    if (!c.tx.empty()) EXPECT_LE(st.kivo->schedule.nextPositionTime, st.clock->now());
    else EXPECT_EQ(st.kivo->schedule.nextPositionTime, 99999);
    EXPECT_TRUE(st.keys->finished());
  }
}

// Keys for a dialogue that also note the screen rows each time a key is
// asked for, so a test can read the question while it is on the screen.
struct PeekKeyboard final : Keyboard {
  explicit PeekKeyboard(const Screen& s) : screen(s) {}
  std::string inkey() override {
    if (keys.empty()) return "";
    // The rows are noted before the key is handed over, so they show the question as it stood
    // before that key. There is one entry for each key, not for each question.
    seen.push_back({screen.textAt(23, 1, 80), screen.textAt(24, 1, 80), screen.textAt(25, 1, 80)});
    std::string k = keys.front();
    keys.erase(keys.begin());
    return k;
  }
  // Held by reference so that every look sees the current screen; the screen must outlive this
  // keyboard.
  const Screen& screen;
  std::vector<std::string> keys;
  std::vector<std::array<std::string, 3>> seen;
};

TEST(PosRateDialogue, AsksWithTheCurrentValuesAtTheirColumns) {
  TestStation st;
  PeekKeyboard peek(st.dev.screen);
  st.dev.keyboard = &peek;
  // These are raw characters that go straight to the dialogue, so Enter is "\r" and not the
  // "{Enter}" of the typed scripts.
  peek.keys = {"\r", "\r"};
  posRateDialogue(*st.kivo);
  ASSERT_EQ(peek.seen.size(), 2u);
  EXPECT_EQ(peek.seen[0][0], padTo(" Enter desired GPS/LORAN/WX/DF screen refresh period in secs ( 30) ", 80));
  EXPECT_EQ(peek.seen[1][0], padTo(" Enter transmit period for your GPS/WX/DF packet in secs ( 600) ", 80));
  EXPECT_EQ(st.row(23), std::string(80, ' '));  // the prompt was closed
}

TEST(SaveConfig, TheExtensionQuestionExplainsTheSwitch) {
  TestStation st;
  st.kivo->lists.pList[0] = padTo("K1ABC", 80);
  PeekKeyboard peek(st.dev.screen);
  st.dev.keyboard = &peek;
  peek.keys = {"\r"};
  saveConfig(*st.kivo);
  ASSERT_EQ(peek.seen.size(), 1u);
  EXPECT_EQ(peek.seen[0][0], padTo(" Enter an alternate CFIGfile extension (ie, GPS,WX,HF,MOB, etc) (KVO)", 80));
  EXPECT_EQ(peek.seen[0][1], padTo(" You may specify a 3 char extension to your CFIG filename so that when you", 80));
  EXPECT_EQ(peek.seen[0][2], padTo(" invoke KIVO from DOS, you can use a /XXX switch to choose your CFIG file.", 80));
}

TEST(FirstRunDialogue, AsksEveryQuestionInTurn) {
  TestStation st;
  PeekKeyboard peek(st.dev.screen);
  st.dev.keyboard = &peek;
  for (const char* a : {"k1abc", "", "", "", "", "", "2", "g", "", "", ""}) {
    // The keyboard returns one entry per call, so an answer is queued character by character,
    // followed by its Enter.
    for (const char* c = a; *c; ++c) peek.keys.push_back(std::string(1, *c));
    peek.keys.push_back("\r");
  }
  firstRunDialogue(*st.kivo);
  std::vector<std::string> questions;
  for (const auto& rows : peek.seen) {
    std::string q = rtrim(rows[0]);
    // The same question is seen once for each key of its answer. Rows that share their first 20
    // characters with the previous entry are taken as the same question, so only its first view is
    // kept. The two COM port questions begin alike but are not neighbours, so both stay.
    if (questions.empty() || mid(q, 1, 20) != mid(questions.back(), 1, 20)) questions.push_back(q);
  }
  std::vector<std::string> expected = {
      " Enter your  CALLSIGN or USERID ?",
      " COM(1), COM(2), or (N)one for TNC (1)",
      " TNC baud rate (9600)",
      " Band HF or VHF (VHF)",
      " Type of TNC (AEA, KAM or TAPR)",
      " Enter UTC offset (0 if UTC, -5 if EST, -8 if PST etc)",
      " COM(1), COM(2), or (N)one for GPS/LORAN/WX/DF (N)",
      " (W)eather station, (D)opplerDF or (G)PS/LORAN connected to COM2:",
      "  NMEA-0183 baudrate (4800)",
      " Enter desired GPS/LORAN/WX/DF screen refresh period in secs ( 30)",
      " Enter transmit period for your GPS/WX/DF packet in secs ( 300)",
  };
  ASSERT_EQ(questions.size(), expected.size());
  // Only the beginning is compared, since the row may go on after the expected text.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(left(questions[i], int(expected[i].size())), expected[i]) << i;
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The map list and maps that ship with the station, which start-up needs.
void installMaps(const test::TempDir& dir) {
  // The environment variable wins over the built-in path, which lets the tests run from another
  // directory.
  const char* env = std::getenv("KIVO_SOURCE_DIR");
  std::filesystem::path data = std::filesystem::path(env ? env : KIVO_SOURCE_FALLBACK) / "data";
  std::filesystem::copy_file(data / "MAPLIST.kvo", dir.path() / "MAPLIST.kvo",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy(data / "MAPS", dir.path() / "MAPS",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

TEST(StartUpConfig, AShortFileRunsTheFirstRunDialogue) {
  const char* env = std::getenv("KIVO_SOURCE_DIR");
  // Checked before installMaps, whose copy calls throw when the source is missing; this way the
  // test is skipped and does not fail.
  if (!std::filesystem::exists(std::filesystem::path(env ? env : KIVO_SOURCE_FALLBACK) / "data" / "MAPLIST.kvo"))
    GTEST_SKIP() << "the station's data folder is not found; set KIVO_SOURCE_DIR";
  test::TestStation st;
  installMaps(st.dir);
  // Three lines only, so the reading runs out early, yet the station record in it is valid. The
  // checks below show that neither its call nor its position is kept.
  st.dir.write("CFIG506.KVO", "K1ABC     211200 z211200/4124.50N/08130.25W-Home\r\n\r\nCOM1:\r\n");
  st.type("w1aw{Enter}n{Enter}0{Enter}n{Enter}");
  ASSERT_TRUE(startUp(*st.kivo));
  EXPECT_EQ(st.kivo->settings.myCallPadded, "W1AW     ");
  EXPECT_EQ(st.kivo->settings.tncPort, "NONE");
  EXPECT_TRUE(st.kivo->core.newUser);
  EXPECT_EQ(mid(ownStationRecord(*st.kivo), 26, 18), "0000.00N/00000.00W");
  EXPECT_TRUE(st.keys->finished());

  // A whole file starts without a question.
  test::TestStation whole;
  installMaps(whole.dir);
  whole.dir.write("CFIG506.KVO", handWrittenConfig());
  // No keys are queued here, and newUser staying false shows that the dialogue was not run.
  ASSERT_TRUE(startUp(*whole.kivo));
  EXPECT_FALSE(whole.kivo->core.newUser);
  EXPECT_EQ(whole.kivo->settings.myCallPadded, "W3XYZ-9  ");
}

// Without a TNC nothing is transmitted: a configuration without one starts
// the station with the switch off, and CONTROLS T cannot turn it on.
TEST(TransmitSwitch, StaysOffWithoutATnc) {
  TestStation st;
  // A small map list and map made for the test stand in for the shipped ones, so this test does
  // not need the data folder.
  st.dir.write("MAPLIST.kvo", test::mapListText(39, 76.5, 64, {"TEST.MAP,39,76.5,900"}));
  st.dir.write("MAPS/TEST.MAP", test::mapFileText(39, 76.5, 60, {{2, 10, 10, 50, 50}}));
  // Binary mode keeps the line ends as they are in the file, so the edited text differs from the
  // demo only in the switch.
  std::ifstream in(std::string(KIVO_TEST_SOURCE_DIR) + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::stringstream demo;
  demo << in.rdbuf();
  std::string text = demo.str();
  size_t at = 0;
  for (int line = 1; line < 7; ++line) at = text.find('\n', at) + 1;  // line 7: the TNC switch
  // Confirms that the seventh line really starts with a switched-on value before it is changed; a
  // demo file with shifted lines stops the test here.
  ASSERT_EQ(text.substr(at, 2), "-1");
  // Two characters replace two, so the line keeps its layout and becomes the usual form of a zero.
  text.replace(at, 2, " 0");
  st.dir.write("CFIG506.KVO", text);
  Kivo& k = *st.kivo;
  ASSERT_TRUE(startUp(k));
  EXPECT_FALSE(k.settings.tncEnabled);
  EXPECT_FALSE(k.settings.txEnabled);
  // The keys are only queued here; they take effect when the main loop steps below run.
  st.type("CT");
  for (int i = 0; i < 2; ++i) mainLoopStep(k);
  EXPECT_FALSE(k.settings.txEnabled);
  EXPECT_EQ(st.textAt(24, 12, 6), "| xmt ");
}

}  // namespace
}  // namespace kivo
