#pragma once
// DX-cluster state: the spot filter, the call-prefix table, the mail
// directory count and the pending "User" reply.
#include <array>
#include <cstdint>
#include <string>

namespace kivo {

constexpr int dxPrefixCapacity = 350;  // records held from dxcalls.dat
constexpr int dxMailLimit = 59;        // mail directory entries 1..59

enum DxSpotFilter { dxFilterAll = 0, dxFilterHf = 1, dxFilterVhf = 2 };

struct DxCluster {
  int spotFilter = dxFilterAll;

  // The prefix table, read from dxcalls.dat on the first lookup and kept
  // (also when the file is missing: it is then empty).
  bool prefixesLoaded = false;
  int prefixCount = 0;
  std::array<std::string, dxPrefixCapacity> prefix;   // 3 characters, blank-padded
  std::array<int16_t, dxPrefixCapacity> prefixLat{};  // whole degrees, north positive
  std::array<int16_t, dxPrefixCapacity> prefixLon{};  // whole degrees, west positive

  // The mail directory lives in the raw-header list (entries 1..mailCount)
  // while DX-cluster mode is on.
  int mailCount = 0;

  // Call of the last "User" reply, "xxxx" when none waits for its location.
  std::string userCall = "xxxx";

  // The random spread of prefix positions; reseeded from the clock.
  uint32_t randomState = 0;
  bool randomSeeded = false;
};

}  // namespace kivo
