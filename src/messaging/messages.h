#pragma once
// Messages, acknowledgements, bulletins and mail.
namespace kivo {

struct Kivo;

// The hourly "TIME*TICK:" mark in the mail log.
void hourlyTimeMark(Kivo& kivo);

}  // namespace kivo
