// libFuzzer target: arbitrary bytes as the call-prefix table (dxcalls.dat).
// The first byte chooses a call to look up; the table is read on that first
// lookup. The table must stay within its capacity, hold 3-character
// prefixes with degrees in range, and a found position must be the
// station's "/" position text.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "base/kivo.h"
#include "reception/dx_spots.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Rig rig("prefix-fuzz");
  if (size == 0) return 0;
  static const char* const calls[] = {"W3ABC", "VE3XYZ", "G4ABC", "#3", "*2", "JA1ZZZ", "", "ZZ9ZZZ"};
  {
    std::ofstream out(rig.dir / "dxcalls.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  auto kivo = std::make_unique<Kivo>(rig.dev);
  Kivo& k = *kivo;
  std::string found = LookupDxPrefix(k, calls[data[0] & 7]);
  const DxCluster& dx = k.dx;
  check(dx.prefixesLoaded, "table read");
  check(dx.prefixCount >= 0 && dx.prefixCount <= dxPrefixCapacity, "prefix count");
  for (int i = 0; i < dx.prefixCount; ++i) {
    check(dx.prefix[i].size() == 3, "prefix width");
    check(dx.prefixLat[i] >= -90 && dx.prefixLat[i] <= 90, "prefix latitude");
    check(dx.prefixLon[i] >= -180 && dx.prefixLon[i] <= 180, "prefix longitude");
  }
  check(found.empty() || found[0] == '/', "position text");
  for (char c : found) check(static_cast<unsigned char>(c) >= 32, "control character in a position");
  return 0;
}
