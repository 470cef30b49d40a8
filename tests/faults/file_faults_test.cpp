// Saving onto a file system that is full or read-only: the save reports its
// error, the station goes on, and the files saved before stay as they were.
// A full disk is made with the file-size limit (any user); a real full and a
// read-only file system with a small tmpfs in a private mount namespace of a
// child process (root only; skipped with the reason otherwise).
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "datafiles/backup.h"
#include "faults_fixture.h"
#include "platform/files.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

struct FileFaults : ::testing::Test {
  FaultStation st;
  fs::path backup;

  void SetUp() override {
    ASSERT_TRUE(startUp(*st.kivo));
    hear(0, 30);
    SaveBackup(*st.kivo, "BACKUP.BK");
    backup = st.dir.path() / "BAKS" / "BACKUP.BK";
    ASSERT_TRUE(fs::exists(backup));
    // More stations: the next backup is larger than the one on disk.
    hear(30, 40);
    ASSERT_EQ(st.kivo->lists.latestCount, 59);
    // The burst overflows the receive buffer; its notice would show through
    // the end of the shorter notices looked at here.
    st.dev.screen.printAt(1, 60, std::string(21, ' '), 15);
  }

  void hear(int from, int count) {
    // Let what is due go out first: a transmission flushes what waits.
    for (int i = 0; i < 400; ++i) mainLoopStep(*st.kivo);
    for (int i = from; i < from + count; ++i) st.com1->receive(monitorLine("N3F" + std::to_string(100 + i)));
    for (int i = 0; i < 50; ++i) mainLoopStep(*st.kivo);
  }

  // Nothing but the real files in a folder: no temporary file left over.
  static std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> n;
    for (auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(FileFaults, FullDiskLeavesTheOldBackupAndSaysSo) {
  const std::string before = fileText(backup);
  const auto namesBefore = names(backup.parent_path());
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = before.size() / 2;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  SaveBackup(*st.kivo, "BACKUP.BK");
  int code = st.kivo->core.lastErrorCode;
  std::string notice = st.notice();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(code, errDiskFull);
  EXPECT_EQ(notice, "BACKUP.BK-DiskFull");
  EXPECT_EQ(fileText(backup), before) << "the old backup was damaged";
  EXPECT_EQ(names(backup.parent_path()), namesBefore);
  // Room again: the save goes through.
  SaveBackup(*st.kivo, "BACKUP.BK");
  EXPECT_NE(fileText(backup), before);
  EXPECT_TRUE(mainLoopStep(*st.kivo));
}

// Runs `body` in a child process with BAKS on a tmpfs of its own; the child
// reports back through its exit status and a pipe. Returns "" when the
// checks passed, "SKIP: ..." when the file system could not be made, or
// the failures.
template <class Body>
std::string inPrivateTmpfs(const fs::path& folder, const std::string& keep, Body body) {
  int out[2];
  if (::pipe(out) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    auto report = [&](const std::string& text) {
      (void)!::write(out[1], text.data(), text.size());
      ::_exit(0);
    };
    if (::unshare(CLONE_NEWNS) != 0) report("SKIP: no private mount namespace (not root?)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) report("SKIP: mounts not private");
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=32k") != 0) report("SKIP: cannot mount a tmpfs");
    std::ofstream(folder / "BACKUP.BK", std::ios::binary) << keep;
    report(body());
  }
  ::close(out[1]);
  std::string result;
  char buf[512];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "the child died with signal " + std::to_string(WTERMSIG(status));
  return result;
}

TEST_F(FileFaults, FullAndReadOnlyFileSystems) {
  const std::string before = fileText(backup);
  const fs::path baks = backup.parent_path();
  Kivo& k = *st.kivo;
  std::string result = inPrivateTmpfs(baks, before, [&]() -> std::string {
    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
      if (!ok) failures += what + "\n";
    };
    // Full: a filler takes what room is left.
    {
      std::ofstream filler(baks / "FILLER.BIN", std::ios::binary);
      std::string block(1024, 'x');
      for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
    }
    SaveBackup(k, "BACKUP.BK");
    check(k.core.lastErrorCode == errDiskFull, "full: error " + std::to_string(k.core.lastErrorCode));
    check(st.notice() == "BACKUP.BK-DiskFull", "full: notice \"" + st.notice() + "\"");
    check(fileText(baks / "BACKUP.BK") == before, "full: the old backup changed");
    check(names(baks) == std::vector<std::string>{"BACKUP.BK", "FILLER.BIN"}, "full: files left behind");
    // Read-only: room again, but nothing may be written.
    fs::remove(baks / "FILLER.BIN");
    if (::mount(nullptr, baks.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return failures + "SKIP: cannot remount read-only";
    SaveBackup(k, "BACKUP.BK");
    check(k.core.lastErrorCode == errPermission, "read-only: error " + std::to_string(k.core.lastErrorCode));
    check(st.notice() == "BACKUP.BK-NoAccess", "read-only: notice \"" + st.notice() + "\"");
    check(fileText(baks / "BACKUP.BK") == before, "read-only: the old backup changed");
    check(mainLoopStep(k), "read-only: the station stopped");
    return failures;
  });
  if (result.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << result.substr(6);
  EXPECT_EQ(result, "");
  // Outside the child nothing was touched.
  EXPECT_EQ(fileText(backup), before);
}

}  // namespace
}  // namespace kivo::test
