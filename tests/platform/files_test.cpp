/*
 * Checks the station's file layer against real files in a temporary folder: DOS names mapped to
 * host paths, text read and written line by line, safe replacement, appends, removal, renaming and
 * listing. The fixture gives a test its own root and a Files object on it. Tests plant bytes and
 * look at results straight through the host file system, and call Files with DOS names in between,
 * so an error in its name mapping cannot hide itself. Writers hold their errors until close, so
 * close is where the failure tests look.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// The helpers take host paths with forward slashes and exact case, while calls through files take
// DOS names in any case. Keep the two apart: get("out.txt") would not find a file that Files
// created as OUT.TXT.
class FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // tests within one process apart: process 4711 gets kivo-files-4711-0, then kivo-files-4711-1.
    static std::atomic<int> serial{0};
    root = fs::temp_directory_path() / ("kivo-files-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    // Process ids are used again, so a run that died earlier may have left a folder of this very
    // name.
    fs::remove_all(root);
    fs::create_directories(root);
    files = std::make_unique<Files>(root);
  }
  // The owner's rights are added back first, since a folder without write permission would keep
  // its entries from being deleted. This reaches the root only, so a test that locks a subfolder
  // must unlock it itself. The error_code forms keep a failed clean-up from throwing.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  // Makes the parent folders as needed and replaces a file already there. Content with a NUL byte
  // must come as a std::string with a stated length, because a plain literal would end at the NUL.
  void put(const std::string& rel, const std::string& bytes) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream out(root / rel, std::ios::binary);
    out << bytes;
  }
  // A missing file gives an empty string just as an empty file does, so a test that cares about
  // the difference must also ask fs::exists or onDisk.
  std::string get(const std::string& rel) {
    std::ifstream in(root / rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every name in a folder, temporary files included.
  std::vector<std::string> onDisk(const std::string& rel = "") {
    // A directory iterator promises no order, hence the sort. It goes by bytes, so upper-case
    // names come before lower-case ones, and folders are listed along with files.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / rel)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;
  // Held by pointer because the Files object can be built only once SetUp has chosen and made the
  // root.
  std::unique_ptr<Files> files;
};

// Needs a host file system that tells case apart: HOME.MAP and Home.map, and the folders MAPS and
// maps, must exist side by side for the spelling rules to be tested.
TEST_F(FilesTest, DosNamesMapOntoTheStationDirectory) {
  put("CFIG506.KVO", "x");
  put("Baks/backup.bk", "x");
  put("MAPS/HOME.MAP", "x");
  put("MAPS/Home.map", "x");
  put("maps/other", "x");  // a second folder that matches MAPS only by case
  // The name is a std::string so that it can carry a NUL byte or 300 letters. The path is null
  // where an error is expected, and is read only when the code is 0.
  struct Case {
    std::string name;
    int code;
    const char* path;  // under the root
  } cases[] = {
      {"CFIG506.KVO", 0, "CFIG506.KVO"},
      {"\\CFIG506.KVO", 0, "CFIG506.KVO"},
      {"C:\\cfig506.kvo", 0, "CFIG506.KVO"},
      {"c:cfig506.kvo", 0, "CFIG506.KVO"},
      {"D:/CFIG506.KVO", 0, "CFIG506.KVO"},
      {"\\\\CFIG506.KVO", 0, "CFIG506.KVO"},
      {"cfig507.kvo", 0, "CFIG507.KVO"},  // missing: spelt upper-case
      {"BAKS\\BACKUP.BK", 0, "Baks/backup.bk"},
      {"baks/Backup.Bk", 0, "Baks/backup.bk"},
      {"\\Baks\\bk211200.bk", 0, "Baks/BK211200.BK"},
      {"MAPS\\HOME.MAP", 0, "MAPS/HOME.MAP"},  // exact spelling wins
      {"MAPS\\Home.map", 0, "MAPS/Home.map"},
      {"MAPS\\home.MAP", 0, "MAPS/HOME.MAP"},  // else the first in byte order
      {"maps\\other", 0, "maps/other"},
      {"Maps\\HOME.MAP", 0, "MAPS/HOME.MAP"},
      {"NAME.TXT   ", 0, "NAME.TXT"},  // DOS drops trailing blanks
      {"NOPE\\X.TXT", errPathNotFound, nullptr},
      {"BAKS\\OLD\\X.BK", errPathNotFound, nullptr},
      {"CFIG506.KVO\\X", errPathNotFound, nullptr},  // a file is no folder
      {"", errBadName, nullptr},
      {"C:", errBadName, nullptr},
      {"\\", errBadName, nullptr},
      {"BAKS\\", errBadName, nullptr},
      {"BAKS\\\\X", errBadName, nullptr},
      {".", errBadName, nullptr},
      {"..", errBadName, nullptr},
      {"..\\etc\\passwd", errBadName, nullptr},
      {"../../etc/passwd", errBadName, nullptr},
      {"BAKS\\..\\..\\X", errBadName, nullptr},
      {"C:\\..", errBadName, nullptr},
      {".BACKUP.BK.tmpABCDEF", errBadName, nullptr},
      {"   ", errBadName, nullptr},
      {std::string("A\0B", 3), errBadName, nullptr},
      {"A\rB", errBadName, nullptr},
      {"A\x1b"
       "B",
       errBadName, nullptr},
      {"A*.BK", errBadName, nullptr},
      {"A?.BK", errBadName, nullptr},
      {"BAKS\\C:X", errBadName, nullptr},
      {"A|B", errBadName, nullptr},
      {"A>B", errBadName, nullptr},
      {std::string(300, 'A'), errBadName, nullptr},
  };
  for (const Case& c : cases) {
    // A marker value shows that a refused name leaves the caller's path as it was.
    fs::path out = "untouched";
    EXPECT_EQ(files->resolve(c.name, out), c.code) << "[" << c.name << "]";
    if (c.code == 0) {
      EXPECT_EQ(out, root / c.path) << "[" << c.name << "]";
    } else {
      EXPECT_EQ(out, "untouched") << "[" << c.name << "]";
    }
  }
  EXPECT_TRUE(files->exists("baks\\backup.bk"));
  EXPECT_FALSE(files->exists("baks\\nothing.bk"));
  // A name that may not be used at all counts as not existing; exists has no way to report an
  // error.
  EXPECT_FALSE(files->exists("..\\x"));
}

// Tells three failures apart: the file is missing, its folder is missing, or the name belongs to a
// folder and cannot be opened as a file.
TEST_F(FilesTest, MissingFilesAndFolders) {
  TextReader r;
  EXPECT_EQ(files->openRead("NONE.TXT", r), errFileNotFound);
  EXPECT_FALSE(r.isOpen());
  EXPECT_EQ(files->openRead("NOFOLDER\\NONE.TXT", r), errPathNotFound);
  // Starts with an old line to show that readLines empties the list even when the open fails, so
  // no caller can take earlier content for the file's.
  std::vector<std::string> lines{"stale"};
  EXPECT_EQ(files->readLines("NONE.TXT", lines), errFileNotFound);
  EXPECT_TRUE(lines.empty());
  TextWriter w;
  EXPECT_EQ(files->openWrite("NOFOLDER\\NEW.TXT", w), errPathNotFound);
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(files->openWrite("..\\NEW.TXT", w), errBadName);
  fs::create_directories(root / "BAKS");
  EXPECT_EQ(files->openRead("BAKS", r), errPathFileAccess);
  EXPECT_EQ(files->openWrite("BAKS", w), errPathFileAccess);
  std::string line;
  // A reader that never opened behaves as one at its end, so a loop that reads until eof stops at
  // once.
  EXPECT_FALSE(r.lineInput(line));
  EXPECT_TRUE(r.eof());
}

// CR LF counts as one line end, and a CR or LF on its own as one too. In A CR CR LF B the first CR
// ends A and the pair ends an empty line, giving A, empty, B. LF CR is no pair, so it also makes
// an empty line. A line end at the very end of the file adds no further line.
TEST_F(FilesTest, ReadsEveryKindOfLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\n\nB\n", {"A", "", "B"}},
      {"\r\n", {""}},
      {"", {}},
      {"  lead and trail  \r\n", {"  lead and trail  "}},
      {std::string("N\0L\r\n", 5), {std::string("N\0L", 3)}},
      {"A\r\nB\r\n\x1a", {"A", "B"}},  // DOS end-of-file mark
      {"A\x1a\r\nhidden\r\n", {"A"}},
  };
  for (const Case& c : cases) {
    put("T.TXT", c.bytes);
    std::vector<std::string> lines;
    ASSERT_EQ(files->readLines("t.txt", lines), 0);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }

  // One byte, the end-of-file mark, still follows the last line here. The reader must report eof
  // right after "two", or a loop on eof would fetch an extra empty line.
  put("E.TXT", "one\r\ntwo\r\x1a");
  TextReader r;
  ASSERT_EQ(files->openRead("E.TXT", r), 0);
  std::string line;
  EXPECT_FALSE(r.eof());
  EXPECT_TRUE(r.lineInput(line));
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(r.lineInput(line));
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(r.eof());
  EXPECT_FALSE(r.lineInput(line));
  // A failed read clears the string, so the previous line cannot be taken for a new one.
  EXPECT_EQ(line, "");
  // Reading r after the move is on purpose: the open file must belong to exactly one reader.
  TextReader moved = std::move(r);
  EXPECT_FALSE(r.isOpen());
  EXPECT_TRUE(moved.isOpen());
}

// Passing false leaves the line open, and blanks are cut only when a line ends. "X ", "Y   " and "
// " join to one line and come out as "X Y", with the inner blank kept. The last piece never ends
// its line, so "tail  " keeps its blanks.
TEST_F(FilesTest, WritesCrLfWithoutTrailingBlanks) {
  TextWriter w;
  ASSERT_EQ(files->openWrite("out.txt", w), 0);
  w.print("AB  ");
  w.print("  lead");
  w.print("X ", false);
  w.print("Y   ", false);
  w.print("  ");
  w.print("");
  w.print("tail  ", false);
  ASSERT_EQ(w.close(), 0);
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(get("OUT.TXT"), "AB\r\n  lead\r\nX Y\r\n\r\ntail  ");
  EXPECT_EQ(onDisk(), std::vector<std::string>{"OUT.TXT"});
  EXPECT_EQ(w.close(), 0);  // closing twice is harmless
}

TEST_F(FilesTest, ReplaceIsAtomic) {
  put("Cfg.kvo", "OLD\r\n");
  // An unusual mode, so that the check after the replacement can tell whether the new file took
  // over the old one's permissions.
  fs::permissions(root / "Cfg.kvo", fs::perms(0640));
  {
    TextWriter w;
    ASSERT_EQ(files->openWrite("CFG.KVO", w), 0);
    w.print("NEW");
    // While the writer is open, the old file is whole and the temporary
    // file sits beside it, unseen by listings.
    EXPECT_EQ(get("Cfg.kvo"), "OLD\r\n");
    // Two names: the old file and the temporary one.
    EXPECT_EQ(onDisk().size(), 2u);
    EXPECT_EQ(files->list("*.KVO"), std::vector<std::string>{"Cfg.kvo"});
    w.abandon();
    EXPECT_FALSE(w.isOpen());
  }
  EXPECT_EQ(get("Cfg.kvo"), "OLD\r\n");
  EXPECT_EQ(onDisk(), std::vector<std::string>{"Cfg.kvo"});

  {
    TextWriter w;
    ASSERT_EQ(files->openWrite("cfg.KVO", w), 0);
    w.print("NEW");
    // Going away puts it into place.
  }
  EXPECT_EQ(get("Cfg.kvo"), "NEW\r\n");
  EXPECT_EQ(onDisk(), std::vector<std::string>{"Cfg.kvo"});
  EXPECT_EQ(fs::status(root / "Cfg.kvo").permissions(), fs::perms(0640));

  // Moving a writer moves the file it is writing.
  TextWriter a;
  ASSERT_EQ(files->openWrite("MOVED.TXT", a), 0);
  a.print("m");
  TextWriter b = std::move(a);
  EXPECT_FALSE(a.isOpen());
  EXPECT_EQ(a.close(), 0);
  EXPECT_EQ(b.close(), 0);
  EXPECT_EQ(get("MOVED.TXT"), "m\r\n");
}

TEST_F(FilesTest, AppendKeepsTheOldContent) {
  put("LOGS/BL211200.LOG", "first\r\n");
  TextWriter w;
  ASSERT_EQ(files->openWrite("LOGS\\BL211200.LOG", w, true), 0);
  // Opening for append must not cut or change the log before anything is printed.
  EXPECT_EQ(get("LOGS/BL211200.LOG"), "first\r\n");
  w.print("second");
  ASSERT_EQ(w.close(), 0);
  EXPECT_EQ(get("LOGS/BL211200.LOG"), "first\r\nsecond\r\n");

  ASSERT_EQ(files->openWrite("LOGS\\NEW.LOG", w, true), 0);  // append to nothing
  w.print("only");
  ASSERT_EQ(w.close(), 0);
  EXPECT_EQ(get("LOGS/NEW.LOG"), "only\r\n");

  // An old end-of-file mark must not hide what is appended after it.
  put("LOGS/Z.LOG", "a\r\n\x1a");
  ASSERT_EQ(files->openWrite("LOGS\\Z.LOG", w, true), 0);
  w.print("b");
  ASSERT_EQ(w.close(), 0);
  std::vector<std::string> lines;
  ASSERT_EQ(files->readLines("LOGS\\Z.LOG", lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

// A link planted in the place of a log or track file, to a file outside
// the folder or to a name not yet there: the lines go into a file of the
// station's own in the link's place, never through it.
TEST_F(FilesTest, AppendsNeverFollowALinkOutOfTheFolder) {
  // Lies beside the root, not in it, so TearDown does not reach it and the test removes it itself.
  const fs::path outside = root.parent_path() / (root.filename().string() + "-outside");
  struct Case {
    const char* name;
    bool outsideExists;
  };
  for (Case c : {Case{"LOGS/BL211200.LOG", true}, Case{"HSTS/TK211200.HST", true}, Case{"LOGS/BL211201.LOG", false}}) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(outside, ec);
    if (c.outsideExists) {
      std::ofstream(outside, std::ios::binary) << "not the station's\n";
    }
    fs::create_directories((root / c.name).parent_path());
    fs::create_symlink(outside, root / c.name);
    std::string dos = c.name;
    // Both folder names have four letters, so the slash is at index 4: LOGS/BL211200.LOG becomes
    // the DOS name LOGS\BL211200.LOG.
    dos[4] = '\\';
    TextWriter w;
    ASSERT_EQ(files->openWrite(dos, w, true), 0);
    w.print("appended");
    ASSERT_EQ(w.close(), 0);
    // In the last case the link points at nothing, and the append must not bring its target into
    // being.
    EXPECT_EQ(fs::exists(outside), c.outsideExists);
    if (c.outsideExists) {
      std::ifstream in(outside, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      EXPECT_EQ(text.str(), "not the station's\n");
    }
    // symlink_status looks at the entry itself; status would follow a link and report its target.
    EXPECT_EQ(fs::symlink_status(root / c.name).type(), fs::file_type::regular);
    EXPECT_EQ(get(c.name), "appended\r\n");
  }
  fs::remove(outside);
}

// Reads are bounded: a file past its reader's limit is refused before a
// byte of it is read (a sparse file of gigabytes takes no disk room), and
// neither is it copied.
TEST_F(FilesTest, AFilePastItsLimitIsRefusedUnread) {
  put("MAPS/BIG.MAP", "");
  // 2 shifted by 30 is 2,147,483,648 bytes, or 2 GiB.
  fs::resize_file(root / "MAPS/BIG.MAP", 2ll << 30);
  put("SMALL.TXT", "0123456789");
  struct Case {
    const char* name;
    long long limit;
    int expected;
  };
  // The limit itself is still allowed: ten bytes pass with a limit of 10 and are refused with 9.
  for (Case c : {Case{"SMALL.TXT", 10, 0}, Case{"SMALL.TXT", 9, errFileTooLarge},
                 Case{"MAPS\\BIG.MAP", defaultReadLimit, errFileTooLarge}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
    TextReader r;
    EXPECT_EQ(files->openRead(c.name, r, c.limit), c.expected);
    std::vector<std::string> lines;
    EXPECT_EQ(files->readLines(c.name, lines, c.limit), c.expected);
    EXPECT_EQ(lines.empty(), c.expected != 0);
  }
  EXPECT_EQ(files->copy("MAPS\\BIG.MAP", "MAPS\\BIG.MAP.DAMAGED"), errFileTooLarge);
  // The refused copy leaves no target behind, not even a partial one.
  EXPECT_EQ(onDisk("MAPS"), std::vector<std::string>{"BIG.MAP"});
}

// Two writers appending to one file (a second station on the folder):
// each line lands after the other's, none over one written meanwhile.
TEST_F(FilesTest, AppendsLandAtTheEndWhereverAnotherWriterLeftIt) {
  put("LOGS/BL211200.LOG", "first\r\n");
  TextWriter a, b;
  ASSERT_EQ(files->openWrite("LOGS\\BL211200.LOG", a, true), 0);
  // Both writers open while the log is 7 bytes long. Writer a then adds 8, so b must write at 15;
  // using the end it saw at opening would put its line over a's.
  ASSERT_EQ(files->openWrite("LOGS\\BL211200.LOG", b, true), 0);
  a.print("from a");
  ASSERT_EQ(a.close(), 0);
  b.print("from b");
  ASSERT_EQ(b.close(), 0);
  EXPECT_EQ(get("LOGS/BL211200.LOG"), "first\r\nfrom a\r\nfrom b\r\n");
}

// Logs take the run before the first control character eight bytes at a
// time and write ended lines in batches: every byte value at every place of
// a line, CR LF pairs across those eight-byte steps and blank lines come out
// as the byte-by-byte rule says.
TEST_F(FilesTest, LogsWriteEveryControlByteAsADotWhereverItStands) {
  // Works out the expected text one byte at a time. A CR LF pair inside a line stays, other bytes
  // below 32 and byte 127 become dots, and bytes from 128 up pass unchanged. The unsigned cast
  // matters because a signed char would make those high bytes negative, hence below 32.
  auto visible = [](const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
        out += "\r\n";
        ++i;
      } else {
        out += c < 32 || c == 127 ? '.' : line[i];
      }
    }
    return out;
  };
  std::vector<std::string> lines;
  // Nineteen characters make two eight-byte steps and three left over. The places tried include
  // both sides of each step (7 and 8, 15 and 16), the start and the very end.
  for (int value = 0; value < 256; ++value)
    for (size_t at : {0, 5, 7, 8, 15, 16, 18}) {
      std::string line(19, 'a');
      line[at] = static_cast<char>(value);
      lines.push_back(line);
    }
  // Stops at 17 because the pair takes two places. At 7 the CR is the last byte of one step and
  // the LF the first of the next.
  for (size_t at = 0; at < 18; ++at) {
    std::string line(19, 'b');
    line.replace(at, 2, "\r\n");
    lines.push_back(line);
    // The writer's own CR LF follows this CR in the file, yet the CR must still become a dot: it
    // belongs to the line's text.
    lines.push_back(std::string(at, '~') + "\r");  // a CR alone at the end
    lines.push_back(std::string(at, ' '));         // blanks are cut to the line before
  }
  put("LOGS/BYTES.LOG", "");
  TextWriter w;
  ASSERT_EQ(files->openWrite("LOGS\\BYTES.LOG", w, true), 0);
  std::string expected;
  for (const std::string& line : lines) {
    w.print(line);
    std::string out = visible(line);
    // For a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    out.erase(out.find_last_not_of(' ') + 1);  // a line's trailing blanks are cut
    expected += out + "\r\n";
  }
  ASSERT_EQ(w.close(), 0);
  EXPECT_EQ(get("LOGS/BYTES.LOG"), expected);
}

// A full disk, made with a file-size limit so it works for any user.
TEST_F(FilesTest, FailedCloseOnAFullDiskLeavesTheOldFile) {
  put("BACKUP.BK", "OLD\r\n");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error instead.
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered; with the hard one untouched, any user may raise it again
  // afterwards.
  small.rlim_cur = 1000;

  TextWriter w;
  ASSERT_EQ(files->openWrite("BACKUP.BK", w), 0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 200 lines of 40 characters and CR LF make 8400 bytes, far over the 1000 allowed.
  for (int i = 0; i < 200; ++i) w.print("0123456789012345678901234567890123456789");
  // The result is kept and checked only after the limit and the signal are back, since the limit
  // holds for every file this process writes, the test's own output included.
  const int result = w.close();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);

  EXPECT_EQ(result, errDiskFull);
  EXPECT_EQ(get("BACKUP.BK"), "OLD\r\n");
  EXPECT_EQ(onDisk(), std::vector<std::string>{"BACKUP.BK"});
}

// An append that does not fit is taken off again: the log keeps exactly
// what it held, and an abandoned append leaves nothing behind either.
TEST_F(FilesTest, FailedOrAbandonedAppendLeavesTheOldLines) {
  put("LOG.LOG", "OLD\r\n");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  TextWriter w;
  ASSERT_EQ(files->openWrite("LOG.LOG", w, true), 0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int i = 0; i < 200; ++i) w.print("0123456789012345678901234567890123456789");
  const int result = w.close();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(result, errDiskFull);
  EXPECT_EQ(get("LOG.LOG"), "OLD\r\n");

  // Uses the same writer again, which also shows that a failed close leaves it fit for a new open.
  ASSERT_EQ(files->openWrite("LOG.LOG", w, true), 0);
  w.print("dropped");
  w.abandon();
  EXPECT_EQ(get("LOG.LOG"), "OLD\r\n");
  EXPECT_EQ(onDisk(), std::vector<std::string>{"LOG.LOG"});
}

// The file's place taken by a folder between open and close: the rename
// fails, which close must report.
TEST_F(FilesTest, FailedRenameIsReported) {
  TextWriter w;
  ASSERT_EQ(files->openWrite("TAKEN.TXT", w), 0);
  w.print("data");
  // Makes TAKEN.TXT a folder with a file in it, which a rename of a plain file cannot replace.
  put("TAKEN.TXT/inside", "x");
  EXPECT_NE(w.close(), 0);
  EXPECT_TRUE(fs::is_directory(root / "TAKEN.TXT"));
  // The temporary file must be gone too, though it never reached its place.
  EXPECT_EQ(onDisk(), std::vector<std::string>{"TAKEN.TXT"});
}

TEST_F(FilesTest, FailedCloseInAnUnwritableFolderLeavesTheOldFile) {
  if (geteuid() == 0)
    GTEST_SKIP() << "running as root: folder permissions do not stop root, so this "
                    "failure cannot be made here (the full-disk test covers close errors)";
  put("SUB/F.TXT", "OLD\r\n");
  TextWriter w;
  ASSERT_EQ(files->openWrite("SUB\\F.TXT", w), 0);
  w.print("NEW");
  // The temporary file was made at opening, so what now fails is the rename, which needs write
  // permission on the folder.
  fs::permissions(root / "SUB", fs::perms(0555));
  const int result = w.close();
  // Unlocked before the checks, as TearDown restores only the root and could not empty a locked
  // SUB.
  fs::permissions(root / "SUB", fs::perms(0755));
  EXPECT_EQ(result, errPermission);
  EXPECT_EQ(get("SUB/F.TXT"), "OLD\r\n");
  // Asks list, which passes over temporary files: one could not be deleted while the folder was
  // locked.
  EXPECT_EQ(files->list("SUB\\*"), std::vector<std::string>{"F.TXT"});
}

TEST_F(FilesTest, RemoveAndRename) {
  put("BAKS/backup.bk", "B");
  put("BAKS/OTHER.BK", "O");
  fs::create_directories(root / "BAKS/SUB");

  EXPECT_EQ(files->rename("baks\\BACKUP.BK", "BAKS\\BK211200.BK"), 0);
  EXPECT_EQ(get("BAKS/BK211200.BK"), "B");
  EXPECT_FALSE(fs::exists(root / "BAKS/backup.bk"));
  // The target is matched without regard to case, so the existing OTHER.BK is replaced and no
  // second spelling appears.
  EXPECT_EQ(files->rename("BAKS\\BK211200.BK", "baks\\other.bk"), 0);  // target replaced
  EXPECT_EQ(get("BAKS/OTHER.BK"), "B");
  // Renaming a file to itself succeeds and must not delete it as the target to be replaced.
  EXPECT_EQ(files->rename("BAKS\\OTHER.BK", "BAKS\\OTHER.BK"), 0);
  EXPECT_EQ(get("BAKS/OTHER.BK"), "B");
  EXPECT_EQ(files->rename("BAKS\\NONE.BK", "BAKS\\X.BK"), errFileNotFound);
  EXPECT_EQ(files->rename("BAKS\\OTHER.BK", "NOPE\\X.BK"), errPathNotFound);
  EXPECT_EQ(files->rename("BAKS\\OTHER.BK", "..\\X.BK"), errBadName);
  EXPECT_EQ(files->rename("BAKS\\OTHER.BK", "BAKS\\SUB"), errPathFileAccess);
  // After the four refused renames the source is still in place with its content.
  EXPECT_EQ(get("BAKS/OTHER.BK"), "B");

  EXPECT_EQ(files->remove("baks\\other.bk"), 0);
  EXPECT_FALSE(fs::exists(root / "BAKS/OTHER.BK"));
  EXPECT_EQ(files->remove("baks\\other.bk"), errFileNotFound);
  EXPECT_EQ(files->remove("BAKS\\SUB"), errPathFileAccess);
  EXPECT_EQ(files->remove("NOPE\\X"), errPathNotFound);
  EXPECT_EQ(files->remove(""), errBadName);
}

// Names come back sorted without regard to case: bk211200.bk stands before BK211300.BK, which byte
// order would reverse. Folders such as OLD.BK and temporary files are left out. A missing folder
// or a bad name gives an empty list, not an error.
TEST_F(FilesTest, ListMatchesDosPatterns) {
  put("BAKS/BACKUP.BK", "");
  put("BAKS/bk211200.bk", "");
  put("BAKS/BK211300.BK", "");
  put("BAKS/notes.txt", "");
  put("BAKS/README", "");
  put("BAKS/.BACKUP.BK.tmpABC123", "");
  fs::create_directories(root / "BAKS/OLD.BK");
  put("CFIG506.KVO", "");
  put("HSTS/TK1234.HST", "");
  put("HSTS/TK211200.HST", "");
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    V names;
  } cases[] = {
      {"BAKS\\*.BK", {"BACKUP.BK", "bk211200.bk", "BK211300.BK"}},
      {"baks/bk??????.BK", {"bk211200.bk", "BK211300.BK"}},
      {"C:\\BAKS\\*", {"BACKUP.BK", "bk211200.bk", "BK211300.BK", "notes.txt", "README"}},
      {"BAKS\\*.*", {"BACKUP.BK", "bk211200.bk", "BK211300.BK", "notes.txt", "README"}},
      {"BAKS\\*.TXT", {"notes.txt"}},
      {"BAKS\\README.*", {"README"}},
      {"\\*.KVO", {"CFIG506.KVO"}},
      {"*.kvo", {"CFIG506.KVO"}},
      {"HSTS\\TK??????.HST", {"TK211200.HST"}},
      {"HSTS\\TK*.HST", {"TK1234.HST", "TK211200.HST"}},
      {"NOPE\\*.BK", {}},
      {"..\\*", {}},
      {"BAKS\\", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(files->list(c.pattern), c.names) << c.pattern;
}

// A question mark stands for exactly one character and a star for any number, none included. The
// pattern must cover the whole name: *A*B refuses xxAyyBz because of the z. A closing .* also
// accepts a name without an extension, so FOO.* takes FOO but not FOOX.
TEST(DosMatch, Wildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.BK", "a.bk", true},        {"*.BK", "a.bkx", false},   {"A?C", "abc", true},
      {"A?C", "ac", false},          {"?", "", false},           {"*", "", true},
      {"*A*B", "xxAyyB", true},      {"*A*B", "xxAyyBz", false}, {"*A*B", "AB", true},
      {"FOO.*", "FOO", true},        {"FOO.*", "FOO.X", true},   {"FOO.*", "FOOX", false},
      {"tk??.h*", "TK12.HST", true},
  };
  for (const Case& c : cases) EXPECT_EQ(dosMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, EnsureLayoutMakesTheFoldersOnce) {
  // A lower-case maps already serves as MAPS, so no second folder may appear beside it, and the
  // second call must change nothing.
  fs::create_directories(root / "maps");
  files->ensureLayout();
  files->ensureLayout();
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"BAKS", "HSTS", "LOGS", "maps"}));

  // Neither this root nor its parent exists yet, so ensureLayout must make the whole path.
  Files fresh(root / "new" / "station");
  fresh.ensureLayout();
  EXPECT_TRUE(fs::is_directory(root / "new/station/MAPS"));
}

}  // namespace
}  // namespace kivo
