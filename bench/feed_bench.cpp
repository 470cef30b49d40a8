// The real program on a full APRS-IS feed, window and sound on: a loopback
// APRS-IS server offers a realistic mix at a steady rate for 20 s; the row
// gives the lines offered, the lines the station classified, those the
// server still held back (TCP slowed it) at the end, those lost, the
// station's CPU over the 20 s and its memory. Rate 0 is the idle station
// over 60 s.
//   kivo_bench --benchmark_filter=Feed
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aprsis_mix.h"
#include "real_devices.h"
#include "scratch_dir.h"
#include "station_process.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

using kivo::bench::listenLoopback;
using kivo::bench::processCpu;
using kivo::bench::processKb;

struct Row {
  long offered = 0, classified = 0, heldBack = 0, lost = 0;
  double cpuPercent = 0;
  long rssKb = 0, peakKb = 0;
  long latestHeld = 0, positionsHeld = 0, plotted = 0;
  double redrawMs = 0;
};

// The server's side of the link: what waits for TCP.
struct Feed {
  int client = -1;
  std::string out;      // offered but not yet taken by TCP
  size_t outLines = 0;  // line ends in `out`
  size_t next = 0;

  // Hands TCP what it takes now and throws away what the station sent.
  void pump() {
    kivo::bench::sendWhatFits(client, out, outLines);
    char sink[4096];
    while (::recv(client, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
  }
};

// `mix` at `rate` lines/s for `seconds`, with the station's CPU and memory
// over that time.
void offerFeed(Feed& feed, const std::vector<std::string>& mix, pid_t pid, int rate, double seconds, Row& row) {
  const double cpu0 = processCpu(pid);
  const auto t0 = Steady::now();
  while (since(t0) < seconds) {
    const long due = static_cast<long>(rate * since(t0));
    for (; row.offered < due; ++row.offered) {
      feed.out += mix[feed.next++ % mix.size()];
      feed.out += "\r\n";
      ++feed.outLines;
    }
    feed.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double window = since(t0);
  row.cpuPercent = 100.0 * (processCpu(pid) - cpu0) / window;
  row.rssKb = processKb(pid, "VmRSS:");
}

// What waits is sent as the station takes it; then it has a moment to
// finish what it holds.
void drainFeed(Feed& feed, pid_t pid, Row& row) {
  const auto t1 = Steady::now();
  while (!feed.out.empty() && since(t1) < 20) {
    feed.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  row.heldBack = static_cast<long>(feed.outLines);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  row.peakKb = processKb(pid, "VmHWM:");
}

// The counts the station printed at exit.
void readTotals(const std::string& errFile, Row& row) {
  std::ifstream err(errFile);
  for (std::string line; std::getline(err, line);) {
    // (sscanf fills what matched before a line turns out to be another one)
    long a = 0, b = 0;
    double ms = 0;
    char word[16] = "";
    if (std::sscanf(line.c_str(), "kivo: %ld lines %15s", &a, word) == 2 && std::string(word) == "classified")
      row.classified = a;
    if (std::sscanf(line.c_str(), "kivo: %ld LATEST and %ld P-list", &a, &b) == 2)
      row.latestHeld = a, row.positionsHeld = b;
    if (std::sscanf(line.c_str(), "kivo: full map redraw %lf ms, %ld", &ms, &a) == 2)
      row.redrawMs = ms, row.plotted = a;
  }
}

// `stations` distinct senders in the mix; `modern` runs with today's formats
// and list sizes.
bool runFeed(int rate, double seconds, Row& row, std::string& why, uint32_t stations = 5000, bool modern = false) {
  const fs::path dir = kivo::bench::scratchDir("feed-" + std::to_string(rate));
  int port = 0;
  const int listener = listenLoopback(port);
  if (listener < 0) {
    why = "no loopback listener";
    return false;
  }
  const std::string com1 = "aprsis:127.0.0.1:" + std::to_string(port);
  const std::string errFile = (dir / "stderr.txt").string();
  std::vector<std::string> args{"--demo", "--dir", dir.string(), "--com1", com1};
  if (modern) args.push_back("--modern-formats");
  const pid_t pid = kivo::bench::startStation(args, errFile);
  Feed feed;
  if (!kivo::bench::logInStation(pid, listener, feed.client, why)) return false;
  std::this_thread::sleep_for(std::chrono::seconds(4));  // start-up and TNC set-up

  const std::vector<std::string> mix = kivo::bench::aprsIsMix(200000, stations);
  offerFeed(feed, mix, pid, rate, seconds, row);
  drainFeed(feed, pid, row);
  kivo::bench::stopStation(pid);
  ::close(feed.client);
  readTotals(errFile, row);
  row.lost = std::max(0L, row.offered - row.heldBack - row.classified);
  fs::remove_all(dir);
  return true;
}

void BM_Feed(benchmark::State& state) {
  kivo::bench::XDisplay& x = kivo::bench::XDisplay::get();
  if (!x.ok()) {
    state.SkipWithError(x.why().c_str());
    return;
  }
  kivo::bench::useDiskAudio();
  const int rate = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Row row;
    std::string why;
    if (!runFeed(rate, rate == 0 ? 60 : 20, row, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.counters["offered"] = double(row.offered);
    state.counters["classified"] = double(row.classified);
    state.counters["held_back"] = double(row.heldBack);
    state.counters["lost"] = double(row.lost);
    state.counters["cpu_%"] = row.cpuPercent;
    state.counters["rss_MB"] = row.rssKb / 1024.0;
    state.counters["peak_rss_MB"] = row.peakKb / 1024.0;
    std::printf("\n%-10s %-9s %-11s %-10s %-6s %-8s %-9s %-9s\n", "lines/s", "offered", "classified", "held back",
                "lost", "CPU", "RSS", "peak RSS");
    std::printf("%-10d %-9ld %-11ld %-10ld %-6ld %-8s %-9s %-9s\n\n", rate, row.offered, row.classified, row.heldBack,
                row.lost, (std::to_string(row.cpuPercent).substr(0, 5) + "%").c_str(),
                (std::to_string(row.rssKb / 1024.0).substr(0, 5) + "M").c_str(),
                (std::to_string(row.peakKb / 1024.0).substr(0, 5) + "M").c_str());
  }
}
BENCHMARK(BM_Feed)
    ->Arg(0)
    ->Arg(30)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Today's list sizes on a feed like a full APRS-IS stream: 300 lines/s
// from 30 000 distinct base calls (many more with SSIDs) for 10 minutes
// (KIVO_FEED_SECONDS for a shorter run). The row adds the stations the
// lists held at the end and one full map redraw with them.
void BM_FeedTenMinutes(benchmark::State& state) {
  kivo::bench::XDisplay& x = kivo::bench::XDisplay::get();
  if (!x.ok()) {
    state.SkipWithError(x.why().c_str());
    return;
  }
  kivo::bench::useDiskAudio();
  const int rate = static_cast<int>(state.range(0));
  const char* env = std::getenv("KIVO_FEED_SECONDS");
  const double seconds = env ? std::atof(env) : 600;
  for (auto _ : state) {
    Row row;
    std::string why;
    if (!runFeed(rate, seconds, row, why, 30000, true)) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.counters["offered"] = double(row.offered);
    state.counters["classified"] = double(row.classified);
    state.counters["lost"] = double(row.lost);
    state.counters["cpu_%"] = row.cpuPercent;
    state.counters["rss_MB"] = row.rssKb / 1024.0;
    state.counters["peak_rss_MB"] = row.peakKb / 1024.0;
    state.counters["LATEST"] = double(row.latestHeld);
    state.counters["P-list"] = double(row.positionsHeld);
    state.counters["redraw_ms"] = row.redrawMs;
    state.counters["plotted"] = double(row.plotted);
    std::printf(
        "\n%.0f s at %d lines/s: %ld offered, %ld classified, %ld lost, CPU %.1f%%, RSS %.1f MB (peak %.1f),"
        " held %ld LATEST / %ld P-list, full redraw %.2f ms with %ld plotted\n\n",
        seconds, rate, row.offered, row.classified, row.lost, row.cpuPercent, row.rssKb / 1024.0, row.peakKb / 1024.0,
        row.latestHeld, row.positionsHeld, row.redrawMs, row.plotted);
  }
}
BENCHMARK(BM_FeedTenMinutes)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
