// A save killed with SIGKILL at any moment leaves BACKUP.BK either as it
// was or as the complete new file. The saver is this test program run
// again as a child that saves over and over; the parent kills it while a
// save is under way (seen by the save's temporary file appearing).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "datafiles_fixture.h"

namespace kivo::test {
namespace {

constexpr const char* childDirVariable = "KIVO_SAVE_CHILD_DIR";

std::string filled(const std::string& head, size_t width, char c) { return head + std::string(width - head.size(), c); }

// Full lists, so that a save takes a while to write.
void fillFull(Kivo& k) {
  StationLists& l = k.lists;
  l.latestCount = latestCapacity - 1, l.pCount = pListCapacity - 1, l.allCount = allCapacity - 1;
  l.hourColumn = 24;
  for (int i = 1; i <= l.latestCount; ++i) l.latest[i] = filled("L" + std::to_string(i), 120, 'x');
  for (int i = 1; i <= l.pCount; ++i) l.pList[i] = filled("P" + std::to_string(i), 80, 'y');
  for (int i = 1; i <= l.allCount; ++i) l.all[i] = filled("A" + std::to_string(i), 120, 'z');
  for (int h = 1; h <= 24; ++h)
    for (int i = 0; i <= l.latestCount; ++i) l.heard[h][i] = static_cast<int16_t>((h + i) % 100);
}

// Runs only as the child: saves BACKUP.BK into the given directory forever.
TEST(BackupKill, ChildSaver) {
  const char* dir = std::getenv(childDirVariable);
  if (!dir) GTEST_SKIP() << "runs only as the saver of BackupKill.EitherOldOrNew";
  StationRig r;
  r.st.dev.files = std::make_unique<Files>(dir);
  fillFull(r.k);
  for (;;) {
    r.st.type("{Enter}");
    SaveBackupAs(r.k, "BACKUP.BK");
  }
}

TEST(BackupKill, EitherOldOrNew) {
  if (std::getenv(childDirVariable)) GTEST_SKIP();
  // What a finished save writes.
  StationRig model;
  fillFull(model.k);
  model.st.type("{Enter}");
  SaveBackupAs(model.k, "BACKUP.BK");
  const std::string fresh = model.file("BAKS/BACKUP.BK");
  ASSERT_GT(fresh.size(), 10000u);
  const std::string old = " 0 0 0 0\r\n 39 77 64\r\n0,0,0\r\n";

  int sawOld = 0, sawNew = 0;
  // Kill during the 1st, 2nd, ... save.
  for (int killAt = 1; killAt <= 6; ++killAt) {
    TempDir dir;
    Files files(dir.path());
    files.ensureLayout();
    dir.write("BAKS/BACKUP.BK", old);
    std::filesystem::create_directory(dir.path() / "TMP");
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir.path() / "BAKS").c_str(), IN_CREATE), 0);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv(childDirVariable, dir.path().c_str(), 1);
      // The child's own temporary folder goes with this one; it is never
      // cleaned up by the child itself.
      setenv("TMPDIR", (dir.path() / "TMP").c_str(), 1);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execl("/proc/self/exe", "saver", "--gtest_filter=BackupKill.ChildSaver", static_cast<char*>(nullptr));
      _exit(127);
    }
    int created = 0;
    while (created < killAt) {
      pollfd p{watch, POLLIN, 0};
      // A blocking wait for the child's next temporary file; the limit only
      // stops a broken child from hanging the test.
      ASSERT_EQ(poll(&p, 1, 60000), 1) << "the saver made no file";
      alignas(inotify_event) char buf[4096];
      const ssize_t n = read(watch, buf, sizeof buf);
      ASSERT_GT(n, 0);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len && std::string(e->name).rfind(".BACKUP.BK.tmp", 0) == 0) ++created;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(watch);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";

    const std::string now = dir.read("BAKS/BACKUP.BK");
    EXPECT_TRUE(now == old || now == fresh) << "kill during save " << killAt << ": " << now.size() << " bytes";
    sawOld += now == old;
    sawNew += now == fresh;
    // Left-over temporary files are never offered as backups.
    EXPECT_EQ(files.list("BAKS\\*.*"), std::vector<std::string>{"BACKUP.BK"});
  }
  // From the second save on, a finished one has always replaced the old file.
  EXPECT_GE(sawNew, 1);
  EXPECT_EQ(sawOld + sawNew, 6);
  if (std::getenv("KIVO_KILL_REPORT")) std::printf("old %d, new %d\n", sawOld, sawNew);
}

}  // namespace
}  // namespace kivo::test
