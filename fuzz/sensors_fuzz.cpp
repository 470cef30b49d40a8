// libFuzzer target: arbitrary bytes from a GPS, a weather station or a
// direction finder. The first byte chooses the reader (the GPS port, one
// NMEA sentence with its offset, a weather data line, a DF data line, the
// weather or DF port) and its switches; the rest is what the device sends.
// Afterwards every station record must keep its width and the own record
// must hold no control characters.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "sensors/direction_finding.h"
#include "sensors/gps.h"
#include "sensors/nmea.h"
#include "sensors/raw_weather.h"
#include "sensors/weather.h"
#include "stations/list_edits.h"
#include "stations/lists.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Rig rig("sensor-fuzz", 2);
  if (size == 0) return 0;
  auto kivo = std::make_unique<Kivo>(rig.dev);
  Kivo& k = *kivo;
  k.core.housekeeping = housekeeping;
  rig.fakes.com2->readAll();
  static_cast<RecordingSpeaker*>(rig.dev.speaker.get())->tones.clear();
  const uint8_t flags = data[0];
  k.settings.utcOffset = (flags & 8) ? -5 : 0;
  k.settings.dfAttached = (flags & 16) ? 99 : -1;
  k.core.screenName = (flags & 32) ? "MAP" : "OTHR";
  updateClock(k);
  initStationLists(k);
  setPositionRecord(k.lists, 0, padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80));
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  switch (flags & 7) {
    case 0:
      k.settings.gpsAttached = true;
      rig.fakes.com2->receive(bytes);
      ReadGpsPort(k);
      if (k.sensors.pendingFixTime != 0) CommitPendingFix(k);
      break;
    case 1:
      ParseNmeaSentence(k, bytes, 1, padTo("N0CALL", 10));
      break;
    case 2:
      ParseNmeaSentence(k, bytes, 0, padTo("N0CALL", 10));
      break;
    case 3:
      ParseNmeaSentence(k, bytes, 12, padTo("W3XYZ-9", 10));
      break;
    case 4:
      ParseSensorData(k, bytes, (flags & 64) ? 100 : 10);
      break;
    case 5:
      DfResult(k, bytes);
      break;
    case 6:
      k.settings.wxAttached = true;
      rig.fakes.com2->receive(bytes);
      ReadWeatherStation(k);
      break;
    default:
      rig.fakes.com2->receive(bytes);
      ReadDfUnit(k);
      break;
  }

  const StationLists& l = k.lists;
  check(l.pCount >= 0 && l.pCount <= 79, "P count");
  for (const auto& r : l.pList) check(r.size() == 80, "P record width");
  for (const auto& r : l.latest) check(r.size() == 120, "LATEST record width");
  for (const auto& r : l.history) check(r.size() == 80, "history record width");
  for (char c : l.pList[0]) check(static_cast<unsigned char>(c) >= 32, "own record control character");
  return 0;
}
