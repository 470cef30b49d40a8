#pragma once
// The received-line classifier.
namespace kivo {

struct Kivo;

// Reads and handles complete lines waiting on the TNC port.
void ProcessTncInput(Kivo& kivo);

}  // namespace kivo
