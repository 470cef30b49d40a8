#pragma once
// Today's APRS on the way out (CONTROLS M, --modern-formats): the frames the
// scheduler and the message code build in the station's own layout are
// written in their standard form just before they go to the TNC, so that
// today's stations and digipeaters can use them. With the switch off every
// frame goes out exactly as built.
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;

enum class FrameKind {
  Beacon,        // the beacon record from its type column: a status report
  Position,      // the own station record from column 18
  Object,        // name(9) + "*" or "_" + the P-list record from column 19
  Message,       // addressee(9) + ":" + text (+ "{" number), acks and rejects too
  Ping,          // the test packet: a status report
  TncBeacon,     // the position text the TNC's own beacon is to carry (no time)
  GridPosition,  // grid-square reporting: the own station record from column 18
};

// What the writer needs of the clock: the station's local DDHHMM now, the
// UTC offset (hours, local minus UTC) and the days of this month and of the
// one before it, for a UTC date that crosses a month end.
struct SendClock {
  std::string dtg;
  double utcOffset = 0;
  int monthDays = 31;
  int previousMonthDays = 31;
};
SendClock sendClockOf(Kivo& kivo);

// The destination call the station puts in every frame it sends.
std::string destinationCall(const Kivo& kivo);

// The standard form of one frame; empty when the frame cannot be written
// in it (a broken position, a message without its ":").
std::string standardFrame(FrameKind kind, std::string_view text, const SendClock& clock);

// Sends one frame to the TNC: as built with the switch off, in its standard
// form with it on (a frame with no standard form is not sent).
void sendFrame(Kivo& kivo, FrameKind kind, const std::string& text);

// True when the TNC port is an APRS-IS connection: its servers take no
// general "?APRS?" queries.
bool tncIsAprsIs(Kivo& kivo);

}  // namespace kivo
