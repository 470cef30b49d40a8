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
// Echo on the status row (row 25) from `column`.
void ShowStatusRow(Kivo& kivo, int column, const std::string& text);
// The newest ALL entry on the status row and in Morse (CW switch on).
void EchoNewEntry(Kivo& kivo);

}  // namespace kivo
