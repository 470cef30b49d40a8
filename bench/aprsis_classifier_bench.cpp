// The classifier's whole path (lists, records, files) on an APRS-IS-like
// mix, modern formats off and on, beside Dire Wolf's decode_aprs taking the
// very same lines in the same run.
//   kivo_bench --benchmark_filter=AprsIsMix
//   KIVO_MIX_ONLY=on kivo_bench --benchmark_filter=AprsIsMix   (one mode, for a profiler)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

double secondsOf(const std::function<void()>& run) {
  auto t = Steady::now();
  run();
  return std::chrono::duration<double>(Steady::now() - t).count();
}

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
    double kivoOff = 0, kivoOn = 0, decoder = 0;
    // KIVO_MIX_ONLY=on or off runs one mode alone, once (for a profiler).
    const char* only = std::getenv("KIVO_MIX_ONLY");
    // On a shared machine one pass can land in someone else's burst: the
    // three take turns three times and each keeps its best pass.
    const int rounds = only ? 1 : 3;
    for (int round = 0; round < rounds; ++round) {
      if (!only || std::string(only) == "off") {
        rig.freshStation(false);
        kivoOff = std::max(kivoOff, count / secondsOf([&] { rig.feed(stream); }));
      }
      if (!only || std::string(only) == "on") {
        rig.freshStation(true);
        kivoOn = std::max(kivoOn, count / secondsOf([&] { rig.feed(stream); }));
      }
      if (haveDecoder) {
        const std::string cmd = "decode_aprs < " + file.string() + " > /dev/null 2>&1";
        decoder = std::max(decoder, count / secondsOf([&] { (void)!std::system(cmd.c_str()); }));
      }
    }
    state.counters["kivo_off_lines/s"] = kivoOff;
    state.counters["kivo_on_lines/s"] = kivoOn;
    state.counters["decode_aprs_lines/s"] = decoder;
    if (decoder > 0) {
      state.counters["on/decode_aprs"] = kivoOn / decoder;
      state.counters["off/decode_aprs"] = kivoOff / decoder;
    }
    std::printf("\n%-18s %-18s %-22s %-10s %-10s\n", "kivo off lines/s", "kivo on lines/s", "decode_aprs lines/s",
                "on/dw", "off/dw");
    std::printf("%-18.0f %-18.0f %-22s %-10.2f %-10.2f\n\n", kivoOff, kivoOn,
                haveDecoder ? std::to_string(long(decoder)).c_str() : "(not installed)",
                decoder > 0 ? kivoOn / decoder : 0.0, decoder > 0 ? kivoOff / decoder : 0.0);
  }
  std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_AprsIsMix)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
