#pragma once
// The TNC's text command interface on serial channel 1.
#include <string>
#include <string_view>

namespace kivo {

struct Kivo;

void sendTnc(Kivo& kivo, std::string_view text);  // text + CR
void sendCtrlC(Kivo& kivo);
void writeTnc(Kivo& kivo, std::string_view bytes);  // exactly these bytes
void pacedWait(Kivo& kivo, double seconds);
// Drops the TNC's pending answers; monitored frames among them are set aside.
void flushTnc(Kivo& kivo);
// Next line into kivo.tnc.lineText; lineTimedOut when it ran out of time.
// CR, LF or CR LF ends a line.
void readTncLine(Kivo& kivo, double timeout);
// The next monitored line for the classifier (readTncLine with its second),
// noting when it came and counting it.
const std::string& readMonitoredLine(Kivo& kivo);
// The TNC's answer to a command into kivo.tnc.lineText: the next line that
// is not a monitored frame, or at the timeout what waits without a line end
// (the "cmd:" prompt has none). Monitored frames read meanwhile, and one
// glued behind a "cmd:" prompt, are set aside as received traffic; a frame
// whose end has not come yet stays in the line buffer.
void readTncReply(Kivo& kivo, double timeout);
// True for a line that reads as a monitored frame ("CALL>DEST...:text").
bool looksMonitored(std::string_view line);
// The command exchange is over: the lines it set aside go back in front of
// what came after them, to be classified in the order they arrived.
void endTncExchange(Kivo& kivo);
// After the background step: a TNC held in command mode by a dialogue is
// put back there if the step sent anything.
void leaveTncCommandMode(Kivo& kivo);
// The last line read (or typed answer) and whether its read ran out of
// time: work that reads lines of its own puts them back afterwards.
struct TncLineMark {
  std::string lineText;
  bool lineTimedOut = false;
};
TncLineMark markTncLine(const Kivo& kivo);
void restoreTncLine(Kivo& kivo, const TncLineMark& mark);
// Forgets the last line read, and a typed answer with it.
void clearTncLine(Kivo& kivo);
// The call the TNC is given (MYCALL) at its set-up and with each beacon.
void setTncCall(Kivo& kivo, const std::string& call);
// True when a whole line waits in the line buffer.
bool tncLineWaiting(const Kivo& kivo);
// Shows the overflow notice when the TNC port lost received bytes, and
// drops the line cut by the loss on both sides of the gap.
void takeTncOverflow(Kivo& kivo);
void initTnc(Kivo& kivo);
void readUnprotoPath(Kivo& kivo);
void changeUnprotoPath(Kivo& kivo);
void setAliasWide(Kivo& kivo);
// Sends the UNPROTO command again with the destination of the current mode.
void setTncDestination(Kivo& kivo);
// The quit dialogue and TNC restore; true when the operator confirmed.
bool restoreTncAtQuit(Kivo& kivo);

}  // namespace kivo

namespace kivo {
// Puts the operator's own TNC settings back (beacon every `beaconEvery`,
// the path reset from a gateway, the lines of RESTORE.TNC); used by the
// quit dialogue and when the station is stopped without it.
void restoreTncSettings(Kivo& kivo, const std::string& beaconEvery);
}  // namespace kivo
