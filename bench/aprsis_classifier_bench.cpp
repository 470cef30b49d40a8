// The classifier's whole path (lists, records, files) on an APRS-IS-like
// mix, modern formats off and on, beside Dire Wolf's decode_aprs taking the
// very same lines in the same run.
//   kivo_bench --benchmark_filter=AprsIsMix
//   KIVO_MIX_ONLY=on kivo_bench --benchmark_filter=AprsIsMix   (one mode, for a profiler)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "aprsis_mix.h"
#include "classifier_rig.h"
#include "scratch_dir.h"

namespace {

using namespace kivo;
using Steady = std::chrono::steady_clock;

double cpuSeconds(int who) {
  struct rusage u {};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and CPU seconds of a run: this process's own for the station,
// the finished children's for decode_aprs. On a shared machine the wall
// clock also counts the time others held the core; the CPU time does not.
struct Timing {
  double wall = 0, cpu = 0;
};

Timing timed(int who, const std::function<void()>& run) {
  const double cpu = cpuSeconds(who);
  const auto t = Steady::now();
  run();
  return {std::chrono::duration<double>(Steady::now() - t).count(), cpuSeconds(who) - cpu};
}

// Lines a second, the best of the turns so far, by wall clock and by CPU time.
struct Rate {
  double wall = 0, cpu = 0;
  void keep(size_t lines, const Timing& t) {
    wall = std::max(wall, double(lines) / t.wall);
    if (t.cpu > 0) cpu = std::max(cpu, double(lines) / t.cpu);
  }
};

void BM_AprsIsMix(benchmark::State& state) {
  constexpr size_t count = 100000;
  static const std::vector<std::string> lines = bench::aprsIsMix(count);
  const std::string stream = bench::asStream(lines);
  const std::filesystem::path file = kivo::bench::scratchDir("aprsis-mix-lines") / "lines.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  const bool haveDecoder = std::system("command -v decode_aprs >/dev/null 2>&1") == 0;
  bench::ClassifierRig rig("aprsis-mix-bench");
  for (auto _ : state) {
    Rate kivoOff, kivoOn, decoder;
    // KIVO_MIX_ONLY=on or off runs one mode alone, once (for a profiler).
    const char* only = std::getenv("KIVO_MIX_ONLY");
    // On a shared machine one pass can land in someone else's burst: the
    // three take turns three times and each keeps its best pass.
    const int rounds = only ? 1 : 3;
    for (int round = 0; round < rounds; ++round) {
      if (!only || std::string(only) == "off") {
        rig.freshStation(false);
        kivoOff.keep(count, timed(RUSAGE_SELF, [&] { rig.feed(stream); }));
      }
      if (!only || std::string(only) == "on") {
        rig.freshStation(true);
        kivoOn.keep(count, timed(RUSAGE_SELF, [&] { rig.feed(stream); }));
      }
      if (haveDecoder) {
        const std::string cmd = "decode_aprs < " + file.string() + " > /dev/null 2>&1";
        decoder.keep(count, timed(RUSAGE_CHILDREN, [&] { (void)!std::system(cmd.c_str()); }));
      }
    }
    state.counters["kivo_off_lines/s"] = kivoOff.wall;
    state.counters["kivo_on_lines/s"] = kivoOn.wall;
    state.counters["decode_aprs_lines/s"] = decoder.wall;
    if (decoder.wall > 0) {
      state.counters["on/decode_aprs"] = kivoOn.wall / decoder.wall;
      state.counters["off/decode_aprs"] = kivoOff.wall / decoder.wall;
    }
    if (decoder.cpu > 0) {
      state.counters["on/decode_aprs_cpu"] = kivoOn.cpu / decoder.cpu;
      state.counters["off/decode_aprs_cpu"] = kivoOff.cpu / decoder.cpu;
    }
    std::printf("\n%-12s %-18s %-18s %-22s %-10s %-10s\n", "clock", "kivo off lines/s", "kivo on lines/s",
                "decode_aprs lines/s", "on/dw", "off/dw");
    auto row = [&](const char* clock, double off, double on, double dw) {
      std::printf("%-12s %-18.0f %-18.0f %-22s %-10.2f %-10.2f\n", clock, off, on,
                  haveDecoder ? std::to_string(long(dw)).c_str() : "(not installed)", dw > 0 ? on / dw : 0.0,
                  dw > 0 ? off / dw : 0.0);
    };
    row("wall", kivoOff.wall, kivoOn.wall, decoder.wall);
    row("cpu", kivoOff.cpu, kivoOn.cpu, decoder.cpu);
    std::printf("\n");
  }
  std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_AprsIsMix)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
