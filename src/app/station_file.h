#pragma once
// The station file: what the 38-line configuration file has no line for
// (the device behind each port, the APRS-IS passcode, list capacity, log
// budget, window scale), as commented "key = value" lines in a file beside
// it, readable by its owner only because it may hold the passcode. A
// station without one starts with the defaults.
#include <string>
#include <vector>

namespace kivo {

struct Kivo;
struct Settings;
class Files;

// "\KIVO-KVO.CONF" beside "\CFIG506.KVO": the configuration's extension
// names the station file too, so "/XXX" set-ups keep theirs apart.
std::string stationFileName(const std::string& configFileName);

// Reads the station file into the settings. A missing file is no error;
// a line that does not read (unknown key, bad value) keeps the default and
// is named in `problems` ("line 4: ..."). Returns false when the file
// exists but cannot be read.
bool readStationFile(Kivo& kivo, std::vector<std::string>& problems);
// readStationFile at start-up: each problem goes to standard error, naming
// the file and line, and the station starts on the defaults for those keys.
void readStationSettings(Kivo& kivo);
// Writes every key with its comment (mode 0600). Returns 0 or the file
// layer's error number.
int saveStationFile(Kivo& kivo);

// The window settings of the station file of `configFileName`, read
// before the station starts (the window opens first); defaults when the
// file is missing or a line does not read.
void peekWindowSettings(const Files& files, const std::string& configFileName, int& scale, bool& fullScreen);
// Keeps the window as the operator left it: rewrites the station file with
// only window-scale and full-screen changed. Returns 0 or the error number.
int saveWindowSettings(const Files& files, const std::string& configFileName, int scale, bool fullScreen);

// The text form, for tests and the file itself.
std::string stationFileText(const Settings& st);
// Applies one "key = value" line; returns "" or why it did not apply.
// Blank lines and "#" comments apply as nothing.
std::string applyStationLine(Settings& st, const std::string& line);

}  // namespace kivo
