#pragma once
// Where beacon logs and track histories go: a folder per month under LOGS
// and HSTS ("LOGS\2027-01\BL021230.LOG"), since the file names carry only
// day, hour and minute and would repeat a month later. Old files kept flat
// in LOGS and HSTS still replay. The folders are held under a size and age
// budget, oldest month first; BAKS is never touched.
#include <string>
#include <vector>

namespace kivo {

struct Kivo;

// "LOGS\yyyy-mm\NAME" for a log written now, making the month folder when
// it is missing (a missing LOGS stays the error it always was).
std::string logFilePath(Kivo& kivo, const std::string& folder, const std::string& name);
// True for a month folder name, "yyyy-mm".
bool isMonthFolder(const std::string& name);
// The month folders of LOGS or HSTS, oldest first.
std::vector<std::string> monthFolders(const Kivo& kivo, const std::string& folder);
// The file a replay answer means: a bare name is looked for in the month
// folders, this month first, then newest first, then in HSTS itself; any
// other answer goes through PrefixPath as typed.
std::string historyFilePath(Kivo& kivo, const std::string& answer);
// The track history list: the files of the newest month holding any and
// of HSTS itself, then the earlier months by name.
void listHistoryFiles(Kivo& kivo);

// Before a log write: warns once when the disk holding the station folder
// has less than the floor free.
void checkDiskFloor(Kivo& kivo);
// After a log write of `bytes` into this month's folder: removes the oldest
// months (then the oldest files of this month) until the logs fit the budget.
void keepLogBudget(Kivo& kivo, long long bytes);

}  // namespace kivo
