// libFuzzer target: the devices that play a TNC (the KISS TNC and the
// APRS-IS link) driven from both sides. The first byte chooses the device;
// then pieces of a control byte, a length and bytes: control % 4 is 0 for
// bytes the station writes to the dialogue, 1 for bytes from the link, 2
// for bytes from a new connection, 3 for the link going down or up; bit 2
// lets the station read, the high bits move the clock. What goes out on the
// link must be well formed: KISS frames that are UI frames, APRS-IS lines
// that are one line each.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_rig.h"
#include "platform/aprsis.h"
#include "platform/kiss.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  auto owned = std::make_unique<fuzz::QueuedLink>();
  fuzz::QueuedLink& link = *owned;
  const bool kiss = (data[0] & 1) == 0;
  std::unique_ptr<EmulatedTncPort> port;
  if (kiss) {
    port = std::make_unique<KissTncPort>(clock, std::move(owned), "kiss-tcp:queued");
  } else {
    AprsIsOptions options;
    options.host = "localhost";
    options.port = "14580";
    options.passcode = (data[0] & 2) ? "12345" : "";
    if (data[0] & 4) options.filter = "r/39/-76/100";
    port = std::make_unique<AprsIsPort>(clock, std::move(owned), options);
  }
  port->firstConnectSeconds = 0;
  port->open(SerialParams{}, 1024);

  uint64_t connection = 1;
  size_t said = 0;
  for (size_t at = 1; at + 2 <= size;) {
    const uint8_t control = data[at];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    std::string bytes(reinterpret_cast<const char*>(data) + at + 2, n);
    at += 2 + n;
    switch (control & 3) {
      case 0:
        port->write(bytes);
        break;
      case 1:
        link.queued.push_back(LinkBytes{connection, bytes, false});
        break;
      case 2:
        link.queued.push_back(LinkBytes{++connection, bytes, false});
        break;
      default:
        link.linkUp = !link.linkUp;
        break;
    }
    if (control & 4) said += port->readAll().size();
    if (control >> 3) clock.advance((control >> 3) * 5.0);
    port->waiting();
  }
  said += port->readAll().size();
  check(said < (1u << 22), "bounded output");

  if (kiss) {
    KissDecoder decoder(4096);
    std::vector<std::string> frames;
    decoder.feed(link.written, frames);
    check(decoder.dropped() == 0, "a bad KISS frame went out");
    for (const std::string& frame : frames) {
      std::string line, why;
      check(ax25MonitorLine(frame, line, &why), "a frame that is not a UI frame went out");
    }
  } else {
    size_t at = 0;
    for (size_t eol; (eol = link.written.find("\r\n", at)) != std::string::npos; at = eol + 2) {
      std::string_view line(link.written.data() + at, eol - at);
      check(line.find_first_of("\r\n") == std::string_view::npos, "line end inside an APRS-IS line");
    }
    check(at == link.written.size(), "an APRS-IS line without its end");
  }
  return 0;
}
