// A damaged configuration file: cut short, a baud rate that is not a
// number, a maximum transmit period that would flood the channel, a FIFO
// in its place. The station says which file and line, keeps a copy of the
// file as it was, keeps every value that did read and never hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "../map/map_fixture.h"
#include "app/config.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo {
namespace {

// Binary mode keeps the CR on each line whatever the platform, and the cut at the first CR then
// removes it. A line without one stays whole, because find gives npos and substr takes everything.
std::vector<std::string> demoLines() {
  std::ifstream in(std::string(KIVO_TEST_SOURCE_DIR) + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  return lines;
}

// Ends each line with CR LF, so a cut made through `count` falls between lines, not inside one. A
// count past the end gives the whole file.
std::string joined(const std::vector<std::string>& lines, size_t count) {
  std::string t;
  for (size_t i = 0; i < count && i < lines.size(); ++i) t += lines[i] + "\r\n";
  return t;
}

struct DamagedConfig : ::testing::Test {
  test::TestStation st;
  std::vector<std::string> told;
  std::vector<std::string> lines = demoLines();
  DamagedConfig() {
    st.dev.report = [this](const std::string& t) { told.push_back(t); };
    lines[7] = "4800";            // a baud rate away from the default
    lines[13] = "RELAY,WIDE2-2";  // and a path
  }
  bool toldAbout(const std::string& text) const {
    for (const auto& t : told)
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DamagedConfig, ACutFileIsReportedKeptAndItsValuesStay) {
  ASSERT_EQ(lines.size(), 38u);
  for (size_t keep : {size_t(37), size_t(20)}) {
    const std::string text = joined(lines, keep);
    st.dir.write("CFIG506.KVO", text);
    told.clear();
    readConfig(*st.kivo);
    const std::string where = "CFIG506.KVO line " + std::to_string(keep + 1) + " is damaged";
    EXPECT_TRUE(toldAbout(where)) << keep;
    EXPECT_NE(st.row(22).find(where), std::string::npos) << st.row(22);
    EXPECT_EQ(st.dir.read("CFIG506.KVO.DAMAGED"), text);
    EXPECT_EQ(st.kivo->settings.tncBaud, "4800");
    EXPECT_EQ(st.kivo->settings.unprotoPath, "RELAY,WIDE2-2");
    EXPECT_FALSE(configNeedsFirstRun(*st.kivo)) << keep;
  }
}

TEST_F(DamagedConfig, AFileCutBeforeTheTncLinesAsksTheDialogueButKeepsWhatItRead) {
  test::TestStation run;
  run.dev.report = [this](const std::string& t) { told.push_back(t); };
  run.dir.write("MAPLIST.kvo", test::mapListText(39, 76.5, 64, {"TEST.MAP,39,76.5,900"}));
  run.dir.write("MAPS/TEST.MAP", test::mapFileText(39, 76.5, 60, {{2, 10, 10, 50, 50}}));
  std::vector<std::string> l = lines;
  run.dir.write("CFIG506.KVO", joined(l, 5));
  run.type("w1aw{Enter}{Enter}{Enter}{Enter}{Enter}0{Enter}n{Enter}");
  ASSERT_TRUE(startUp(*run.kivo));
  EXPECT_TRUE(run.keys->finished());
  EXPECT_TRUE(toldAbout("CFIG506.KVO line 6 is damaged"));
  EXPECT_EQ(run.textAt(1, 60, 21), "\\CFIG506.KVO-Damaged ");
  EXPECT_EQ(run.kivo->settings.linkType, "TNC");
  EXPECT_EQ(run.kivo->settings.tncPort, "COM1:");
}

// The expected 9600 differs from the fixture's 4800, so it can only be the default. The path at
// index 13 shows that reading goes on past the bad line.
TEST_F(DamagedConfig, ABaudRateThatIsNoNumberIsReportedAndTheDefaultKept) {
  lines[7] = "abc";
  st.dir.write("CFIG506.KVO", joined(lines, 38));
  readConfig(*st.kivo);
  EXPECT_TRUE(toldAbout("CFIG506.KVO line 8 is damaged: the baud rate \"abc\" is not a number"));
  EXPECT_EQ(st.kivo->settings.tncBaud, "9600");
  EXPECT_EQ(st.kivo->settings.unprotoPath, "RELAY,WIDE2-2");  // the lines after it still read
  EXPECT_EQ(st.kivo->core.lastErrorCode, 0);
}

// 1e-9 is above zero, so a test for zero or negative values alone would let it through. The final
// 1200 shows that a long enough period is taken as written.
TEST_F(DamagedConfig, AMaximumTransmitPeriodBelowTheFloorIsRaised) {
  for (const char* text : {" 0 , Maximum time period between packets", "-5", " 299", "1e-9"}) {
    lines[12] = text;
    st.dir.write("CFIG506.KVO", joined(lines, 38));
    readConfig(*st.kivo);
    EXPECT_DOUBLE_EQ(st.kivo->settings.maxTxPeriod, 750) << text;
  }
  lines[12] = " 1200 , Maximum time period between packets";
  st.dir.write("CFIG506.KVO", joined(lines, 38));
  readConfig(*st.kivo);
  EXPECT_DOUBLE_EQ(st.kivo->settings.maxTxPeriod, 1200);
}

// The file starts with a complete valid configuration, so only its size of 4 GiB can be the reason
// to refuse it.
TEST_F(DamagedConfig, AFileOfGigabytesIsNeitherReadNorCopied) {
  const auto path = st.dir.path() / "CFIG506.KVO";
  st.dir.write("CFIG506.KVO", joined(lines, lines.size()));
  std::filesystem::resize_file(path, 4ull << 30);  // sparse: takes no room
  readConfig(*st.kivo);
  EXPECT_TRUE(toldAbout("far larger than any configuration file"));
  EXPECT_FALSE(std::filesystem::exists(st.dir.path() / "CFIG506.KVO.DAMAGED"));
  EXPECT_TRUE(configNeedsFirstRun(*st.kivo));
}

// The relative target resolves in the link's own directory, so the link names itself and following
// it fails with an error other than "no such file".
TEST_F(DamagedConfig, ALinkThatLoopsIsReportedNotTakenForNoFile) {
  const auto path = st.dir.path() / "CFIG506.KVO";
  std::filesystem::create_symlink("CFIG506.KVO", path);
  readConfig(*st.kivo);
  EXPECT_TRUE(toldAbout("not a regular file"));
}

// Opening a FIFO for reading waits for a writer and none exists here, so the file type has to be
// checked before the open.
TEST_F(DamagedConfig, AFifoInPlaceOfTheFileIsNotOpened) {
  const auto fifo = st.dir.path() / "CFIG506.KVO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  readConfig(*st.kivo);  // would block for ever in open()
  EXPECT_TRUE(toldAbout("not a regular file"));
  EXPECT_TRUE(configNeedsFirstRun(*st.kivo));
}

}  // namespace
}  // namespace kivo
