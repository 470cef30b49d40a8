// Folder listings kept between look-ups: what another program adds or takes
// away in a folder is seen at the next look-up, case rules and all, and log
// appends land whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Dates a folder's last change an hour back, so its listing is kept.
void ageFolder(const fs::path& dir) {
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[0].tv_sec -= 3600;
  times[1].tv_sec -= 3600;
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FilesFolderIndex, ChangesByOthersAreSeenAtTheNextLookUp) {
  const fs::path root = fs::temp_directory_path() / ("kivo-index-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "LOGS");
  {
    Files files(root);
    std::ofstream(root / "LOGS" / "old.log") << "x";
    ageFolder(root / "LOGS");
    fs::path p;
    ASSERT_EQ(files.resolve("LOGS\\OLD.LOG", p), 0);
    EXPECT_EQ(p.filename(), "old.log");
    ASSERT_EQ(files.resolve("LOGS\\new.log", p), 0);
    EXPECT_EQ(p.filename(), "NEW.LOG");  // not there yet: spelt upper-case

    // Another program writes a lower-case name and takes the old one away.
    std::ofstream(root / "LOGS" / "new.log") << "y";
    fs::remove(root / "LOGS" / "old.log");
    ASSERT_EQ(files.resolve("LOGS\\NEW.LOG", p), 0);
    EXPECT_EQ(p.filename(), "new.log");
    ASSERT_EQ(files.resolve("LOGS\\old.log", p), 0);
    EXPECT_EQ(p.filename(), "OLD.LOG");

    // Appends to a log, in a kept listing, go to the file that is there.
    ageFolder(root / "LOGS");
    for (const char* text : {"one", "two"}) {
      TextWriter w;
      ASSERT_EQ(files.openWrite("LOGS\\New.Log", w, true), 0);
      w.print(text);
      ASSERT_EQ(w.close(), 0);
    }
    files.syncPending();
    EXPECT_EQ(slurp(root / "LOGS" / "new.log"), "yone\r\ntwo\r\n");
    EXPECT_FALSE(fs::exists(root / "LOGS" / "NEW.LOG"));
  }
  fs::remove_all(root);
}

TEST(FilesFolderIndex, OfSeveralSpellingsTheFirstInByteOrderIsTaken) {
  const fs::path root = fs::temp_directory_path() / ("kivo-spellings-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "LOGS");
  for (const char* name : {"BL.LOG", "bl.log", "Ab.log", "aB.log", "x.hst"})
    std::ofstream(root / "LOGS" / name) << name;
  ageFolder(root / "LOGS");
  struct Case {
    const char* asked;
    const char* found;
  };
  const Case cases[] = {
      {"bl.log", "bl.log"},                          // the name as given wins
      {"Bl.Log", "BL.LOG"},                          // else the upper-case one, first in byte order
      {"AB.LOG", "Ab.log"},                          // else the first of the others
      {"X.HST", "x.hst"},   {"NEW.LOG", "NEW.LOG"},  // none: spelt upper-case
  };
  {
    Files files(root);
    for (const Case& c : cases) {
      fs::path p;
      ASSERT_EQ(files.resolve(std::string("logs\\") + c.asked, p), 0);
      EXPECT_EQ(p, root / "LOGS" / c.found) << c.asked;
    }
    EXPECT_GT(files.freeBytes(), 0);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace kivo
