#include "sensors/nmea.h"

#include "core/kivo.h"
#include "core/text.h"

namespace kivo {

// The GPS work fills these in; until then only the sentence name is read.
std::string ParseNmeaSentence(Kivo&, const std::string& line, int offset, const std::string&) {
  return mid(line, offset + 4, 3);
}
void HandleVtg(Kivo&, const std::string&, int, const std::string&) {}

}  // namespace kivo
