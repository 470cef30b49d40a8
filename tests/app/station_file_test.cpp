/*
 * Checks the station file, a text of "key = value" lines named after the configuration file.
 * Settings are turned into text and read back line by line, where an empty reply means the line
 * was taken and other text gives the reason for refusing it. Later tests use real files in the
 * test station's directory and look at permissions as well as contents. The window settings are
 * read and saved by configuration name, without a Kivo, but they share the file with the other
 * keys and must leave those alone.
 */
#include "app/station_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/config.h"
#include "base/kivo.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

// The extension is put in capitals and loses its trailing blank, so ".WX " gives WX; the leading
// backslash stays in front of the new name.
TEST(StationFile, NameFollowsTheConfigurationExtension) {
  EXPECT_EQ(stationFileName("\\CFIG506.KVO"), "\\KIVO-KVO.CONF");
  EXPECT_EQ(stationFileName("\\CFIG506.gps"), "\\KIVO-GPS.CONF");
  EXPECT_EQ(stationFileName("\\CFIG506.WX "), "\\KIVO-WX.CONF");
}

TEST(StationFile, TextReadsBackToTheSameSettings) {
  Settings st;
  st.com1Device = "aprsis:rotate.example:14580,filter=r/1/2/3";
  st.aprsisPasscode = "12345";
  st.windowScale = 3;
  st.fullScreen = true;
  st.listCapacity = 100000;
  st.logBudgetMb = 512.5;
  st.logKeepMonths = 6;
  const std::string text = stationFileText(st);
  Settings back;
  size_t start = 0;
  // Each pass takes one line without its newline. The walk relies on the text ending in a newline,
  // since end + 1 is where the next line starts.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    EXPECT_EQ(applyStationLine(back, text.substr(start, end - start)), "") << text.substr(start, end - start);
    start = end + 1;
  }
  // Comparing the two texts covers every key the writer puts out, without naming the fields one by
  // one.
  EXPECT_EQ(stationFileText(back), text);
}

TEST(StationFile, BadLinesKeepTheDefaultAndSayWhy) {
  struct Case {
    const char* line;
    const char* why;  // part of the reason
  } cases[] = {
      {"list-capacity = lots", "whole number"}, {"list-capacity = 99", "whole number"},
      {"window-scale = 2.5", "whole number"},   {"full-screen = maybe", "yes or no"},
      {"log-budget-mb = -3", "number"},         {"colour = blue", "unknown key"},
      {"com1 /dev/ttyUSB0", "key = value"},     {"com1 = /dev/tty\x1bUSB0", "control"},
  };
  for (const Case& c : cases) {
    Settings st;
    // The settings as text before and after show that a refused line changed none of the written
    // keys, not just its own.
    const std::string before = stationFileText(st);
    const std::string why = applyStationLine(st, c.line);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.line << ": " << why;
    EXPECT_EQ(stationFileText(st), before) << c.line;
  }
  Settings st;
  EXPECT_EQ(applyStationLine(st, "   # a comment = not a key"), "");
  EXPECT_EQ(applyStationLine(st, "  com2 =  gpsd  "), "");
  EXPECT_EQ(st.com2Device, "gpsd");
}

TEST(StationFile, SavedForTheOwnerOnlyAndReadAtTheNextStart) {
  TestStation st;
  Kivo& k = *st.kivo;
  k.settings.aprsisPasscode = "12345";
  k.settings.listCapacity = 20000;
  // An old, world-readable file is not left readable by others.
  st.dir.write("KIVO-KVO.CONF", "window-scale = 2\n");
  ::chmod((st.dir.path() / "KIVO-KVO.CONF").c_str(), 0644);
  ASSERT_EQ(saveStationFile(k), 0);
  struct stat info {};
  ASSERT_EQ(::stat((st.dir.path() / "KIVO-KVO.CONF").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Back to the defaults, so the passcode and capacity checked below can come from nowhere but the
  // file.
  k.settings = Settings();
  std::vector<std::string> problems;
  ASSERT_TRUE(readStationFile(k, problems));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(k.settings.aprsisPasscode, "12345");
  EXPECT_EQ(k.settings.listCapacity, 20000);
}

TEST(StationFile, TheWindowAsLeftIsKeptAndNothingElseChanges) {
  TestStation st;
  st.dir.write("KIVO-GPS.CONF", "com1 = kiss-tcp:localhost:8001\naprsis-passcode = 12345\nwindow-scale = 2\n");
  // Both start at values the file does not call for. With no full-screen line in it, full must
  // still be set to false.
  int scale = -1;
  bool full = true;
  peekWindowSettings(*st.dev.files, "\\CFIG506.GPS", scale, full);
  EXPECT_EQ(scale, 2);
  EXPECT_FALSE(full);
  ASSERT_EQ(saveWindowSettings(*st.dev.files, "\\CFIG506.GPS", 3, true), 0);
  peekWindowSettings(*st.dev.files, "\\CFIG506.GPS", scale, full);
  EXPECT_EQ(scale, 3);
  EXPECT_TRUE(full);
  const std::string text = st.dir.read("KIVO-GPS.CONF");
  EXPECT_NE(text.find("com1 = kiss-tcp:localhost:8001"), std::string::npos);
  EXPECT_NE(text.find("aprsis-passcode = 12345"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((st.dir.path() / "KIVO-GPS.CONF").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(StationFile, AMissingFileLeavesTheDefaults) {
  TestStation st;
  Kivo& k = *st.kivo;
  std::filesystem::remove(st.dir.path() / "KIVO-KVO.CONF");
  // Set by hand before the read, to show that a missing file counts as success and does not reset
  // what is there.
  k.settings.listCapacity = 777;
  std::vector<std::string> problems;
  EXPECT_TRUE(readStationFile(k, problems));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(k.settings.listCapacity, 777);
}

}  // namespace
}  // namespace kivo
