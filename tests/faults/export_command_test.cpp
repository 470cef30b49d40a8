// kivo --export-tracks: the program writes the tracks and ends, with a
// status a script can trust and the reason on stderr when it wrote nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/station.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// search in the checks below.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ExportCommand, WritesTheFileOrSaysWhyNot) {
  TempDir work;
  const fs::path station = work.path() / "station";
  fs::create_directories(station / "HSTS" / "2026-12");
  // The unnamed stream closes at the end of this statement, so the history is on disk before the
  // program runs.
  std::ofstream(station / "HSTS" / "2026-12" / "TK211000.HST")
      << "N3MOB     210930 /210930/3911.00N/07649.00W>\r\nN3MOB     211000 /211000/3912.00N/07648.00W>\r\n";
  struct Case {
    std::string dir, file;
    int status;
    std::string says;  // on stderr
  };
  // Status 2 goes with an unusable file name, 1 with a folder or station that is not there. The
  // upper-case KML ending has to be accepted too.
  const std::vector<Case> cases = {
      {station.string(), (work.path() / "out.gpx").string(), 0, "wrote 1 tracks (2 points)"},
      {station.string(), (work.path() / "out.KML").string(), 0, "wrote 1 tracks (2 points)"},
      {station.string(), (work.path() / "out.txt").string(), 2, "wants a file name ending .gpx or .kml"},
      {station.string(), (work.path() / "no" / "such" / "out.gpx").string(), 1, "cannot write"},
      {(work.path() / "nostation").string(), (work.path() / "x.gpx").string(), 1, "no station directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path err = work.path() / "stderr.txt";
    // The quotes keep each path one shell word, and the empty stdin leaves no keyboard to wait on.
    const std::string cmd = std::string("'") + KIVO_BINARY + "' --dir '" + c.dir +
                            "' --virtual-clock '2026-12-21 12:00:00' --export-tracks '" + c.file + "' 2>'" +
                            err.string() + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    // The exit status means something only after a normal exit, so this comes first.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
    EXPECT_NE(slurp(err).find(c.says), std::string::npos) << slurp(err);
    // Each case has its own output name, so no earlier case can have left the file.
    EXPECT_EQ(fs::exists(c.file), c.status == 0);
  }
  // 3912.00N is 39 + 12/60 = 39.2 and 07648.00W is -(76 + 48/60) = -76.8; KML puts longitude
  // first.
  EXPECT_NE(slurp(work.path() / "out.gpx").find("<trkpt lat=\"39.200000\" lon=\"-76.800000\">"), std::string::npos);
  EXPECT_NE(slurp(work.path() / "out.KML").find("<gx:coord>-76.800000 39.200000 0</gx:coord>"), std::string::npos);
  // Nothing was laid out in a folder that was not a station.
  EXPECT_FALSE(fs::exists(work.path() / "nostation"));
}

}  // namespace
}  // namespace kivo::test
