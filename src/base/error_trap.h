#pragma once
// The station's one error trap: a failing file or serial operation hands its
// error number here; the trap shows its notice at row 1, column 60, records
// lastErrorCode, and the caller goes on with its next step.
#include <string>

namespace kivo {

struct Kivo;

// A fault in the station itself (the other numbers are the devices' own,
// in platform/files.h and platform/serial.h).
constexpr int errSyntax = 2;

// What the caller does after the trap.
enum class TrapAction { Continue, Retry, Fatal };

TrapAction trapError(Kivo& kivo, int code);
// The same for a failing operation on the file `fileName`, which the notice names.
TrapAction trapFileError(Kivo& kivo, const std::string& fileName, int code);

// The notice texts by error number ("-NotFound" etc.), for tests and notices.
std::string errorNoticeText(const Kivo& kivo, int code);

}  // namespace kivo
