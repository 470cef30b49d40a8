#pragma once
// A feed as an APRS-IS server offers it: thousands of distinct stations,
// Mic-E, compressed and plain positions, objects, items, messages, status,
// telemetry and weather, each line with the q-construct path the servers
// add. The payloads are those of data/modern-demo.txt, weather added; the
// senders and their paths are spread over the whole network.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kivo::bench {

// The n-th of `stations` distinct callsigns (base call at most 6 characters).
inline std::string mixCall(uint32_t n) {
  static const char* const prefixes[] = {"K", "W", "N", "KB", "KC", "KD", "AB", "VE", "WA", "KJ"};
  std::string call = prefixes[n % 10];
  call += char('0' + (n / 10) % 10);
  n /= 100;
  call += char('A' + n % 26);
  call += char('A' + (n / 26) % 26);
  if (call.size() < 5) call += char('A' + (n / 676) % 26);
  return call;
}

// `count` lines from `stations` senders, without line ends.
inline std::vector<std::string> aprsIsMix(size_t count, uint32_t stations = 5000) {
  std::vector<std::pair<std::string, std::string>> shapes;  // destination and path, payload
  std::ifstream in(std::string(KIVO_SOURCE_DIR) + "/data/modern-demo.txt", std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const size_t gt = l.find('>'), colon = l.find(':');
    if (l.empty() || l[0] == '#' || gt == std::string::npos || colon == std::string::npos || colon < gt) continue;
    const std::string dest = l.substr(gt + 1, l.find(',', gt) < colon ? l.find(',', gt) - gt - 1 : colon - gt - 1);
    shapes.push_back({dest, l.substr(colon + 1)});
  }
  shapes.push_back({"APRS", "_12211200c220s004g005t077r000p000P000h50b09900wRSW"});
  shapes.push_back({"APRS", "@211200z3851.62N/07626.03W_090/005g010t068r000p000P000h75b10132"});
  shapes.push_back({"APRS", ">Net tonight 2000 on 147.105"});
  static const char* const paths[] = {",TCPIP*,qAC,T2BOSTON", ",WIDE2-1,qAR,W3XDG-10", ",WIDE1-1,WIDE2-1,qAR,K3IG",
                                      ",qAS,KV0GATE", ",TCPIP*,qAC,T2SYDNEY"};
  std::vector<std::string> lines;
  lines.reserve(count);
  uint32_t r = 12345;
  auto rnd = [&r] { return (r = r * 1664525u + 1013904223u) >> 8; };
  for (size_t i = 0; i < count && !shapes.empty(); ++i) {
    const auto& [dest, payload] = shapes[rnd() % shapes.size()];
    std::string call = mixCall(rnd() % stations);
    if (rnd() % 3 == 0) call += "-" + std::to_string(1 + rnd() % 15);
    lines.push_back(call + ">" + dest + paths[rnd() % 5] + ":" + payload);
  }
  return lines;
}

}  // namespace kivo::bench
