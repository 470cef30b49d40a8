#pragma once
// Terminal (COMM) mode: the operator types straight to the TNC or to the
// device on the sensor port. Packet processing waits meanwhile.
#include <string>

namespace kivo {

struct Kivo;

// OPERATIONS menu C: asks which port and runs its terminal.
void commMode(Kivo& kivo);
// The terminal on the sensor port (GPS, weather station or DF); returns at
// once when none is configured.
void sensorTerminal(Kivo& kivo);
// The TNC terminal, headed by `header` (a connect notice, or empty). A
// header starting "*** CONN" puts the TNC into converse mode on the
// connection.
void tncTerminal(Kivo& kivo, const std::string& header);
// Seconds without a key before the TNC terminal closes by itself.
double idleTimeout(const Kivo& kivo);

}  // namespace kivo
