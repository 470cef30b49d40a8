#pragma once
// GPS and LORAN input on the sensor port (or the TNC port in single-port mode).
namespace kivo {

struct Kivo;

// Reads what waits on the sensor port and decodes the NMEA sentences.
void ReadGpsPort(Kivo& kivo);
// Completes a buffered fix once its sentences are all in.
void CommitPendingFix(Kivo& kivo);
// Writes the own position for an external street-atlas program.
void WriteStreetsFile(Kivo& kivo);

}  // namespace kivo
