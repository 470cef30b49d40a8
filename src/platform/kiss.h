#pragma once
// A KISS TNC behind COM1: a software TNC such as Dire Wolf on TCP, or a
// serial KISS TNC. The device speaks the text-mode TNC dialogue to the
// station, turns every converse-mode line into an AX.25 UI frame in a KISS
// data frame, and every received UI frame into a TNC-2 monitor line.
//
// Device texts: kiss-tcp:HOST:PORT and kiss:/dev/ttyUSB0[@BAUD] (9600).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_link.h"
#include "platform/tnc_emulation.h"

namespace kivo {

constexpr unsigned char kissFend = 0xC0, kissFesc = 0xDB, kissTfend = 0xDC, kissTfesc = 0xDD;

// One AX.25 address field: six characters shifted left one bit, blank
// padded, then the SSID byte (0x60 | SSID << 1, bit 7 the C/H bit, bit 0
// set on the last address). False when `call` is not a callsign.
bool encodeAx25Address(std::string_view call, bool highBit, bool last, std::string& out);

// A UI frame (control 0x03, PID 0xF0) from `source` to `destination` over
// the digipeaters, without the FCS (KISS carries none). False when any
// call is not one or there are more than 8 digipeaters.
bool encodeUiFrame(const std::string& source, const std::string& destination,
                   const std::vector<std::string>& digipeaters, std::string_view info, std::string& frame);

// FEND, the command byte (data on port 0), the escaped frame, FEND.
std::string kissEncode(std::string_view frame, int port = 0);

// The TNC-2 monitor line of a UI frame: SOURCE>DEST,DIGI1*,DIGI2:payload,
// the "*" after the last digipeater that has repeated it. False (with the
// reason) for anything but a well-formed UI frame with PID 0xF0.
bool ax25MonitorLine(std::string_view frame, std::string& line, std::string* why = nullptr);

// Takes a KISS byte stream in pieces and gives the data frames in it. A
// frame longer than `maxFrame`, one with a bad escape and bytes before the
// first FEND are dropped and counted; frames that are not data frames
// (TNC parameter commands) are skipped.
class KissDecoder {
public:
  explicit KissDecoder(size_t maxFrame = 1024) : maxFrame_(maxFrame) {}
  void feed(std::string_view bytes, std::vector<std::string>& frames);
  // Forgets a half-received frame (a new connection begins).
  void reset();
  uint64_t dropped() const { return dropped_; }

private:
  void endFrame(std::vector<std::string>& frames);
  size_t maxFrame_;
  std::string frame_;
  bool inFrame_ = false;  // a FEND has been seen
  bool escape_ = false;
  bool bad_ = false;   // the frame being received will be dropped
  bool junk_ = false;  // bytes outside any frame
  uint64_t dropped_ = 0;
};

class KissTncPort final : public EmulatedTncPort {
public:
  KissTncPort(Clock& clock, std::unique_ptr<ByteLink> link, std::string name);
  std::string describe() const override { return name_; }
  // Received frames dropped as malformed, too long or not UI/0xF0.
  uint64_t droppedFrames() const { return decoder_.dropped() + refused_; }

protected:
  void received(std::string_view bytes, bool fresh) override;
  int transmitText(const std::string& text) override;

private:
  std::string name_;
  KissDecoder decoder_;
  uint64_t refused_ = 0;
};

// Makes the port behind kiss-tcp:HOST:PORT or kiss:PATH[@BAUD]; null with
// a message when the text is not one.
std::unique_ptr<SerialPort> makeKissPort(const std::string& device, Clock& clock, std::string& error);

}  // namespace kivo
