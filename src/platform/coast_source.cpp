/*
 * Runs `gmt coast` as a child process for each layer and turns the text it prints into lines of
 * points. A run goes through three steps in a fixed order: startRun spawns the child, readRuns
 * drains the pipes, finishRun collects the exit status and parses the text. GmtRun carries the
 * state between them; a run that could not start has an error and no pipe, so reading passes it by
 * and finishing reports it.
 */
#include "platform/coast_source.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/shell.h"

extern char** environ;

namespace kivo {

namespace {

// No box the station asks for comes near this; a larger answer is not GMT's.
constexpr size_t maxOutputBytes = 64u << 20;

// Fixed notation with six decimals, never an exponent: 10.5 becomes "10.500000".
std::string degrees(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

bool readNumber(std::string_view& rest, double& out) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == ',')) ++i;
  rest.remove_prefix(i);
  const char* first = rest.data();
  const char* last = rest.data() + rest.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  // from_chars also accepts "inf" and "nan"; the finite test keeps them out of the map.
  if (ec != std::errc() || ptr == first || !std::isfinite(out)) return false;
  rest.remove_prefix(static_cast<size_t>(ptr - first));
  return true;
}

// A private folder for one run, removed with everything GMT left in it.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kivo-gmt-XXXXXX";
    // mkdtemp writes the real name over the X's in place. On failure `path` stays empty, which
    // startRun checks and the destructor respects.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  // A copy would remove the folder twice. This also rules out moving a GmtRun, so vectors of runs
  // are built at full size and never grown.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) break;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line.substr(0, 120);
}

}  // namespace

std::vector<std::string> gmtCoastArguments(CoastLayer layer, const GeoBox& box) {
  std::vector<std::string> args{
      "coast", "-R" + degrees(box.west) + "/" + degrees(box.east) + "/" + degrees(box.south) + "/" + degrees(box.north),
      "-Df", "-M"};
  switch (layer) {
    case CoastLayer::Shores:
      args.insert(args.end(), {"-A0", "-W"});
      break;
    case CoastLayer::CountryBorders:
      args.emplace_back("-N1");
      break;
    case CoastLayer::InnerBorders:
      args.emplace_back("-N2");
      break;
    case CoastLayer::Rivers:
      args.emplace_back("-Ia");
      break;
  }
  args.emplace_back("--GMT_HISTORY=false");
  return args;
}

// Points join the last line until a ">" ends it. "> a", "1 2", "3 4", ">", "5 6" gives two lines,
// of two points and one.
bool parseGmtSegments(std::string_view text, std::vector<GeoLine>& lines) {
  lines.clear();
  bool open = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '>') {
      open = false;
      continue;
    }
    GeoPoint p;
    // Text after the second number on a line is ignored.
    if (!readNumber(line, p.lon) || !readNumber(line, p.lat)) return false;
    // The line is made at its first point, so a ">" with no points under it leaves no empty line
    // behind.
    if (!open) lines.emplace_back();
    open = true;
    lines.back().push_back(p);
  }
  return true;
}

namespace {

// One `gmt coast` run: its scratch folder, its output pipe and what came.
struct GmtRun {
  ScratchFolder scratch;
  pid_t pid = -1;
  int fd = -1;
  std::string text;
  bool tooMuch = false;
  std::string error;  // set when it could not start
};

void startRun(const std::string& program, CoastLayer layer, const GeoBox& box, GmtRun& run) {
  if (run.scratch.path.empty()) {
    run.error = std::string("no scratch folder for GMT: ") + std::strerror(errno);
    return;
  }
  int out[2];
  // Close-on-exec keeps these ends out of children started side by side: a sibling holding the
  // write end would delay the end of this output. The dup2 onto standard output below clears the
  // flag for that copy.
  if (pipe2(out, O_CLOEXEC) != 0) {
    run.error = std::string("no pipe for GMT: ") + std::strerror(errno);
    return;
  }
  const std::string errFile = (run.scratch.path / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, run.scratch.path.c_str());

  std::vector<std::string> args = gmtCoastArguments(layer, box);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // argv points into the strings of `args`, so `args` must not change or go away before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = shellEnvironment(environ);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  const int rc = posix_spawnp(&run.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy. While this one stayed open, reading would never see the end of the
  // output.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    run.pid = -1;
    run.error = rc == ENOENT ? "GMT is not installed (packages gmt and gmt-gshhg-full)"
                             : "cannot run " + program + ": " + std::strerror(rc);
    return;
  }
  run.fd = out[0];
}

// Reads every run's output to its end, side by side.
void readRuns(std::vector<GmtRun>& runs) {
  char buf[65536];
  while (true) {
    // Rebuilt each round from the runs still open; `open[i]` is the run behind `fds[i]`.
    std::vector<pollfd> fds;
    std::vector<GmtRun*> open;
    for (GmtRun& r : runs)
      if (r.fd >= 0) {
        fds.push_back({r.fd, POLLIN, 0});
        open.push_back(&r);
      }
    if (fds.empty()) return;
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      for (GmtRun* r : open) close(r->fd), r->fd = -1;
      return;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, a hang-up included: reading then returns 0, which closes the
      // run below.
      if (fds[i].revents == 0) continue;
      GmtRun& r = *open[i];
      const ssize_t n = read(r.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0 && r.text.size() + static_cast<size_t>(n) <= maxOutputBytes) {
        r.text.append(buf, static_cast<size_t>(n));
        continue;
      }
      // Reached at the end of output, on a read error or past the size limit. Only the last has a
      // child to stop, so that waiting for it in finishRun does not drag on.
      if (n > 0) {
        r.tooMuch = true;
        kill(r.pid, SIGTERM);
      }
      close(r.fd);
      r.fd = -1;
    }
  }
}

bool finishRun(GmtRun& run, std::vector<GeoLine>& lines, std::string& error) {
  lines.clear();
  if (!run.error.empty()) {
    error = run.error;
    return false;
  }
  int status = 0;
  while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the exit status, since a child stopped by our SIGTERM would otherwise be
  // reported as a data fault.
  if (run.tooMuch) {
    error = "GMT sent more than a local map can hold";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string why = firstLine(run.scratch.path / "stderr");
    error = "GMT could not read its shore data" + (why.empty() ? std::string() : ": " + why) +
            " (packages gmt and gmt-gshhg-full)";
    return false;
  }
  if (!parseGmtSegments(run.text, lines)) {
    error = "GMT's answer did not read as lines";
    return false;
  }
  return true;
}

}  // namespace

// Stops at the first failure, leaving later layers untouched. The array index serves as the
// CoastLayer value, so the two orders must match.
bool CoastSource::fetchAll(const GeoBox& box, std::array<std::vector<GeoLine>, coastLayerCount>& layers,
                           std::string& error) {
  for (size_t i = 0; i < layers.size(); ++i)
    if (!fetch(static_cast<CoastLayer>(i), box, layers[i], error)) return false;
  return true;
}

bool GmtCoast::fetch(CoastLayer layer, const GeoBox& box, std::vector<GeoLine>& lines, std::string& error) {
  error.clear();
  std::vector<GmtRun> runs(1);
  startRun(program_, layer, box, runs[0]);
  readRuns(runs);
  return finishRun(runs[0], lines, error);
}

// The layers' runs go side by side: a map costs one run's time, not four.
bool GmtCoast::fetchAll(const GeoBox& box, std::array<std::vector<GeoLine>, coastLayerCount>& layers,
                        std::string& error) {
  error.clear();
  std::vector<GmtRun> runs(layers.size());
  for (size_t i = 0; i < runs.size(); ++i) startRun(program_, static_cast<CoastLayer>(i), box, runs[i]);
  readRuns(runs);
  bool ok = true;
  for (size_t i = 0; i < runs.size(); ++i) {
    std::string why;
    // finishRun comes first in the condition so that every started child is waited for, even after
    // a failure; `ok` then keeps only the first reason.
    if (!finishRun(runs[i], layers[i], why) && ok) {
      ok = false;
      error = why;
    }
  }
  return ok;
}

}  // namespace kivo
