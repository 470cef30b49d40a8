// libFuzzer target: KISS frames from a link that loses bytes. The input is
// split at 0xFF bytes: the first piece is the plan (byte pairs: keep so
// many bytes, then lose so many), the others are the texts of UI frames
// from N0..Nn. The frames are encoded, the plan cuts the stream, and the
// pieces reach the KISS TNC device with the loss marked. Every monitor line
// it hands on must be one of the frames sent, never two joined; without a
// loss every frame arrives, in order.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_rig.h"
#include "platform/kiss.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) pieces.emplace_back();
    else pieces.back().push_back(static_cast<char>(data[i]));
  }
  std::string stream;
  std::vector<std::string> expected;
  for (size_t i = 1; i < pieces.size() && i < 200; ++i) {
    std::string frame, line;
    if (!encodeUiFrame("N" + std::to_string(i), "APRS", {}, pieces[i], frame)) continue;
    if (frame.size() > 1023) continue;  // longer than the device takes, with its KISS command byte
    if (!ax25MonitorLine(frame, line)) continue;
    for (char& c : line)
      if (c == '\r' || c == '\n') c = '.';
    expected.push_back(line);
    stream += kissEncode(frame);
  }
  const std::set<std::string> sent(expected.begin(), expected.end());

  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  auto owned = std::make_unique<fuzz::QueuedLink>();
  fuzz::QueuedLink& link = *owned;
  KissTncPort port(clock, std::move(owned), "kiss-tcp:queued");
  port.firstConnectSeconds = 0;
  port.open(SerialParams{}, 1 << 16);

  const std::string& plan = pieces[0];
  bool lost = false, anyLoss = false;
  size_t at = 0;
  std::string said;
  for (size_t p = 0; at < stream.size(); p += 2) {
    size_t keep = p < plan.size() ? 1 + static_cast<uint8_t>(plan[p]) : stream.size();
    size_t lose = p + 1 < plan.size() ? static_cast<uint8_t>(plan[p + 1]) : 0;
    keep = std::min(keep, stream.size() - at);
    link.queued.push_back(LinkBytes{1, stream.substr(at, keep), lost});
    at += keep;
    lose = std::min(lose, stream.size() - at);
    at += lose;
    lost = lose > 0;
    anyLoss = anyLoss || lost;
    said += port.readAll();
  }
  said += port.readAll();
  std::vector<std::string> heard = fuzz::monitorLines(said, 4096);
  for (const std::string& line : heard) check(sent.count(line) == 1, "a line that was never sent");
  if (!anyLoss) check(heard == expected, "a frame lost without a loss");
  return 0;
}
