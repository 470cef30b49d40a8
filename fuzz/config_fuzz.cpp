// libFuzzer target: arbitrary bytes as the configuration file, read by
// readConfig into a fresh station. The own station and beacon records must
// keep their widths, the transmit period must stay in the range the station
// allows, and the saved views must hold numbers.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "app/config.h"
#include "base/kivo.h"
#include "app/station.h"
#include "stations/lists.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Rig rig("config-fuzz");
  {
    std::ofstream out(rig.dir / "CFIG506.KVO", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto kivo = std::make_unique<Kivo>(rig.dev);
  Kivo& k = *kivo;
  updateClock(k);
  initStationLists(k);
  readConfig(k);
  const Settings& st = k.settings;
  check(ownStationRecord(k).size() == 80, "own record width");
  check(ownBeaconRecord(k).size() == 120, "beacon record width");
  check(std::isfinite(st.maxTxPeriod) && st.maxTxPeriod >= 300, "maximum transmit period");
  for (const MapViewSlot& v : st.savedViews)
    check(std::isfinite(v.lat) && std::isfinite(v.lon) && std::isfinite(v.range), "saved view numbers");
  return 0;
}
