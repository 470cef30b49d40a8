#include "messaging/messages.h"

#include "core/kivo.h"

namespace kivo {

// The messaging work fills this in.
void hourlyTimeMark(Kivo&) {}

}  // namespace kivo
