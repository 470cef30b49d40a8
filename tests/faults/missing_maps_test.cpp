// Without its map list the station cannot run: it says why on stderr and
// ends with a failure status, for a shell or a service manager. A missing
// map is named and the station goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "faults_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

struct Ended {
  int status = -1;  // exit status, 128 + signal, or -1 when it did not end
  std::string errors;
};

Ended runHeadless(const fs::path& dir, const char* keys = "") {
  const fs::path errFile = dir / "stderr.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::execl(KIVO_BINARY, KIVO_BINARY, "--headless", "--dir", dir.c_str(), "--virtual-clock", "2026-12-21 12:00:00",
            "--com1", "sim:", "--keys", keys, nullptr);
    ::_exit(127);
  }
  Ended e;
  for (int waited = 0; waited < 20000; waited += 20) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    ::poll(nullptr, 0, 20);
  }
  if (e.status < 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  e.errors = fileText(errFile);
  return e;
}

TEST(MissingMaps, AMissingMapIsNamedAndTheStationGoesOnWithoutTheMapListItFails) {
  {
    // Maps that are nowhere, not even among the shipped ones.
    TempDir dir;
    layOutDemoStation(dir.path());
    for (auto& e : fs::directory_iterator(dir.path() / "MAPS")) fs::remove(e.path());
    std::ofstream(dir.path() / "MAPLIST.kvo") << "39\r\n76\r\n32\r\n0\r\n* BEGIN *\r\nNOWHERE.MAP,39,76,400\r\n";
    Ended e = runHeadless(dir.path(), "{wait 3}qq");
    EXPECT_EQ(e.status, 0) << e.errors;
    EXPECT_NE(e.errors.find("the map file MAPS\\NOWHERE.MAP named in MAPLIST.kvo is missing"), std::string::npos)
        << e.errors;
    EXPECT_NE(e.errors.find("blank map"), std::string::npos) << e.errors;
  }
  {
    TempDir dir;
    layOutDemoStation(dir.path());
    // A map list that is there but cannot be read.
    fs::remove(dir.path() / "MAPLIST.kvo");
    fs::create_directory(dir.path() / "MAPLIST.kvo");
    Ended e = runHeadless(dir.path());
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.errors.find("cannot run without the map list MAPLIST.kvo"), std::string::npos) << e.errors;
  }
}

}  // namespace
}  // namespace kivo::test
