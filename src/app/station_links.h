#pragma once
// The devices behind the station's ports as station settings: what the
// station file saved applies unless the command line named a device for
// this run (which is then what a save keeps), and the first-run dialogue
// asks what is behind a port in today's words (a detected serial port, a
// KISS TNC over TCP, APRS-IS, gpsd).
#include <string>
#include <vector>

namespace kivo {

struct Kivo;

// Called once the station file is read and before the ports open.
void applySavedLinks(Kivo& kivo);

// Why a callsign or user id cannot be the station's, or "" when it can.
// Up to 9 characters: letters and digits, with at most one "-SSID".
std::string callsignProblem(const std::string& call);

// Why an APRS-IS passcode does not do ("" when it does; empty is receive only).
std::string passcodeProblem(const std::string& passcode);

// Asks what is behind the port ("COM1" or "COM2") the operator chose in the
// first-run dialogue, unless its device is fixed already (given on the
// command line, or made before the start). `gpsd` offers gpsd as well;
// `network` offers a KISS TNC over TCP and APRS-IS. The answer goes into
// the devices and the settings. Returns the device text chosen, or "" when
// the port keeps the device it had.
std::string askLinkDevice(Kivo& kivo, const std::string& portName, bool network, bool gpsd, bool evenIfFixed = false);

// SETUP L: asks again what is behind the TNC's port and, when the answer
// is new, closes the old device, opens the new one and sets the TNC up on
// it. Saved with SETUP SAVE.
void setupLinks(Kivo& kivo);

// True for a device text that plays a TNC itself (KISS, APRS-IS): TNC
// set-up, baud rate and TNC type mean nothing there.
bool isEmulatedTnc(const std::string& device);

// The saved or given device for a port name ("" for the built-in default).
std::string savedDevice(const Kivo& kivo, const std::string& portName);

}  // namespace kivo
