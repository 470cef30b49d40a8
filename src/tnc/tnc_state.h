#pragma once
// TNC link state and the transmission schedule.
#include <string>

namespace kivo {

struct TncLink {
  std::string lineBuffer;  // received but not yet returned as a line
  std::string lineText;    // the last line read (and typed answers)
  int lineTimedOut = 0;
  std::string myAlias = "RELAY";
  int afterCutover = 0;
  std::string myCall;
  double lastLineTime = 0;  // when the last line was taken from the TNC
};

struct Schedule {
  double beaconPeriod = 120;
  double positionPeriod = 30;
  double nextBeaconTime = 0;
  double nextPositionTime = 0;
  std::string forceTx;
};

}  // namespace kivo
