// Stopping the station in the middle of traffic: SIGTERM, SIGINT and SIGHUP to the
// real program (headless, on the TNC simulator playing the demo capture
// fast), and the window closed under a running station. Each time the
// backup on disk afterwards is whole: its sections add up to its counts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/keys.h"
#include "faults_fixture.h"
#include "tncsim/tncsim.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// Checks that a backup file is complete; "" when it is, else what is wrong.
std::string backupFault(const fs::path& p, int* stations = nullptr) {
  if (!fs::exists(p)) return "no " + p.string();
  std::string text = fileText(p);
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return "the file does not end with CR LF";
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::istringstream first(lines[0]);
  int nL = -1, nP = -1, nA = -1, nH = -1;
  if (!(first >> nL >> nP >> nA >> nH)) return "first line \"" + lines[0] + "\"";
  size_t counts = 2 + static_cast<size_t>(nL + nP + nA);
  if (lines.size() <= counts) return "ends inside the lists";
  // The heard counts end with "outgoing,received,cursor".
  const std::string& tail = lines[counts];
  size_t lastBlank = tail.find_last_of(' ');
  std::string numbers = lastBlank == std::string::npos ? tail : tail.substr(lastBlank + 1);
  int out = -1, rec = -1, cursor = -1;
  if (std::sscanf(numbers.c_str(), "%d,%d,%d", &out, &rec, &cursor) != 3) return "message counts \"" + numbers + "\"";
  size_t expected = counts + 1 + 23 + static_cast<size_t>(out + rec);
  if (lines.size() != expected)
    return std::to_string(lines.size()) + " lines where the counts make " + std::to_string(expected);
  if (stations) *stations = nL;
  return "";
}

struct KivoRun {
  pid_t pid = -1;
  int output = -1;  // the program's stderr and stdout
  std::string seen;
};

KivoRun startKivo(const fs::path& dir) {
  int pipeFd[2];
  KivoRun r;
  if (::pipe(pipeFd) != 0) return r;
  const std::string capture = sourceDir() + "/data/demo.txt";
  r.pid = ::fork();
  if (r.pid == 0) {
    ::dup2(pipeFd[1], 1);
    ::dup2(pipeFd[1], 2);
    ::close(pipeFd[0]);
    ::execl(KIVO_BINARY, KIVO_BINARY, "--headless", "--dir", dir.c_str(), "--com1",
            ("sim:" + capture + ",pace=0.05,loop").c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipeFd[1]);
  r.output = pipeFd[0];
  return r;
}

// Waits up to `millis` for the process to end; its exit status, or -1.
int waitExit(KivoRun& r, int millis) {
  for (int waited = 0; waited < millis; waited += 50) {
    int status = 0;
    pid_t done = ::waitpid(r.pid, &status, WNOHANG);
    if (done == r.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pollfd pf{r.output, POLLIN, 0};
    if (::poll(&pf, 1, 50) > 0) {
      char buf[512];
      ssize_t n = ::read(r.output, buf, sizeof buf);
      if (n > 0) r.seen.append(buf, static_cast<size_t>(n));
      // At the end of its output the process may still be finishing (a
      // sanitizer build checks for leaks then): keep waiting in real time.
      else ::poll(nullptr, 0, 50);
    }
  }
  return -1;
}

class StopSignals : public ::testing::TestWithParam<int> {};

TEST_P(StopSignals, BackupIsWholeAfterTheSignal) {
  TempDir dir;
  layOutDemoStation(dir.path());
  // A backup from an earlier run, which the stop must replace whole.
  dir.write("BAKS/BACKUP.BK", "garbage from before\r\n");
  KivoRun run = startKivo(dir.path());
  ASSERT_GT(run.pid, 0);
  // Traffic flows for a while (the demo plays 20 lines a second); the
  // station is killed mid-stream.
  EXPECT_EQ(waitExit(run, 3000), -1) << "kivo ended by itself: " << run.seen;
  ASSERT_EQ(::kill(run.pid, GetParam()), 0);
  int status = waitExit(run, 20000);
  if (status == -1) {
    ::kill(run.pid, SIGKILL);
    waitExit(run, 2000);
    FAIL() << "kivo did not stop within 20 s of the signal";
  }
  EXPECT_EQ(status, 0) << run.seen;
  ::close(run.output);
  int stations = 0;
  EXPECT_EQ(backupFault(dir.path() / "BAKS" / "BACKUP.BK", &stations), "");
  EXPECT_GT(stations, 5) << "the backup holds too little of the traffic";
  for (auto& e : fs::directory_iterator(dir.path() / "BAKS"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(TermIntAndHup, StopSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& info) {
  return info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP";
});

// A window that the operator closes after a number of frames.
class ClosingWindow final : public Display {
public:
  void pump(const Screen&) override { ++frames; }
  void waitEvent(double) override {}
  bool closeRequested() const override { return frames > closeAfter; }
  long frames = 0;
  long closeAfter = 0;
};

TEST(WindowClosed, DuringTrafficTheStationSavesAWholeBackup) {
  FaultStation st;
  auto window = std::make_unique<ClosingWindow>();
  ClosingWindow* w = window.get();
  st.dev.display = std::move(window);
  std::string error;
  auto sim =
      makeSerialPort("sim:" + sourceDir() + "/data/demo.txt,pace=0.05,loop", *st.clock, error, makeSimulatorPort);
  ASSERT_TRUE(sim) << error;
  st.dev.ports["COM1"] = std::move(sim);
  ASSERT_TRUE(startUp(*st.kivo));
  w->closeAfter = w->frames + 20000;
  // What the program does: run until the window closes, then stop.
  mainLoop(*st.kivo);
  ASSERT_TRUE(w->closeRequested());
  ASSERT_FALSE(st.kivo->core.quitRequested);
  stopStation(*st.kivo);
  int stations = 0;
  EXPECT_EQ(backupFault(st.dir.path() / "BAKS" / "BACKUP.BK", &stations), "");
  EXPECT_EQ(stations, st.kivo->lists.latestCount);
  EXPECT_GT(stations, 5);
}

}  // namespace
}  // namespace kivo::test
