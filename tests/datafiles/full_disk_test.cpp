// A full disk: the beacon log is not tried on every packet (it waits for
// the next minute, with one notice), and when BACKUP.BK cannot be written
// at the end of a run the operator is told, the backup goes to the state
// folder instead, and the run ends as a failure. The full disk is the
// file-size limit, which any user may lower.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafiles_fixture.h"

namespace kivo::test {
namespace {

// Lowers the file-size limit for as long as it lives.
struct FileSizeLimit {
  rlimit old{};
  void (*oldHandler)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
  }
};

size_t errorTones(const StationRig& r) {
  return static_cast<size_t>(std::count_if(r.st.speaker->tones.begin(), r.st.speaker->tones.end(),
                                           [](const RecordingSpeaker::Tone& t) { return t.frequency == 800; }));
}

TEST(FullDisk, TheBeaconLogWaitsForTheNextMinuteWithOneNotice) {
  StationRig r;
  for (int i = 1; i <= 46; ++i) r.hear("W3ABC>APRS:Beacon number " + std::to_string(i));
  {
    FileSizeLimit full(16);
    for (int i = 47; i <= 300; ++i) r.hear("W3ABC>APRS:Beacon number " + std::to_string(i));
    EXPECT_EQ(errorTones(r), 1u);
    EXPECT_EQ(r.st.textAt(1, 60, 21), "BL211200.LOG-DiskFull");
    // The next minute it is tried once more, still without a second notice.
    r.advanceMinutes(1);
    r.hear("W3ABC>APRS:Beacon number 301");
    r.hear("W3ABC>APRS:Beacon number 302");
    EXPECT_EQ(errorTones(r), 1u);
  }
  EXPECT_FALSE(r.exists("LOGS/2026-12/BL211200.LOG"));
  // Room again: the minute after, the log is written.
  r.advanceMinutes(1);
  r.hear("W3ABC>APRS:Beacon number 303");
  EXPECT_TRUE(r.exists("LOGS/2026-12/BL211202.LOG"));
}

struct QuitSave : ::testing::Test {
  StationRig r;
  std::vector<std::string> told;
  std::filesystem::path state = r.st.dir.path() / "state";
  void SetUp() override {
    r.st.dev.report = [this](const std::string& t) { told.push_back(t); };
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    for (int i = 1; i <= 20; ++i) r.hear("W3Q" + std::to_string(i) + ">APRS:!3900.00N/07630.00W-quit test");
  }
  void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }
};

TEST_F(QuitSave, ABackupThatCannotBeWrittenGoesToTheStateFolderAndTheRunFails) {
  std::filesystem::create_directories(r.st.dir.path() / "BAKS" / "BACKUP.BK");  // in the way
  saveQuitBackup(r.k);
  EXPECT_TRUE(r.k.datafiles.quitSaveFailed);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("BAKS/BACKUP.BK could not be written"), std::string::npos) << told[0];
  auto rescues = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(state / "kivo")) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  };
  ASSERT_EQ(rescues().size(), 1u);
  const auto rescue = rescues()[0];
  EXPECT_EQ(rescue.filename().string().rfind("BACKUP-20261221-", 0), 0u) << rescue;
  EXPECT_NE(told[0].find("saved as " + rescue.string()), std::string::npos) << told[0];
  // What went there is a whole backup of the lists.
  StationRig back;
  std::filesystem::copy_file(rescue, back.st.dir.path() / "BAKS" / "BACKUP.BK");
  back.st.type("b{Enter}");
  LoadBackup(back.k, "L");
  EXPECT_EQ(back.k.lists.latestCount, r.k.lists.latestCount);
  // A second failing run keeps the first one's rescue.
  const std::string first = back.st.dir.read("BAKS/BACKUP.BK");
  saveQuitBackup(r.k);
  ASSERT_EQ(told.size(), 2u);
  ASSERT_EQ(rescues().size(), 2u);
  const auto second = rescues()[1];
  EXPECT_NE(told[1].find("saved as " + second.string()), std::string::npos) << told[1];
  std::ifstream in(rescue, std::ios::binary);
  std::ostringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), first);
}

TEST_F(QuitSave, WhenNothingCanBeWrittenTheOperatorIsToldWhatIsLost) {
  {
    FileSizeLimit full(16);
    saveQuitBackup(r.k);
  }
  EXPECT_TRUE(r.k.datafiles.quitSaveFailed);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("(the disk is full)"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("is lost"), std::string::npos) << told[0];
}

TEST_F(QuitSave, AWrittenBackupEndsTheRunWell) {
  saveQuitBackup(r.k);
  EXPECT_FALSE(r.k.datafiles.quitSaveFailed);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(r.exists("BAKS/BACKUP.BK"));
  EXPECT_FALSE(std::filesystem::exists(state));
}

}  // namespace
}  // namespace kivo::test
