#pragma once
// TNC link state and the transmission schedule.
#include <cstdint>
#include <string>

namespace kivo {

struct TncLink {
  std::string lineBuffer;  // received but not yet returned as a line
  std::string lineText;    // the last line read (and typed answers)
  bool lineTimedOut = false;
  // Bytes were lost: what arrives up to the next line end is the cut rest
  // of a line and is dropped.
  bool skipToLineEnd = false;
  std::string myAlias = "RELAY";
  bool afterCutover = false;
  std::string myCall;
  std::string refusedCallTold;  // a call the TNC refused, told once
  // Monitored lines read while waiting for the TNC's answer to a command,
  // each ended by CR: received traffic, classified once the exchange is over.
  std::string setAside;
  // A dialogue holds the TNC in command mode while the operator types: what
  // the station sends meanwhile goes out in converse mode, and the TNC is
  // put back into command mode afterwards.
  int commandModeHeld = 0;
  bool conversingForStep = false;
  double lastLineTime = 0;       // when the last line was taken from the TNC
  uint64_t linesClassified = 0;  // lines handed to the classifier since start
};

// A transmission asked for out of its turn: the X command forces every
// transmission now, T the messages waiting for their ack (while the message
// window is shown).
enum class Force { None, All, Messages };

// The decaying transmission schedule. Times are clock values (seconds
// since midnight), periods are seconds. The per-object periods and due
// times live with the P-list, the per-message ones (and the message
// step's wake time) with the outgoing messages.
struct Schedule {
  double beaconPeriod = 120;
  double positionPeriod = 30;
  double nextBeaconTime = 0;
  double nextPositionTime = 0;
  double nextObjectWake = 0;      // earliest future due time of any object
  bool objectsPresent = false;    // at least one object is being transmitted
  std::string lastPositionText;   // the last own position report built
  std::string pendingTncCommand;  // sent in command mode with the next beacon
  double lastScheduleCheck = 0;   // clock at the previous pass (midnight test)
  // A query has set the next beacon (position) and it has not gone out
  // since: later queries may bring it forward but not put it off again.
  bool beaconHeldByQuery = false;
  bool positionHeldByQuery = false;
  // Asked for by a menu's answer and made at the next pass (requestTransmit).
  Force forceTx = Force::None;
};

}  // namespace kivo
