// libFuzzer target: arbitrary bytes from a KISS TNC. They go through the
// KISS decoder in chunks (the first byte chooses the chunk size), and every
// frame it returns becomes a monitor line. A frame must never come back
// longer than the decoder's limit, and a monitor line must be one line:
// no byte of the frame may end it or start another.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_rig.h"
#include "platform/kiss.h"

using namespace kivo;
using kivo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 64;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  KissDecoder decoder(512);
  std::vector<std::string> frames;
  for (size_t at = 0; at < bytes.size(); at += chunk) decoder.feed(std::string_view(bytes).substr(at, chunk), frames);
  for (const std::string& frame : frames) {
    check(!frame.empty() && frame.size() <= 512, "frame size");
    std::string line, why;
    if (!ax25MonitorLine(frame, line, &why)) {
      check(!why.empty(), "refusal without a reason");
      continue;
    }
    check(line.find('>') != std::string::npos && line.find(':') != std::string::npos, "monitor header");
    check(line.find_first_of("\r\n") == std::string::npos, "line end inside a monitor line");
    // What goes out again round-trips through the encoder and decoder.
    KissDecoder again;
    std::vector<std::string> back;
    again.feed(kissEncode(frame), back);
    check(back.size() == 1 && back[0] == frame, "KISS round trip");
  }
  return 0;
}
