#pragma once
// What the operator is told about the station's ports: why one did not
// open (in words to act on), when a network link drops and comes back,
// and what a device has to say (a server that refused the login). Each
// goes on screen as a row-1 notice and, in full, to the devices' report.
#include <string>

namespace kivo {

struct Kivo;

// The short row-1 notice for a port that did not open, from the system's
// reason ("COM1", "/dev/ttyUSB0: No such file or directory" gives
// " COM1 no such device"), and in `hint` what the operator can do.
std::string portProblemNotice(const std::string& portName, const std::string& why, std::string& hint);

// Reports a channel that did not open (called by the start-up).
void reportPortError(Kivo& kivo, int channel);
// Shows the start-up's port problems again once the start-up screens are
// drawn over the first notice.
void showPortProblems(Kivo& kivo);
// Looks at both channels: link down, link back, device notices.
void watchLinks(Kivo& kivo);
// Puts the last port or link notice back over the status box for a few
// seconds after it came, so the operator has time to read it.
void keepPortNotice(Kivo& kivo);
constexpr double portNoticeSeconds = 10;

// True for the devices reached over a network (kiss-tcp:, aprsis:, gpsd:,
// tcp:), from the port's description.
bool isNetworkLink(const std::string& description);

}  // namespace kivo
