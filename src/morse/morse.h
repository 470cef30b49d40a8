#pragma once
// The Morse sender: announces texts on the local speaker (nothing goes out
// on the radio).
#include <string>

namespace kivo {

struct Kivo;

// Sends `text` in Morse; one unit lasts speed / 15 clock ticks (15 gives
// one tick). Shows the "Sending CW" notice while the tones are queued.
// Positions 13-28 are left out unless the 14th character is ":", so an ALL
// entry announced as "de " + entry is sent without its time and report
// header, while a message is sent whole.
void SendMorse(Kivo& kivo, const std::string& text, double speed);

}  // namespace kivo
