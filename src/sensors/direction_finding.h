#pragma once
namespace kivo {

struct Kivo;

// Reads the direction finder on the sensor port.
void ReadDfUnit(Kivo& kivo);
// Drops a beam heading older than three hours (hourly tick).
void CancelOldBeamHeading(Kivo& kivo);

}  // namespace kivo
