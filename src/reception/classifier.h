#pragma once
// The received-line classifier: assembles the TNC's monitor lines, splits
// their headers, keeps the per-station bookkeeping of every heard packet
// and hands each payload to the decoder of its kind.
#include <string>

#include "reception/received_line.h"

namespace kivo {

struct Kivo;

// Reads and handles lines while characters wait on the TNC port; a connect
// notice as the last line read starts terminal mode.
void ProcessTncInput(Kivo& kivo);
// A connect notice was the last line read: starts terminal mode, unless a
// dialogue is waiting (the main loop starts it when the dialogue is done).
void startTerminalOnConnect(Kivo& kivo);
// The longest received line classified; a longer one is ignored ("Long").
// Today's mode takes what APRS-IS carries.
constexpr int classicLineLimit = 128;
constexpr int modernLineLimit = 512;
int receivedLineLimit(const Kivo& kivo);
// Classifies one received line (everything after reading it); the decoders
// take it as a ReceivedLine and rewrite it there as they need.
void classifyLine(Kivo& kivo, const std::string& line);
// Splits the monitor header of line.text (line.length long) into its
// sourceCall, destinationPrefix, headerEnd and colonPosition. Returns false
// for a line to ignore, with the reason in reception.receiveTag.
bool ParseMonitorHeader(Kivo& kivo, ReceivedLine& line);
// Turns an object report into a line of the object's own.
void RewriteObjectLine(ReceivedLine& line);
// Recognises GGA fields sent without "$GPGGA," and puts the prefix back.
void DetectBareGga(ReceivedLine& line);
// Brings the own transmissions forward after a query (factor 1), or by the
// fixed delay only (factor 0).
void ScheduleQueryReply(Kivo& kivo, int factor);
// Echo on the status row (row 25) from `column`.
void ShowStatusRow(Kivo& kivo, int column, const std::string& text);
// Screen echo of a stored entry: kind "Bcn" for LATEST entry `index`,
// "Pos" for P-list entry `index`. A `repeated` text (a beacon heard again)
// changes a list screen's row but leaves the row-24 echo alone.
void ShowReceivedEntry(Kivo& kivo, const std::string& text, const std::string& kind, int index,
                       bool repeated = false);
// The newest ALL entry on the status row and in Morse (CW switch on).
void EchoNewEntry(Kivo& kivo);

}  // namespace kivo
