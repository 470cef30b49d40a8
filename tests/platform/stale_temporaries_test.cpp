// A save killed between writing its temporary file and renaming it leaves
// the hidden temporary behind; the next start removes it, and only files of
// exactly that naming.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "support/station.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> n;
  for (auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(StaleTemporaries, AKilledSaveLeavesNothingAfterTheNextStart) {
  test::TempDir dir;
  {
    Files files(dir.path());
    files.ensureLayout();
  }
  dir.write("BAKS/BACKUP.BK", "old backup\r\n");

  // A saver killed in the middle of its save.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Files files(dir.path());
    TextWriter w;
    if (files.openWrite("BAKS\\BACKUP.BK", w) != 0) ::_exit(2);
    w.print("half a new backup");
    ::kill(::getpid(), SIGKILL);
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const fs::path baks = dir.path() / "BAKS";
  auto left = names(baks);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].rfind(".BACKUP.BK.tmp", 0), 0u) << left[0];

  // Leftovers elsewhere, and names that only look like them.
  dir.write(".CFIG506.KVO.tmpQ7Z2K9", "x");
  dir.write("LOGS/.BL211200.LOG.tmpAAAAAA", "x");
  dir.write("HSTS/2026-12/.TK211200.HST.tmpBBBBBB", "x");  // a month folder's
  dir.write("HSTS/2026-12/TK211200.HST", "kept");
  const char* keep[] = {"BACKUP.BK.tmpABC123", ".notes.tmp", ".X.tmpabc123",
                        ".X.tmpABC12",         ".tmpABC123", ".X.tmpABC1234"};
  for (const char* k : keep) dir.write(std::string("HSTS/") + k, "mine");
  fs::create_directory(dir.path() / "HSTS" / ".D.tmpABCDEF");

  Files files(dir.path());
  files.ensureLayout();
  EXPECT_EQ(names(baks), std::vector<std::string>{"BACKUP.BK"});
  EXPECT_EQ(dir.read("BAKS/BACKUP.BK"), "old backup\r\n");
  EXPECT_FALSE(fs::exists(dir.path() / ".CFIG506.KVO.tmpQ7Z2K9"));
  EXPECT_FALSE(fs::exists(dir.path() / "LOGS" / ".BL211200.LOG.tmpAAAAAA"));
  EXPECT_FALSE(fs::exists(dir.path() / "HSTS" / "2026-12" / ".TK211200.HST.tmpBBBBBB"));
  EXPECT_EQ(dir.read("HSTS/2026-12/TK211200.HST"), "kept");
  for (const char* k : keep) EXPECT_TRUE(fs::exists(dir.path() / "HSTS" / k)) << k;
  EXPECT_TRUE(fs::is_directory(dir.path() / "HSTS" / ".D.tmpABCDEF"));
}

// A second station started on the folder while the first one is saving:
// the first one's temporary file is its own, not a leftover.
TEST(StaleTemporaries, ASecondStartLeavesASaveUnderWayAlone) {
  test::TempDir dir;
  Files first(dir.path());
  first.ensureLayout();
  TextWriter w;
  ASSERT_EQ(first.openWrite("BAKS\\BACKUP.BK", w), 0);
  w.print("the first station's backup");
  Files second(dir.path());
  second.ensureLayout();
  EXPECT_EQ(names(dir.path() / "BAKS").size(), 1u);
  ASSERT_EQ(w.close(), 0);
  EXPECT_EQ(dir.read("BAKS/BACKUP.BK"), "the first station's backup\r\n");
}

}  // namespace
}  // namespace kivo
