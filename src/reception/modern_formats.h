#pragma once
// Today's position formats, decoded on request (CONTROLS M, --modern-formats):
// "=" positions, alternate symbol tables and overlays, zulu and HHMMSS time
// stamps, ";" objects and ")" items, compressed positions and Mic-E. Each is
// rewritten into the layout the station's own decoders read, so that the
// P-list record, the comment filing and everything after them stay the
// station's own. The received symbol table character is kept (column 34).
#include <string>
#include <string_view>

#include "reception/received_line.h"

namespace kivo {

struct Kivo;

// "/" primary table, "\" alternate, or an overlay "A"-"Z" / "0"-"9".
bool isSymbolTable(char c);

// The time the translation needs: the station's DDHHMM (local) and the UTC
// offset (hours, local minus UTC) for turning zulu time stamps local.
struct ModernClock {
  std::string dtg;
  double utcOffset = 0;
};

// The payload rewritten into the station's own layout:
//   "!" + position (+ "CCC/SSS" and a blank) + comment      for "!", "=" and Mic-E,
//   type + DDHHMM + "/" + position + comment                for "/" and "@",
//   name(9) + "*" or "-" + DDHHMM or "******" + "/" + ...   for objects and items,
// where position is DDMM.mmN + table + DDDMM.mmW + symbol. Empty when the
// payload is none of these formats or any of its fields is out of range.
// `destination` is the frame's destination (Mic-E carries its latitude there).
std::string translateModernPayload(std::string_view payload, std::string_view destination, const ModernClock& clock);

// True for a Mic-E data type byte ("`", "'", 0x1c, 0x1d).
bool isMicEType(char c);

// With the switch on, the header filter passes a frame whose payload is one
// of these formats (or any Mic-E frame) whatever its destination. Reads the
// line's headerEnd and colonPosition; keeps the translation in the line.
bool modernPayloadAccepted(const Kivo& kivo, ReceivedLine& line);

// The classifier's one call: rewrites the payload of line.text into the
// station's layout. True when it did (the line is then a modern one, whose
// table character may be other than "/").
bool rewriteModernLine(const Kivo& kivo, ReceivedLine& line);

}  // namespace kivo
