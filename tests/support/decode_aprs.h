#pragma once
// Dire Wolf's decoder as the peer that reads what the station sends: each
// monitor-format packet is handed to decode_aprs and its text read back.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "support/station.h"

namespace kivo::test {

inline bool haveAprsDecoder() { return std::system("command -v decode_aprs >/dev/null 2>&1") == 0; }

// Dire Wolf's reading of one packet, colours stripped.
inline std::string decodeAprsPacket(const TempDir& dir, const std::string& packet) {
  dir.write("packet.txt", packet + "\n");
  std::string command = "decode_aprs < '" + (dir.path() / "packet.txt").string() + "' 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return std::regex_replace(out, std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
}

// True when the decoder read the packet without complaint.
inline bool decodedCleanly(const std::string& out) {
  for (const char* bad : {"Unknown", "nvalid", "ERROR", "rror"})
    if (out.find(bad) != std::string::npos) return false;
  return true;
}

}  // namespace kivo::test
