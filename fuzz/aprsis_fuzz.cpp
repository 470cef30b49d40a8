// libFuzzer target: arbitrary bytes from an APRS-IS server. The input is a
// run of pieces, each a control byte (bit 0: a new connection, bit 1: bytes
// were lost before it, bit 2: the station reads after it), a length byte
// and that many bytes. Every line the device hands the station must be one
// line of at most 510 bytes, never a server comment, a connect notice or a
// line that begins with a control byte.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "platform/aprsis.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  auto owned = std::make_unique<fuzz::QueuedLink>();
  fuzz::QueuedLink& link = *owned;
  AprsIsOptions options;
  options.host = "localhost";
  options.port = "14580";
  options.passcode = "12345";
  options.filter = "b/W3*";
  AprsIsPort port(clock, std::move(owned), options);
  port.firstConnectSeconds = 0;
  port.open(SerialParams{}, 2048);
  port.write("\x03MYCALL K1ABC\rconv\r");
  port.readAll();

  std::string said;
  uint64_t connection = 1;
  for (size_t at = 0; at + 2 <= size;) {
    const uint8_t control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    if (control & 1) ++connection;
    link.queued.push_back(
        LinkBytes{connection, std::string(reinterpret_cast<const char*>(data) + at + 2, n), (control & 2) != 0});
    at += 2 + n;
    if (control & 4) said += port.readAll();
    if (control & 8) clock.advance(control >> 4);
  }
  for (int i = 0; i < 4; ++i) said += port.readAll();
  for (const std::string& line : fuzz::monitorLines(said, 510)) {
    check(!line.empty(), "empty line");
    check(static_cast<unsigned char>(line[0]) >= ' ', "control byte at the start");
    check(line.rfind("***", 0) != 0, "connect notice passed");
    check(line[0] != '#', "server comment passed");
  }
  return 0;
}
