#include "base/core_fields.h"

#include <memory>

#include "platform/screen.h"

namespace kivo {

void holdScreen(CoreState& c, const Screen& screen) {
  if (!c.heldScreen) c.heldScreen = std::make_shared<Screen>();
  *c.heldScreen = screen;
  c.screenHeld = true;
}

void releaseHeldScreen(CoreState& c, Screen& screen) {
  if (c.screenHeld) screen = *c.heldScreen;  // (a fatal page lets go of it)
  c.screenHeld = false;
}

}  // namespace kivo
