// The real program, window and sound on, on a loopback APRS-IS server that
// offers 300 lines/s of the mixed feed, with the message prompt (S) open
// for 30 s: a standard message to the station goes out every 4 s while the
// prompt is open. The row gives the lines offered while the prompt was
// open, the lines of those the station had classified before it closed
// (every line offered before the last message it acknowledged while open), the lines TCP still
// held back then, the ack latency of the messages (worst and mean), and
// the station's CPU over the 30 s. Arg 0 runs the same without the prompt.
// It also writes snapshots of the screen 22 s into the prompt and 2 s after
// it closed (prompt-feed.png, prompt-feed-closed.png in the current folder).
//   kivo_bench --benchmark_filter=PromptFeed
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Station times (seconds after the program started) of the run.
constexpr double feedFrom = 4, promptFrom = 8, promptUntil = 38, feedUntil = 44;
constexpr double firstMessage = 9, messageEvery = 4, lastMessage = 37;

struct Row {
  long offeredInPrompt = 0, classifiedInPrompt = 0, heldBackAtClose = 0, total = 0, offered = 0;
  int messages = 0, acked = 0;
  double worstAck = 0, meanAck = 0, cpuPercent = 0;
};

// One message to the station, and when its ack came back.
struct Message {
  double sentAt = 0, ackAt = -1;
  long linesBefore = 0;
};

// The server's side of the link: what waits for TCP, what the station sent
// back, and the messages offered so far.
struct Feed {
  int client = -1;
  Steady::time_point start;
  std::string out, heard;
  size_t outLines = 0, next = 0;
  std::vector<Message> messages;

  // Hands TCP what it takes now and notes the acks the station sent.
  void pump() {
    kivo::bench::sendWhatFits(client, out, outLines);
    char sink[4096];
    for (ssize_t n; (n = ::recv(client, sink, sizeof sink, MSG_DONTWAIT)) > 0;) heard.append(sink, size_t(n));
    for (size_t i = 0; i < messages.size(); ++i)
      if (messages[i].ackAt < 0 && heard.find(":ackB" + std::to_string(i + 1) + "\r") != std::string::npos)
        messages[i].ackAt = since(start);
  }
};

// The keys that open the prompt, take a snapshot in it, close it and take
// another.
std::string promptKeys() {
  const std::string snapshot = (fs::current_path() / "prompt-feed.png").string();
  const std::string closed = (fs::current_path() / "prompt-feed-closed.png").string();
  return "{wait 8}S{wait 22}{snapshot " + snapshot + "}{wait 8}{Esc}{wait 2}{snapshot " + closed + "}";
}

// The next message to the station once its time has come.
void offerMessage(Feed& feed, double t, Row& row) {
  const double nextMessage = firstMessage + messageEvery * double(feed.messages.size());
  if (nextMessage <= lastMessage && t >= nextMessage) {
    const int n = static_cast<int>(feed.messages.size()) + 1;
    std::string from = "W1BNC-" + std::to_string(n);
    from.resize(9, ' ');
    feed.out += "W1BNC-" + std::to_string(n) + ">APRS,TCPIP*,qAC,T2TEST::KV0DMO   :bench " + std::to_string(n) + "{B" +
                std::to_string(n) + "\r\n";
    ++feed.outLines;
    ++row.offered;
    feed.messages.push_back({t, -1, row.offeredInPrompt});
  }
}

// The mixed feed at `rate` lines/s and the messages until the feed ends,
// with the station's CPU while the prompt is open.
void offerFeed(Feed& feed, pid_t pid, int rate, Row& row) {
  static const std::vector<std::string> mix = kivo::bench::aprsIsMix(200000);
  double cpu0 = 0, cpu1 = 0;
  bool cpuStarted = false, cpuDone = false;
  while (since(feed.start) < feedUntil) {
    const double t = since(feed.start);
    if (!cpuStarted && t >= promptFrom) {
      cpu0 = processCpu(pid);
      cpuStarted = true;
    }
    if (!cpuDone && t >= promptUntil) {
      cpu1 = processCpu(pid);
      cpuDone = true;
      row.heldBackAtClose = static_cast<long>(feed.outLines);
    }
    const long due = static_cast<long>(rate * (t - feedFrom));
    for (; row.offered < due; ++row.offered) {
      if (t >= promptFrom && t < promptUntil) ++row.offeredInPrompt;
      feed.out += mix[feed.next++ % mix.size()];
      feed.out += "\r\n";
      ++feed.outLines;
    }
    offerMessage(feed, t, row);
    feed.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  row.cpuPercent = 100.0 * (cpu1 - cpu0) / (promptUntil - promptFrom);
}

// What waits is sent as the station takes it; then it has a moment to
// answer the last messages.
void drainFeed(Feed& feed) {
  const auto t1 = Steady::now();
  while (!feed.out.empty() && since(t1) < 20) {
    feed.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  feed.pump();
}

void countAcks(const std::vector<Message>& messages, Row& row) {
  row.messages = static_cast<int>(messages.size());
  double sum = 0;
  for (const Message& m : messages) {
    if (m.ackAt < 0) continue;
    ++row.acked;
    const double latency = m.ackAt - m.sentAt;
    sum += latency;
    row.worstAck = std::max(row.worstAck, latency);
    // Acknowledged while the prompt was still open: every line offered
    // before it was read and classified by then (they come in order).
    if (m.ackAt < promptUntil) row.classifiedInPrompt = std::max(row.classifiedInPrompt, m.linesBefore);
  }
  row.meanAck = row.acked ? sum / row.acked : 0;
}

// The count of classified lines the station printed at exit.
void readTotal(const std::string& errFile, Row& row) {
  std::ifstream err(errFile);
  for (std::string line; std::getline(err, line);)
    if (std::sscanf(line.c_str(), "kivo: %ld lines classified", &row.total) == 1) break;
}

bool runPromptFeed(bool prompt, int rate, Row& row, std::string& why) {
  const fs::path dir = kivo::bench::scratchDir(std::string("prompt-feed-") + (prompt ? "1" : "0"));
  int port = 0;
  const int listener = listenLoopback(port);
  if (listener < 0) {
    why = "no loopback listener";
    return false;
  }
  const std::string com1 = "aprsis:127.0.0.1:" + std::to_string(port) + ",pass=12345";
  const std::string keys = prompt ? promptKeys() : "";
  const std::string errFile = (dir / "stderr.txt").string();
  Feed feed;
  feed.start = Steady::now();
  std::vector<std::string> args{"--demo", "--dir", dir.string(), "--com1", com1, "--modern-formats"};
  if (prompt) args.insert(args.end(), {"--keys", keys});
  const pid_t pid = kivo::bench::startStation(args, errFile);
  if (!kivo::bench::logInStation(pid, listener, feed.client, why)) return false;
  while (since(feed.start) < feedFrom) std::this_thread::sleep_for(std::chrono::milliseconds(20));

  offerFeed(feed, pid, rate, row);
  drainFeed(feed);
  kivo::bench::stopStation(pid);
  ::close(feed.client);
  countAcks(feed.messages, row);
  readTotal(errFile, row);
  fs::remove_all(dir);
  return true;
}

void BM_PromptFeed(benchmark::State& state) {
  kivo::bench::XDisplay& x = kivo::bench::XDisplay::get();
  if (!x.ok()) {
    state.SkipWithError(x.why().c_str());
    return;
  }
  kivo::bench::useDiskAudio();
  const bool prompt = state.range(0) != 0;
  for (auto _ : state) {
    Row row;
    std::string why;
    if (!runPromptFeed(prompt, 300, row, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.counters["offered_in_prompt"] = double(row.offeredInPrompt);
    state.counters["classified_in_prompt"] = double(row.classifiedInPrompt);
    state.counters["held_back_at_close"] = double(row.heldBackAtClose);
    state.counters["acked"] = row.acked;
    state.counters["worst_ack_s"] = row.worstAck;
    state.counters["mean_ack_s"] = row.meanAck;
    state.counters["cpu_%"] = row.cpuPercent;
    std::printf("\n%-7s %-17s %-20s %-19s %-9s %-10s %-9s %-7s %-s\n", "prompt", "offered in prompt",
                "classified by close", "TCP held at close", "acked", "worst ack", "mean ack", "CPU",
                "total classified");
    std::printf("%-7s %-17ld %-20ld %-19ld %d of %-4d %-10.3f %-9.3f %-7.1f %ld of %ld\n\n", prompt ? "open" : "none",
                row.offeredInPrompt, row.classifiedInPrompt, row.heldBackAtClose, row.acked, row.messages, row.worstAck,
                row.meanAck, row.cpuPercent, row.total, row.offered);
  }
}
BENCHMARK(BM_PromptFeed)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
