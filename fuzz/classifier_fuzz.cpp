// libFuzzer target: arbitrary bytes from the TNC through the fake serial
// port into ProcessTncInput. The first two bytes choose the switches
// (today's formats among them) and the screen; the rest is what the TNC
// sends. After every input the lists must still hold records of their
// widths, counts in range, and the own station record as it was (in
// single-port GPS mode an NMEA line may move it, but it keeps its call).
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
#include "reception/classifier.h"
#include "stations/list_edits.h"
#include "stations/lists.h"
#include "tnc/tnc_link.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Rig rig("classifier-fuzz", 1);
  if (size < 2) return 0;
  // Each input gets a fresh station so that a finding replays alone.
  auto kivo = std::make_unique<Kivo>(rig.dev);
  Kivo& k = *kivo;
  rig.fakes.com1->readAll();
  rig.fakes.com1->written.clear();
  static_cast<RecordingSpeaker*>(rig.dev.speaker.get())->tones.clear();
  uint8_t flags = data[0];
  static const char* const screens[] = {"OTHR", "MAP", "VIEW", "LSL", "POSITS", "ALL", "OTHR", "MAP"};
  k.core.screenName = screens[flags & 7];
  k.settings.beaconsOnly = (flags & 8) == 0;
  k.settings.tncIsAea = (flags & 16) != 0;
  k.settings.dxClusterMode = (flags & 32) != 0;
  k.settings.spmMode = (flags & 64) != 0;
  k.settings.filterOff = (flags & 128) != 0;
  k.settings.modernFormats = (data[1] & 1) != 0;
  k.settings.tncEnabled = true;
  k.tnc.myCall = "N0CALL";
  updateClock(k);
  initStationLists(k);
  setPositionRecord(k.lists, 0, padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home", 80));
  setLatestRecord(k.lists, 0, padTo("N0CALL    211200 z211200/KIVO on line.", 120));
  const std::string own = ownStationRecord(k);
  // (messages waiting for their acknowledgements, so that an ack finds one)
  if (data[1] & 2) {
    k.messages.outgoing[1] = "W3ABC    :hello there{1";
    k.messages.outgoing[2] = "W3ABC    :second one{A1B2C";
    k.messages.outgoingCount = 2;
  }

  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  for (size_t at = 0; at < bytes.size(); at += 1500) {
    rig.fakes.com1->receive(std::string_view(bytes).substr(at, 1500));
    // (a pass takes a few lines; the loop comes back for the rest)
    do ProcessTncInput(k);
    while (tncLineWaiting(k));
  }
  if (!k.tnc.lineBuffer.empty()) {
    rig.fakes.com1->receive("\r");
    do ProcessTncInput(k);
    while (tncLineWaiting(k));
  }

  const StationLists& l = k.lists;
  check(l.pCount >= 0 && l.pCount <= 79, "P count");
  check(l.latestCount >= 0 && l.latestCount <= 59, "LATEST count");
  check(l.allCount >= 0 && l.allCount <= 46, "ALL count");
  check(l.historyCount >= 0 && l.historyCount <= historyLastIndex, "history count");
  if (k.settings.spmMode) check(left(l.pList[0], 10) == left(own, 10), "own station call");
  else check(l.pList[0] == own, "own station record");
  for (const auto& r : l.pList) check(r.size() == 80, "P record width");
  for (const auto& r : l.latest) check(r.size() == 120, "LATEST record width");
  for (const auto& r : l.all) check(r.size() == 120, "ALL record width");
  for (const auto& r : l.rawHeaders) check(r.size() == 80, "raw header width");
  for (const auto& r : l.history) check(r.size() == 80, "history record width");
  for (int i = 1; i <= l.pCount; ++i) check(mid(l.pList[i], 10, 1) == " ", "P record column 10");
  return 0;
}
