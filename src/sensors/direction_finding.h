#pragma once
// Direction finding: the Doppler DF units on the sensor port and the typed
// beam heading of a directional antenna.
#include <string>

namespace kivo {

struct Kivo;

// Reads the direction finder on the sensor port.
void ReadDfUnit(Kivo& kivo);
// Drops a beam heading older than three hours (hourly tick).
void CancelOldBeamHeading(Kivo& kivo);
// OPERATIONS B: a typed beam heading for the own station.
void BeamHeadingOwn(Kivo& kivo);
// The typed beam heading written into a station record (80 columns):
// heading, quality, temporary or permanent, and the frequency.
void BeamHeadingEntry(Kivo& kivo, std::string& record);

// The bearing text of one poll, "BBB/H0Q", or "none" without a usable
// sample. `dfAttached` 99 reads the Doppler Systems decimal stream, anything
// else the X9DFU one-character samples; `data` is what the unit sent.
std::string DfResult(Kivo& kivo, const std::string& data);

}  // namespace kivo
