#pragma once
// Lets an idle main loop sleep until input arrives instead of waking often to
// look: whoever receives bytes or keys calls wakeForInput(), and the loop
// waits with waitForInput() up to the next thing it has due.
#include <cstdint>

namespace kivo {

class Display;

// Counts arrivals; take it before looking at the inputs, hand it to the wait.
uint64_t inputMark();
// Something arrived (bytes in a receive buffer, a key). Any thread.
void wakeForInput();
// Waits up to `seconds` unless something arrived since `mark`. With a
// window, window events wake it as well (and are handled there).
void waitForInput(Display* display, uint64_t mark, double seconds);
// A window that waits on its own events installs how to wake it from
// another thread (null to remove).
void setWindowWaker(void (*waker)());
// The window saw the wake its waker sent.
void windowWakeSeen();

}  // namespace kivo
