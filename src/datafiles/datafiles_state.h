#pragma once
// State of this subsystem, held in the station value.
#include <string>

namespace kivo {

struct DataFiles {
  // Name (without folder) of the last backup loaded whose name begins with
  // "FREQ" or "HF"; FILE-SAVE proposes it again. Empty until then.
  std::string lastLoadedName;
  std::string lastLoggedEntry;  // ALL entry remembered at the last beacon-log write
  int logForce = 0;             // write the next log even with logging off
};

}  // namespace kivo
