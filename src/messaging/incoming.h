#pragma once
// Messages heard on the channel.
#include <string>

namespace kivo {

struct Kivo;

// A payload whose tenth character is ":" from `paddedSender` (the source
// call padded to 9); `colonPosition` is the colon that ends the header.
// Messages to this station are stored and acknowledged (or rejected) at
// once, acknowledgements release the next message to their sender,
// bulletins are filed and other stations' traffic goes to the mail log.
// Returns true when a new message to this station was stored; messageLine
// is the sender padded to 9, ":" and up to 67 characters of the text.
bool HandleIncomingMessage(Kivo& kivo, const std::string& line, int colonPosition, const std::string& paddedSender,
                           std::string& messageLine);

}  // namespace kivo
