// libFuzzer target: arbitrary bytes as a backup file read by ReadBackup.
// The first byte chooses load or append and how full the lists are before;
// the rest is the file. After the read the lists must hold records of their
// widths with counts in range; then what was read is saved and read again
// into a fresh station, which must take it and end up with the same lists
// (control characters saved as ".").
//
// Built from the objects fuzz/build.sh leaves in BUILD_DIR/obj:
//   clang++ <the flags of build.sh> -fsanitize=fuzzer fuzz/backup_fuzz.cpp BUILD_DIR/obj/*.o \
//     -o BUILD_DIR/backup_fuzz $(pkg-config --libs sdl2) -lpng -lutil -lpthread
//   BUILD_DIR/backup_fuzz -max_total_time=600 BUILD_DIR/backup_corpus fuzz/backup_seeds
// The first byte of a seed is the flags byte; the rest is the file.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "stations/lists.h"

using namespace kivo;
using kivo::fuzz::check;

namespace {

void checkSound(const Kivo& k) {
  const StationLists& l = k.lists;
  check(l.latestCount >= 0 && l.latestCount <= 59, "LATEST count");
  check(l.pCount >= 0 && l.pCount <= 79, "P count");
  check(l.allCount >= 0 && l.allCount <= 46, "ALL count");
  check(l.hourColumn >= 0 && l.hourColumn <= 24, "hour column");
  for (const auto& r : l.pList) check(r.size() == 80, "P record width");
  for (const auto& r : l.latest) check(r.size() == 120, "LATEST record width");
  for (const auto& r : l.all) check(r.size() == 120, "ALL record width");
  for (const auto& r : l.rawHeaders) check(r.size() == 80, "raw header width");
  for (const auto& c : l.heard)
    for (int16_t v : c) check(v >= 0 && v <= 99, "heard count");
  const Messages& m = k.messages;
  check(m.outgoingCount >= 0 && m.outgoingCount <= outgoingLastIndex, "outgoing count");
  check(m.receivedCount >= 0 && m.receivedCount + m.outgoingCount <= messageWindowLines, "received count");
  check(m.mailCursor >= 0 && m.mailCursor <= mailLogLastIndex, "mail cursor");
  for (const auto& r : m.mailLog) check(r.size() == 80, "mail record width");
  for (const auto& r : m.outgoing) check(r.size() <= 80, "outgoing width");
  for (const auto& r : m.received) check(r.size() <= 80, "received width");
  check(
      std::isfinite(k.map.centerLat) && std::isfinite(k.map.centerLon) && std::isfinite(k.map.range) && k.map.range > 0,
      "map view");
}

// A record as the backup file holds it: control characters are written as
// "." there.
std::string asSaved(std::string r) {
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '.';
  return r;
}

bool sameLists(const Kivo& a, const Kivo& b) {
  const StationLists &x = a.lists, &y = b.lists;
  if (x.latestCount != y.latestCount || x.pCount != y.pCount || x.allCount != y.allCount ||
      x.hourColumn != y.hourColumn)
    return false;
  for (int i = 1; i <= x.latestCount; ++i)
    if (asSaved(x.latest[i]) != y.latest[i]) return false;
  for (int i = 1; i <= x.pCount; ++i)
    if (asSaved(x.pList[i]) != y.pList[i]) return false;
  for (int i = 1; i <= x.allCount; ++i)
    if (asSaved(x.all[i]) != y.all[i]) return false;
  for (int h = 1; h <= x.hourColumn; ++h)
    for (int i = 0; i <= x.latestCount; ++i)
      if (x.heard[h][i] != y.heard[h][i]) return false;
  const Messages &m = a.messages, &n = b.messages;
  if (m.outgoingCount != n.outgoingCount || m.receivedCount != n.receivedCount || m.mailCursor != n.mailCursor)
    return false;
  for (int i = 1; i <= mailLogLastIndex; ++i)
    if (asSaved(m.mailLog[i]) != n.mailLog[i]) return false;
  for (int i = 1; i <= m.outgoingCount; ++i)
    if (asSaved(m.outgoing[i]) != n.outgoing[i]) return false;
  for (int i = 1; i <= m.receivedCount; ++i)
    if (asSaved(m.received[i]) != n.received[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Rig rig("backup-fuzz");
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  {
    std::ofstream out(rig.dir / "BAKS" / "F.BK", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  auto kivo = std::make_unique<Kivo>(rig.dev);
  Kivo& k = *kivo;
  updateClock(k);
  initStationLists(k);
  // Lists already holding some stations, up to nearly full, for append.
  StationLists& l = k.lists;
  const int held = (flags >> 1) & 63;
  l.latestCount = std::min(held, 59);
  l.pCount = std::min(held + (flags >> 7) * 20, 79);
  for (int i = 1; i <= l.latestCount; ++i)
    l.latest[i] = padTo(padTo("HELD" + std::to_string(i), 10) + "211200 held", 120);
  for (int i = 1; i <= l.pCount; ++i) l.pList[i] = padTo(padTo("HELD" + std::to_string(i), 10) + "211200 held", 80);
  const std::string key = (flags & 1) ? "A" : "L";

  TextReader file;
  check(rig.dev.files->openRead("BAKS\\F.BK", file) == 0, "open");
  ReadBackup(k, file, key);
  file.close();
  checkSound(k);

  // What was read saves and reads back to the same lists.
  TextWriter w;
  check(rig.dev.files->openWrite("BAKS\\G.BK", w) == 0, "create");
  WriteBackup(k, w);
  check(w.close() == 0, "close");
  auto again = std::make_unique<Kivo>(rig.dev);
  TextReader back;
  check(rig.dev.files->openRead("BAKS\\G.BK", back) == 0, "reopen");
  check(ReadBackup(*again, back, "L"), "what was saved loads");
  checkSound(*again);
  check(sameLists(k, *again), "save and load give the lists read");
  return 0;
}
