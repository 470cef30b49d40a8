#pragma once
// State of this subsystem, held in the station value.
#include <map>
#include <string>

namespace kivo {

struct DataFiles {
  // Name (without folder) of the last backup loaded whose name begins with
  // "FREQ" or "HF"; FILE-SAVE proposes it again. Empty until then.
  std::string lastLoadedName;
  std::string lastLoggedEntry;  // ALL entry remembered at the last beacon-log write
  bool logForce = false;        // write the next log even with logging off
  // A log write that failed for lack of space waits for the next minute
  // (the date-time group it failed in), and the notice is given once.
  std::string diskFullDtg;
  bool diskFullTold = false;
  // Bytes of the beacon logs and track histories of each month folder
  // ("yyyy-mm"), LOGS and HSTS together: read from the disk at the first
  // log write, then kept up with what is written and removed.
  std::map<std::string, long long> monthBytes;
  bool monthBytesKnown = false;
  // The month folder made last, per top folder ("LOGS\\2027-01"), so the
  // folder is made once a month, not at every write.
  std::map<std::string, std::string> monthFolderMade;
  // The free-space warning is given once until the disk has room again;
  // the disk is looked at once a minute at most.
  bool diskLowTold = false;
  std::string diskCheckedDtg;
  int lastSaveError = 0;        // of the last backup save, 0 when it was written
  bool quitSaveFailed = false;  // BACKUP.BK could not be written at the end
};

}  // namespace kivo
