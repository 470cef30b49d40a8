#pragma once
// GPS and LORAN input on the sensor port (or the TNC port in single-port mode).
#include <string>

namespace kivo {

struct Kivo;

// Reads what waits on the sensor port and decodes the NMEA sentences.
void ReadGpsPort(Kivo& kivo);
// Completes a buffered fix once its sentences are all in.
void CommitPendingFix(Kivo& kivo);
// Writes the own position for an external street-atlas program.
void WriteStreetsFile(Kivo& kivo);

// Position entry (INPUT POSITION menu and the Ins key).
void FixOwnPosition(Kivo& kivo);
void EnterObjectPosition(Kivo& kivo);
void AddObjectAtPosition(Kivo& kivo, const std::string& positionText);
// mode "FIX", "ADD" or "MOVE": new symbol, course, speed and comment.
void EditStationEntry(Kivo& kivo, int index, const std::string& mode);
// GPS OPTIONS I and T.
void toggleInfoGga(Kivo& kivo);
void requestGpsTimeSync(Kivo& kivo);

}  // namespace kivo
