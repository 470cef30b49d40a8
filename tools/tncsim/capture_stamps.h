#pragma once
// Report time stamps in a played capture. A capture is recorded on one day;
// played on another, its "/DDHHMM/" stamps would make every report look two
// days old. The simulator moves them to the time the line is played.
#include <cstdint>
#include <string>
#include <vector>

namespace kivo {

// Where the capture's own clock starts: its earliest "DDHHMM" report stamp
// in minutes (day * 1440 + hour * 60 + minute) and its earliest $GPRMC time
// in seconds of the day; -1 where the capture holds none.
struct CaptureBase {
  int stampMinutes = -1;
  int rmcSeconds = -1;
};
CaptureBase captureBase(const std::vector<std::string>& lines);

// The line with its stamps moved: a report stamp `k` minutes after the base
// becomes `startMicros` plus `k` minutes, but never later than `nowMicros`
// (local microseconds since 1970, as the clock gives them); a $GPRMC
// sentence gets its time and date moved the same way, to the second, and
// its checksum made again. Only the payload (after the first ":") is
// touched; a report stamp keeps its type character and the "/" or "z"
// after it.
std::string restampLine(const std::string& line, const CaptureBase& base, int64_t startMicros, int64_t nowMicros);

}  // namespace kivo
