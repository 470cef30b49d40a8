// libFuzzer target: arbitrary bytes as a track history file, replayed on
// the map from the FILES menu's replay (the first byte chooses the screen
// and whether call signs are drawn). Afterwards the replay must have gone
// back to the track memory with the file closed, and every list must keep
// its records' widths.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "map/tracks.h"
#include "stations/list_edits.h"
#include "stations/lists.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Rig rig("track-fuzz");
  if (size == 0) return 0;
  auto kivo = std::make_unique<Kivo>(rig.dev);
  Kivo& k = *kivo;
  {
    std::ofstream out(rig.dir / "HSTS" / "FUZZ.HST", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  updateClock(k);
  initStationLists(k);
  setPositionRecord(k.lists, 0, padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80));
  k.core.screenName = (data[0] & 1) ? "MAP" : "OTHR";
  k.core.lastHousekeeping = now(k);
  k.map.showCalls = (data[0] & 2) != 0;
  MapView& m = k.map;
  m.centerLat = 39, m.centerLon = 76.5, m.range = (data[0] & 4) ? 8 : 256;
  m.cosLat = 0.777;
  m.pixelsPerDegree = 10000 / m.range;
  m.xScale = 1.3714286 * m.cosLat;
  m.rowsPerDegree = m.pixelsPerDegree * k.core.verticalScale;
  m.cursorLat = m.centerLat, m.cursorLon = m.centerLon;

  TextReader file;
  if (k.dev.files->openRead("HSTS\\FUZZ.HST", file) != 0) return 0;
  rig.fakes.keys->push((data[0] & 8) ? "N" : "\r");
  if (data[0] & 8) rig.fakes.keys->push("\r");
  replayTrackFile(k, std::move(file));

  check(k.plot.replaySource == ReplaySource::Memory, "replay source");
  check(!k.plot.replayFile.isOpen(), "replay file left open");
  const StationLists& l = k.lists;
  check(l.pCount >= 0 && l.pCount <= pListLastIndex, "P-list count");
  for (int i = 0; i <= l.pCount; ++i)
    check(l.pList[static_cast<size_t>(i)].size() == positionRecordWidth, "P-list record width");
  return 0;
}
