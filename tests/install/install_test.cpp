// The program as a user gets it: installed into a prefix, moved elsewhere,
// started without the source tree in reach; its station directory, its
// messages on standard error, its desktop entry, and --help against the
// man page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/sdl_window.h"
#include "platform/station_lock.h"

#include <unistd.h>

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, as the test runner may run them
// side by side.
fs::path work, moved;  // moved: the installed prefix after the move

// Points work and moved at a folder named after the running test and empties it. It has to come
// first in a test: both paths are empty until then, and current_test_info() is null outside a
// test. Only the test's name goes into the path, not its suite, so two suites must not share a
// test name. What a run leaves behind stays for inspection until the same test runs again.
void useFolder() {
  work = fs::path(KIVO_BUILD_DIR) / "install-test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  moved = work / "moved";
  fs::remove_all(work);
  fs::create_directories(work);
}
// Joined as it stands to a command line, hence the leading blank and the shell quotes around a
// value that has a space in it.
const std::string clock = " --virtual-clock '2026-12-22 12:00:00'";

// KIVO_SOURCE_DIR, when set, wins over the path compiled in.
std::string sourceDir() {
  const char* env = std::getenv("KIVO_SOURCE_DIR");
  return env ? env : KIVO_TEST_SOURCE_DIR;
}

// Returns the bytes unchanged, CR LF included. A file that cannot be opened gives "", so it shows
// up as a failed comparison in the caller and not as an exception.
std::string text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Ran {
  // Stays -1 when the shell did not exit normally. A command that overran its limit gives 124, the
  // status timeout itself ends with.
  int status = -1;
  std::string output;  // standard output and error
};

// Runs a shell command line in `dir` (bounded by `timeout`); what it printed
// and its exit status.
Ran run(const fs::path& dir, const std::string& command) {
  // Numbers the output files run1.txt, run2.txt and so on, so a second command in the same test
  // does not overwrite what the first one printed.
  static int count = 0;
  fs::path out = work / ("run" + std::to_string(++count) + ".txt");
  // timeout starts a program and does not understand a leading NAME=value, so callers that set
  // variables put env in front. The output goes to a file in work, which leaves dir untouched
  // unless the two are the same folder.
  std::string line = "cd '" + dir.string() + "' && timeout 120 " + command + " > '" + out.string() + "' 2>&1";
  int rc = std::system(line.c_str());
  Ran r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.output = text(out);
  return r;
}

// Whether this machine lets a test hide a folder in a private mount
// namespace (unprivileged user namespaces).
bool canHideFolders() { return std::system("unshare -rm true > /dev/null 2>&1") == 0; }

// The program in the moved prefix, with the source tree's data folder out
// of reach when the machine allows it.
std::string installedKivo(bool& sourceHidden) {
  // The caller appends options to the returned text, so the program has to remain its last word.
  std::string kivo = "'" + (moved / "bin" / "kivo").string() + "'";
  sourceHidden = canHideFolders();
  if (!sourceHidden) return kivo;
  // sh takes the first word after its script as $0, here the source data folder, and the rest as
  // "$@", which is the program plus the options the caller adds. The empty tmpfs covers the folder
  // only inside this mount namespace and vanishes with it. Through exec the program's own exit
  // status comes back to run().
  return "unshare -rm sh -c 'mount -t tmpfs none \"$0\" && exec \"$@\"' '" + sourceDir() + "/data' " + kivo;
}

// Installs the build into work/usr before each test and then renames that to moved, so a path
// fixed at install time leads nowhere and the program has to find its files from where it now is.
// A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on half an
// installation.
class InstalledProgram : public ::testing::Test {
protected:
  void SetUp() override {
    useFolder();
    Ran r = run(work, "'" + std::string(KIVO_CMAKE) + "' --install '" + KIVO_BUILD_DIR + "' --prefix '" +
                          (work / "usr").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    fs::rename(work / "usr", moved);
  }
};

TEST_F(InstalledProgram, MovedAndWithoutTheSourceTreeItStartsANewStationInTheUsersDataFolder) {
  // Only home is created. The folder XDG_DATA_HOME names does not exist yet, so the program has to
  // make it.
  fs::path home = work / "home", xdg = work / "xdg";
  fs::create_directories(home);
  bool hidden = false;
  std::string kivo = installedKivo(hidden);
  if (!hidden) std::cout << "(no private mounts here: the source tree stays visible, the move alone is tested)\n";
  Ran r = run(home, "env XDG_DATA_HOME='" + xdg.string() + "' " + kivo + " --headless" + clock +
                        " --keys 'w1aw{Enter}n{Enter}0{Enter}n{Enter}{wait 5}qq' --snapshot '" +
                        (work / "new-station.png").string() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("kivo: station directory " + (xdg / "kivo").string() + "\n"), std::string::npos) << r.output;
  // These are the files and folders a station writes for itself, as opposed to the shipped ones
  // checked next.
  for (const char* part : {"BAKS/BACKUP.BK", "LOGS", "HSTS", "CFIG506.KVO", "KIVO-KVO.CONF"})
    EXPECT_TRUE(fs::exists(xdg / "kivo" / part)) << part;
  // The shipped files are read where they are installed, not copied.
  for (const char* part : {"MAPLIST.kvo", "MAPS/USA.MAP", "dxcalls.dat", "RESTORE.TNC", "CAPGRID.dat", "NWSposns.dat"})
    EXPECT_FALSE(fs::exists(xdg / "kivo" / part)) << part;
  EXPECT_EQ(r.output.find("missing"), std::string::npos) << r.output;
  // This can be checked because run() and the snapshot both write to work, outside home.
  EXPECT_TRUE(fs::is_empty(home)) << "the current directory was filled";
  EXPECT_TRUE(fs::exists(work / "new-station.png"));
}

TEST_F(InstalledProgram, ACurrentDirectoryThatHoldsAStationIsUsedAsItIs) {
  fs::path here = work / "here", xdg = work / "xdg-unused";
  fs::create_directories(here);
  // This one file is enough to make the folder count as a station; the empty home of the test
  // above was passed over for the user's data folder.
  fs::copy_file(moved / "share/kivo/station/demo/CFIG506.KVO", here / "CFIG506.KVO");
  bool hidden = false;
  Ran r = run(here, "env XDG_DATA_HOME='" + xdg.string() + "' " + installedKivo(hidden) +
                        " --headless --com1 sim:" + clock + " --keys '{wait 3}qq'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("kivo: station directory " + here.string() + "\n"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(here / "MAPLIST.kvo"));  // read from the share folder
  EXPECT_EQ(r.output.find("missing"), std::string::npos) << r.output;
  // XDG_DATA_HOME was set, so its absence shows that the user's data folder was not even created.
  EXPECT_FALSE(fs::exists(xdg));

  // A station laid out before the grid and weather-site files were shipped
  // reads the shipped ones (nothing is copied); the operator's own copy stays.
  fs::remove(here / "CAPGRID.dat");
  {
    // The block closes the stream, so the text is on disk before the station starts.
    std::ofstream own(here / "NWSposns.dat", std::ios::trunc);
    own << "OWN    3900  7600  my own list\n";
  }
  // The same folder is started a second time, now with the operator's own file in it.
  r = run(here, "env XDG_DATA_HOME='" + xdg.string() + "' " + installedKivo(hidden) +
                    " --headless --com1 sim:" + clock + " --keys '{wait 3}qq'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(here / "CAPGRID.dat"));
  EXPECT_EQ(text(here / "NWSposns.dat"), "OWN    3900  7600  my own list\n");
}

TEST_F(InstalledProgram, AStationsOwnCopiesWinAndACopyCutShortIsReplacedByTheShippedFile) {
  fs::path here = work / "old-station";
  const fs::path shipped = moved / "share/kivo/station";
  fs::create_directories(here / "MAPS");
  fs::copy_file(shipped / "demo/CFIG506.KVO", here / "CFIG506.KVO");
  fs::copy_file(shipped / "MAPLIST.kvo", here / "MAPLIST.kvo");
  // A first start that ran out of disk: the last map copied is cut off.
  const std::string usa = text(shipped / "MAPS/USA.MAP");
  // Half the text, without the rest of the map. The temporary stream closes at the end of the
  // statement, so the file is complete on disk before the run.
  std::ofstream(here / "MAPS/USA.MAP", std::ios::binary) << usa.substr(0, usa.size() / 2);
  // A map the operator changed stays his.
  const std::string md = text(shipped / "MAPS/MD.MAP");
  // Also only half of the shipped map, but finished with CR LF. That proper line end is what sets
  // an edited map apart from the broken USA.MAP, and the file must survive.
  std::ofstream(here / "MAPS/MD.MAP", std::ios::binary) << md.substr(0, md.size() / 2) << "\r\n";
  bool hidden = false;
  Ran r = run(here, installedKivo(hidden) + " --headless --com1 sim:" + clock + " --keys '{wait 3}qq'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("USA.MAP was cut short"), std::string::npos) << r.output;
  // Replacing means that the broken copy is deleted and the shipped map is read from the share
  // folder; no new copy is made.
  EXPECT_FALSE(fs::exists(here / "MAPS/USA.MAP"));
  EXPECT_TRUE(fs::exists(here / "MAPS/MD.MAP"));
  EXPECT_TRUE(fs::exists(here / "MAPLIST.kvo"));
}

TEST_F(InstalledProgram, DocumentsAndBothManPagesAreInstalled) {
  for (const char* doc : {"copyright", "changelog.Debian.gz", "README.md", "MAPS-SOURCES.md", "DXCALLS-SOURCES.md"})
    EXPECT_TRUE(fs::exists(moved / "share/doc/kivo" / doc)) << doc;
  const std::string copyright = text(moved / "share/doc/kivo/copyright");
  for (const char* licence :
       {"LGPL-3+", "CC-BY-4.0", "Contains data from GeoNames (www.geonames.org)", "public domain"})
    EXPECT_NE(copyright.find(licence), std::string::npos) << licence;
  // The simulator's man page names every option its usage text gives.
  Ran help = run(work, "'" + (moved / "bin/kivo-tncsim").string() + "' --help");
  // Read from the source tree, as the installed page is compressed. Dropping the font changes
  // turns \fBpace=\fR into pace=, which the plain search below can find.
  const std::string man = std::regex_replace(text(sourceDir() + "/doc/kivo-tncsim.1"), std::regex("\\\\f[BIRP]"), "");
  for (const char* option : {"pace=", "log=", "loop", "tnc="}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option << ": " << help.output;
    EXPECT_NE(man.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(fs::exists(moved / "share/man/man1/kivo-tncsim.1.gz"));
}

TEST_F(InstalledProgram, AMissingTemplateIsNamedAndTheStartFails) {
  fs::path station = moved / "share/kivo/station", away = moved / "share/kivo/station.away";
  fs::rename(station, away);
  bool hidden = false;
  // The station folder does not exist either, so this start would have to lay out a new station
  // from the template.
  Ran r = run(work, installedKivo(hidden) + " --headless --dir '" + (work / "no-template").string() + "'" + clock +
                        " --keys qq");
  // Put back before the checks, so the installed tree is whole again whatever they find.
  fs::rename(away, station);
  // Status 1 is a start that failed; a command line that is refused ends with 2.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find((station / "MAPLIST.kvo").string()), std::string::npos) << r.output;
}

// "Key=value" of a desktop entry; "" when missing.
std::string entry(const std::string& desktop, const std::string& key) {
  std::smatch m;
  // The key must follow a line start, or looking for Name would also accept a line such as
  // GenericName=. The key goes into the pattern as it is, so it must not hold regex characters.
  // Group 2 is the value up to the end of the line, and the first matching line wins.
  if (!std::regex_search(desktop, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return "";
  return m[2];
}

TEST_F(InstalledProgram, DesktopEntryIconAndManPageAreInTheirPlacesAndMatchTheWindow) {
  std::string desktop = text(moved / "share/applications/kivo.desktop");
  EXPECT_EQ(entry(desktop, "Type"), "Application");
  EXPECT_EQ(entry(desktop, "Name"), windowTitle);
  // Desktops use this class to tie an open window to its launcher, so the entry and the window
  // have to agree on it.
  EXPECT_EQ(entry(desktop, "StartupWMClass"), windowClass);
  EXPECT_EQ(entry(desktop, "Exec"), "kivo");
  EXPECT_EQ(entry(desktop, "Icon"), "kivo");
  EXPECT_NE(entry(desktop, "Categories").find("HamRadio;"), std::string::npos);
  for (const char* icon : {"scalable/apps/kivo.svg", "48x48/apps/kivo.png", "128x128/apps/kivo.png"})
    EXPECT_TRUE(fs::exists(moved / "share/icons/hicolor" / icon)) << icon;
  // A PNG file has these three letters from its second byte on.
  EXPECT_EQ(text(moved / "share/icons/hicolor/48x48/apps/kivo.png").substr(1, 3), "PNG");
  // The two bytes every gzip file starts with.
  EXPECT_EQ(text(moved / "share/man/man1/kivo.1.gz").substr(0, 2), "\x1f\x8b");
  EXPECT_TRUE(fs::exists(moved / "bin/kivo-tncsim"));
}

// The options a text names: "--word" and "-h" standing alone.
std::set<std::string> optionsIn(const std::string& text) {
  std::set<std::string> found;
  // The closing separator is only looked at, not consumed, so it can also open the next match: in
  // "--dir --demo" the single blank serves both options. An option joined to its value, as in
  // "--dir=X", is not found, since "=" is not among the separators.
  std::regex option("(^|[\\s,(])(--[a-z][a-z0-9-]*|-h)(?=[\\s,.)]|$)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[2]);
  return found;
}

TEST(CommandLine, HelpAndTheManPageListTheSameOptionsDevicesAndVariables) {
  useFolder();
  Ran help = run(work, std::string("'") + KIVO_BINARY + "' --help");
  ASSERT_EQ(help.status, 0);
  std::string man = text(sourceDir() + "/doc/kivo.1");
  // roff's escapes out of the way: "\-" is "-", font changes go.
  man = std::regex_replace(man, std::regex("\\\\-"), "-");
  // Must go before optionsIn() runs: in \fB--dir the letter B would stand right before the
  // hyphens, where optionsIn() wants a blank, a comma, a parenthesis or the start of the text.
  man = std::regex_replace(man, std::regex("\\\\f[BIRP]"), "");
  std::set<std::string> inHelp = optionsIn(help.output), inMan = optionsIn(man);
  EXPECT_EQ(inHelp, inMan);
  // Two empty sets would be equal too, so a few known options prove that the extraction found
  // something.
  EXPECT_TRUE(inHelp.count("--modern-formats") && inHelp.count("--dir") && inHelp.count("--demo"));
  // roff's .BI alternates fonts between words: "aprsis: HOST" reads "aprsis:HOST".
  std::string manWords = std::regex_replace(man, std::regex("(\\S) (?=[A-Z]+\\b)"), "$1");
  // These are not options of the "--word" kind, so the set comparison above does not cover them
  // and each is searched for as plain text.
  for (const char* thing : {"kiss-tcp:", "kiss:", "aprsis:", "gpsd", "tcp:", "pty", "sim:", "KIVO_APRSIS_PASSCODE",
                            "XDG_DATA_HOME", "/XXX", "pass=", "filter=", "pace=", "log=", "loop", "tnc="}) {
    EXPECT_NE(help.output.find(thing), std::string::npos) << "--help lacks " << thing;
    EXPECT_NE(manWords.find(thing), std::string::npos) << "the man page lacks " << thing;
  }
}

TEST(CommandLine, AListCapacityOutOfRangeEndsWithStatusTwo) {
  useFolder();
  // One below and one above the limits, a number with a letter after it, an empty value and a
  // negative one.
  for (const char* bad : {"99", "1000001", "5k", "", "-5"}) {
    Ran r = run(work, std::string("'") + KIVO_BINARY + "' --headless --list-capacity '" + bad + "'");
    EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
    EXPECT_NE(r.output.find("--list-capacity takes a number of stations from 100 to 1000000"), std::string::npos)
        << r.output;
  }
  // Here the option is the last word and has no value at all, which is refused with the same
  // status.
  Ran missing = run(work, std::string("'") + KIVO_BINARY + "' --list-capacity");
  EXPECT_EQ(missing.status, 2) << missing.output;
}

TEST(CommandLine, TheDemoWithoutADisplaySaysHowToSeeIt) {
  useFolder();
  // All three variables are removed, so the result does not depend on whether the tests run inside
  // a desktop session.
  Ran r = run(work, std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '") + KIVO_BINARY +
                        "' --demo --dir '" + (work / "demo").string() + "'" + clock + " --keys '{wait 2}qq'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("the demo runs headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--snapshot FILE.png"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("DISPLAY"), std::string::npos) << r.output;
}

TEST(CommandLine, APortThatIsNotThereIsNamedOnStandardErrorWithWhatToDo) {
  useFolder();
  Ran r = run(work, std::string("'") + KIVO_BINARY + "' --headless --demo --dir '" + (work / "station").string() +
                        "' --com1 /dev/ttyKIVO-none" + clock + " --keys '{wait 2}qq'");
  // An absent port does not stop the station: it reports the port, keeps retrying and still ends
  // normally on the typed keys.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("kivo: COM1: /dev/ttyKIVO-none (/dev/ttyKIVO-none: No such file or directory), retrying\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("kivo: COM1: check the device name"), std::string::npos) << r.output;
}

TEST(CommandLine, AMalformedDeviceOrOptionExitsTwoWithTheReason) {
  useFolder();
  // Each case pairs arguments with a piece of the message they must cause. The pieces are searched
  // for, not compared whole, so the wording around them may change.
  struct Case {
    const char* args;
    const char* why;
  } cases[] = {
      {"--com1 kiss-tcp:localhost", "expected kiss-tcp:HOST:PORT"},
      {"--com1 aprsis:localhost:14580,pass=abc", "pass= must be"},
      {"--com1 aprsis:localhost:14580,colour=red", "unknown option \"colour\""},
      {"--com2 gpsd:localhost", "gpsd:HOST:PORT"},
      {"--com1 ttyUSB0", "unknown serial device \"ttyUSB0\""},
      {"--com1 tcp:host:99999", "expected tcp:HOST:PORT"},
      {"--com1 kiss:/dev/ttyUSB0@fast", "kiss:/dev/DEVICE[@BAUD]"},
      {"--colour red", "unknown option --colour"},
      {"--snapshot", "--snapshot needs a value"},
  };
  for (const Case& c : cases) {
    // The case's arguments are left unquoted, so the shell splits them into option and value. They
    // come last, so that --snapshot really has nothing after it. The keys let a run end by itself
    // should a bad argument be accepted, and the status check then fails.
    Ran r = run(work, std::string("'") + KIVO_BINARY + "' --headless --dir '" + (work / "station").string() + "'" +
                          clock + " --keys qq " + c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.why), std::string::npos) << c.args << ": " << r.output;
  }
  // Checked once after all the cases, as they share one station folder.
  EXPECT_FALSE(fs::exists(work / "station" / "MAPLIST.kvo")) << "a refused start laid out a station";
}

TEST(StationFolder, OneStationPerFolderAndALeftOverLockIsTakenOver) {
  useFolder();
  fs::path station = work / "station";
  fs::create_directories(station);
  {
    // Both locks live only in this block, since the last start below needs the folder free.
    StationLock first;
    std::string error;
    ASSERT_TRUE(first.take(station.string(), error)) << error;
    EXPECT_EQ(text(station / stationLockName), std::to_string(::getpid()) + "\n");
    StationLock second;
    // Tried from the same process, so the refusal must not depend on the holder being another
    // program. The message names the holder's pid, the one written in the lock file.
    EXPECT_FALSE(second.take(station.string(), error));
    EXPECT_NE(error.find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos) << error;

    // The program on a folder in use says so and does not start.
    Ran r = run(work, std::string("'") + KIVO_BINARY + "' --headless --demo --dir '" + station.string() + "'" + clock +
                          " --keys qq");
    // The test process still holds the first lock here, so the program meets a folder that is
    // really in use.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("another KIVO is running on the station folder"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(station / "BAKS")) << "the second start touched the station";
  }
  // A lock file left by a program that died holds no lock: the next start takes it.
  std::ofstream(station / stationLockName) << "999999\n";
  Ran r = run(work, std::string("'") + KIVO_BINARY + "' --headless --demo --dir '" + station.string() + "'" + clock +
                        " --keys '{wait 2}qq'");
  EXPECT_EQ(r.status, 0) << r.output;
  // The old number must be gone: the file's mere presence did not block the start, and its content
  // was not kept.
  EXPECT_NE(text(station / stationLockName), "999999\n");
}

}  // namespace
}  // namespace kivo
