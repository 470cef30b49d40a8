// The station's figures in one run and one row: lines per second through
// the classifier with the screen off and with the map on, a full map redraw,
// the idle CPU of the main loop over 10 s, the peak RSS of a loaded station,
// and the start-up time to the first drawn frame and to a running station.
// The station has its real window (on a virtual X server when there is no
// display) and its real speaker on SDL's disk audio driver, so presenting
// frames and queueing tones are counted.
//   kivo_bench --benchmark_filter=Figures
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "map/map_list.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "reception/classifier.h"
#include "real_devices.h"
#include "tncsim/tncsim.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::string k = key;
  while (std::getline(in, line))
    if (line.rfind(k, 0) == 0) return std::atol(line.c_str() + k.size());
  return -1;
}

// The real window, noting when the first frame was shown.
class FirstFrame final : public kivo::Display {
public:
  explicit FirstFrame(std::unique_ptr<kivo::Display> window) : window_(std::move(window)) {}
  void pump(const kivo::Screen& screen) override {
    window_->pump(screen);
    if (!shown) {
      shown = true;
      at = Steady::now();
    }
  }
  void waitEvent(double seconds) override { window_->waitEvent(seconds); }
  bool closeRequested() const override { return false; }
  bool shown = false;
  Steady::time_point at;

private:
  std::unique_ptr<kivo::Display> window_;
};

// The demo station in a fresh directory.
fs::path demoDirectory(const std::string& name) {
  fs::path dir = kivo::bench::scratchDir(name);
  fs::copy(KIVO_SOURCE_DIR "/data", dir, fs::copy_options::recursive);
  fs::copy_file(KIVO_SOURCE_DIR "/data/demo/CFIG506.KVO", dir / "CFIG506.KVO");
  return dir;
}

std::unique_ptr<kivo::Devices> devices(const fs::path& dir, bool realClock, FirstFrame** frame = nullptr) {
  auto dev = std::make_unique<kivo::Devices>();
  if (realClock) dev->clock = std::make_unique<kivo::SystemClock>();
  else dev->clock = std::make_unique<kivo::VirtualClock>(2026, 12, 21, 12, 0, 0);
  auto windowKeys = std::make_unique<kivo::SdlKeyboard>();
  std::string error;
  auto window = kivo::openSdlDisplay(windowKeys.get(), dir.string(), error);
  if (!window) return nullptr;
  auto display = std::make_unique<FirstFrame>(std::move(window));
  if (frame) *frame = display.get();
  dev->display = std::move(display);
  dev->files = std::make_unique<kivo::Files>(dir);
  dev->files->ensureLayout();
  dev->speaker = kivo::openSdlSpeaker(*dev->clock, error);
  if (!dev->speaker) return nullptr;
  dev->shell = std::make_unique<kivo::FakeShell>();
  auto keys = std::make_unique<kivo::ScriptKeyboard>(*dev->clock, std::vector<kivo::KeyStep>{});
  dev->keyboard = keys.get();
  dev->ownedKeyboards.push_back(std::move(keys));
  dev->ownedKeyboards.push_back(std::move(windowKeys));
  dev->simulator = kivo::makeSimulatorPort;
  return dev;
}

// A busy channel around the demo station: 200 stations, most reporting
// positions, some beacons, messages and objects.
std::string captureStream(int count) {
  std::string stream;
  uint32_t r = 99;
  auto rnd = [&r] { return (r = r * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < count; ++i) {
    int s = static_cast<int>(rnd() % 200);
    std::string call = "K" + std::to_string(s % 10) + std::string(1, char('A' + s % 26)) +
                       std::string(1, char('A' + (s / 26) % 26)) + "Q";
    std::string head = call + ">APRS,WIDE*:";
    char pos[40];
    std::snprintf(pos, sizeof pos, "38%02u.%02uN/076%02u.%02uW", 40 + rnd() % 20, rnd() % 100, 10 + rnd() % 40,
                  rnd() % 100);
    unsigned kind = rnd() % 20;
    if (kind < 13) stream += head + "!" + pos + ">" + "090/0" + std::to_string(10 + rnd() % 89) + " mobile";
    else if (kind < 16) stream += head + "Monitoring 145.79 " + std::to_string(rnd() % 50);
    else if (kind < 18) stream += head + "W3QXV    :message " + std::to_string(i) + "{" + std::to_string(1 + i % 9);
    else stream += head + "OBJ" + std::to_string(rnd() % 30) + "      *211200/" + pos + "Eevent";
    stream += "\r\n";
  }
  return stream;
}

// Lines per second through the classifier, fed as the serial driver would.
double linesPerSecond(kivo::Kivo& k, kivo::FakeSerialPort& port, const std::string& stream, int lines) {
  auto start = Steady::now();
  for (size_t at = 0; at < stream.size(); at += 1500) {
    port.receive(std::string_view(stream).substr(at, 1500));
    kivo::ProcessTncInput(k);
    kivo::keepWindowAlive(k);  // as every pass of the main loop does
  }
  return lines / secondsSince(start);
}

// The row, filled in step by step.
struct Figures {
  double firstFrameMs = 0, startUpMs = 0;
  double offRate = 0, mapRate = 0, redrawMs = 0;
  long loadedRssKb = 0;
  double idlePercent = 0;
};

// Start-up on the real clock with the simulated TNC, as an operator sees it.
bool measureStartUp(Figures& f, const char*& why) {
  fs::path dir = demoDirectory("figures-start");
  FirstFrame* frame = nullptr;
  auto dev = devices(dir, true, &frame);
  if (!dev) {
    why = "no SDL window or sound device";
    return false;
  }
  dev->comDevice["COM1"] = "sim:";
  auto t0 = Steady::now();
  kivo::Kivo k(*dev);
  if (!kivo::startUp(k)) {
    why = "the station did not start";
    return false;
  }
  f.startUpMs = secondsSince(t0) * 1000;
  f.firstFrameMs = frame->shown ? std::chrono::duration<double>(frame->at - t0).count() * 1000 : -1;
  fs::remove_all(dir);
  return true;
}

// Classifier throughput and redraw, on the virtual clock.
bool measureLoad(Figures& f, const char*& why) {
  fs::path dir = demoDirectory("figures-load");
  auto dev = devices(dir, false);
  if (!dev) {
    why = "no SDL window or sound device";
    return false;
  }
  auto port = std::make_unique<kivo::FakeSerialPort>();
  kivo::FakeSerialPort* com1 = port.get();
  dev->ports["COM1"] = std::move(port);
  kivo::Kivo k(*dev);
  if (!kivo::startUp(k)) {
    why = "the station did not start";
    return false;
  }
  const int lines = 50000;
  const std::string stream = captureStream(lines);
  k.core.screenName = "OTHR";
  f.offRate = linesPerSecond(k, *com1, stream, lines);
  kivo::SelectMapForView(k);
  f.mapRate = linesPerSecond(k, *com1, stream, lines);
  const int redraws = 50;
  auto t = Steady::now();
  for (int i = 0; i < redraws; ++i) kivo::SelectMapForView(k);
  f.redrawMs = secondsSince(t) * 1000 / redraws;
  f.loadedRssKb = statusKb("VmHWM:");
  fs::remove_all(dir);
  return true;
}

// Idle CPU of the main loop over 10 s of real time.
bool measureIdle(Figures& f, const char*& why) {
  fs::path dir = demoDirectory("figures-idle");
  auto dev = devices(dir, true);
  if (!dev) {
    why = "no SDL window or sound device";
    return false;
  }
  dev->comDevice["COM1"] = "sim:";
  kivo::Kivo k(*dev);
  if (!kivo::startUp(k)) {
    why = "the station did not start";
    return false;
  }
  auto wall0 = Steady::now();
  double cpu0 = cpuSeconds();
  while (secondsSince(wall0) < 10.0) kivo::mainLoopStep(k);
  f.idlePercent = 100.0 * (cpuSeconds() - cpu0) / secondsSince(wall0);
  fs::remove_all(dir);
  return true;
}

void reportFigures(benchmark::State& state, const Figures& f) {
  state.counters["lines/s_screen_off"] = f.offRate;
  state.counters["lines/s_map_on"] = f.mapRate;
  state.counters["redraw_ms"] = f.redrawMs;
  state.counters["idle_cpu_%"] = f.idlePercent;
  state.counters["peak_rss_MB"] = f.loadedRssKb / 1024.0;
  state.counters["first_frame_ms"] = f.firstFrameMs;
  state.counters["startup_ms"] = f.startUpMs;
  std::printf("\n%-22s %-18s %-14s %-14s %-14s %-16s %-14s\n", "lines/s (screen off)", "lines/s (map on)", "map redraw",
              "idle CPU 10 s", "peak RSS", "first frame", "running");
  char cells[7][32];
  std::snprintf(cells[0], 32, "%.0f", f.offRate);
  std::snprintf(cells[1], 32, "%.0f", f.mapRate);
  std::snprintf(cells[2], 32, "%.2f ms", f.redrawMs);
  std::snprintf(cells[3], 32, "%.2f %%", f.idlePercent);
  std::snprintf(cells[4], 32, "%.1f MB", f.loadedRssKb / 1024.0);
  std::snprintf(cells[5], 32, "%.1f ms", f.firstFrameMs);
  std::snprintf(cells[6], 32, "%.0f ms", f.startUpMs);
  std::printf("%-22s %-18s %-14s %-14s %-14s %-16s %-14s\n\n", cells[0], cells[1], cells[2], cells[3], cells[4],
              cells[5], cells[6]);
}

void BM_Figures(benchmark::State& state) {
  kivo::bench::XDisplay& x = kivo::bench::XDisplay::get();
  if (!x.ok()) {
    state.SkipWithError(x.why().c_str());
    return;
  }
  kivo::bench::useDiskAudio();
  for (auto _ : state) {
    Figures f;
    const char* why = "";
    if (!measureStartUp(f, why) || !measureLoad(f, why) || !measureIdle(f, why)) {
      state.SkipWithError(why);
      return;
    }
    reportFigures(state, f);
  }
}
BENCHMARK(BM_Figures)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
