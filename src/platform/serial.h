#pragma once
// Serial ports as the station opens them: by their DOS names COM1: and COM2:
// with a parameter text like "COM1:9600,N,8,1,CS0,DS0,CD0" and a receive
// buffer size. What each name really is (a termios device, a pseudo-terminal,
// a TCP link or the built-in TNC simulator) is chosen on the command line.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class Clock;

// Error numbers the serial layer reports to the error trap.
constexpr int errDeviceIo = 57;
constexpr int errBufferOverflow = 69;
constexpr int errBadFileNumber = 52;

// Modem-control register bits of the old UART.
constexpr int mcrDtr = 1;
constexpr int mcrRts = 2;

// A bounded byte buffer filled by a reader thread (or a test) and drained
// by the station, like the PC's interrupt-driven receive buffer. When it is
// full, further bytes are dropped and the overflow flag is raised.
class RingBuffer {
public:
  explicit RingBuffer(size_t capacity = 2048);
  void setCapacity(size_t capacity);  // empties it
  size_t capacity() const;
  // Stores as much as fits; returns how many bytes were stored.
  size_t push(std::string_view bytes);
  size_t size() const;
  std::string takeAll();
  void clear();
  // Returns and clears the overflow flag.
  bool takeOverflow();
  // True when the last byte dropped ended a line: what comes next starts
  // a new one.
  bool lossEndedALine() const;

private:
  size_t pushLocked(std::string_view bytes);

  mutable std::mutex mutex_;
  std::vector<char> data_;
  size_t head_ = 0, count_ = 0;
  bool overflow_ = false;
  char lastDropped_ = 0;
};

// Baud rate, parity etc. read from a parameter text.
struct SerialParams {
  std::string portName;  // "COM1" or "COM2"
  int baud = 9600;
  char parity = 'N';
  int dataBits = 8;
  int stopBits = 1;
};
// Parses "COM1:9600,N,8,1,CS0,DS0,CD0"; false when it cannot.
bool parseSerialParams(std::string_view text, SerialParams& out);

class SerialPort {
public:
  virtual ~SerialPort() = default;
  // Opens the link. Returns 0, or an error number for the trap.
  virtual int open(const SerialParams& params, size_t bufferSize) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Characters waiting in the receive buffer.
  virtual size_t waiting() = 0;
  // Takes everything waiting.
  virtual std::string readAll() = 0;
  // Writes the bytes as they are. Returns 0 or an error number.
  virtual int write(std::string_view bytes) = 0;
  // Returns and clears the receive-overflow flag.
  virtual bool takeOverflow() = 0;
  // True when a loss drops whole lines only (devices that build the lines
  // themselves); a byte stream loses what happens to arrive, mid-line too.
  virtual bool losesWholeLines() const { return false; }
  // After a loss: true when the last byte lost ended a line, so the bytes
  // after it begin a line instead of finishing a cut one.
  virtual bool lossEndedALine() const { return false; }
  // The UART modem-control register: bit 0 DTR, bit 1 RTS.
  virtual int readModemControl() = 0;
  virtual void writeModemControl(int value) = 0;
  // A short name for notices ("/dev/ttyUSB0", "pty /dev/pts/3", ...).
  virtual std::string describe() const = 0;
  // errDeviceIo while the device behind an open port has failed or is gone
  // (it is reopened in the background), else 0. What was received before
  // the failure can still be read.
  virtual int linkError() { return 0; }
  // Why the device last failed to open or went down, for notices.
  virtual std::string errorText() const { return {}; }
  // A message the device has for the operator (a server refused the
  // login, ...), once; empty when there is none.
  virtual std::string takeNotice() { return {}; }
  // True for a device that plays the TNC itself (KISS, APRS-IS): there is
  // no TNC whose own settings or beacon the station could change.
  virtual bool playsTnc() const { return false; }
  // True for a link that only listens (APRS-IS without a verified login).
  virtual bool receiveOnly() const { return false; }
  // How many times a network link has connected so far (0 for the rest):
  // a count that grew while the link looked up both times tells of an
  // outage too short to be seen down.
  virtual uint64_t connections() const { return 0; }
};

// The ports behind real devices (termios device, pty, TCP link). A reader
// thread fills the receive buffer; when the device fails or vanishes the
// port stays open, reads give what was buffered, writes give errDeviceIo,
// and the reader tries to open the device again: a termios device or a pty
// once a second, a TCP link with the pauses of every network link (1 s,
// doubling up to 30 s).
// open() of a device that is not there returns errDeviceIo the same way and
// keeps trying.
class LinkSerialPort : public SerialPort {
public:
  // Blocks up to `seconds` until bytes wait in the receive buffer.
  virtual bool waitForData(double seconds) = 0;
  // Blocks up to `seconds` until the link is up (or down); true if it is.
  virtual bool waitForLink(bool up, double seconds) = 0;
  // Pauses between attempts to reopen a failed device: `base` seconds,
  // doubling up to `cap` on a TCP link (1 and 30 by default); a device or
  // pty keeps to `base` (1).
  virtual void setRetry(double base, double cap) = 0;
  // The slave side of a pty port ("/dev/pts/3") once made, else empty.
  virtual std::string ptySlavePath() const = 0;
};

// Makes a real port from a device path, "pty" or "tcp:HOST:PORT" (HOST may
// be "[v6-address]"). Null with a message in `error` for any other text.
std::unique_ptr<LinkSerialPort> makeLinkSerialPort(const std::string& device, std::string& error);

// Makes the port behind a device text from the command line:
//   /dev/...           a termios device
//   pty                a pseudo-terminal (its slave path is printed)
//   tcp:HOST:PORT      a TNC reached over TCP
//   sim:[FILE][,opt..] the TNC simulator, made by `simulator`
// and today's links (kiss-tcp:, kiss:, aprsis:, gpsd); an aprsis: device
// without a passcode of its own or in the environment uses `savedPasscode`.
// Returns null with a message in `error` when the text is not understood.
// The simulator lives outside the platform; the program passes its maker.
using SimulatorPortMaker = std::unique_ptr<SerialPort> (*)(const std::string& options, Clock& clock,
                                                           std::string& error);
std::unique_ptr<SerialPort> makeSerialPort(const std::string& device, Clock& clock, std::string& error,
                                           SimulatorPortMaker simulator = nullptr,
                                           const std::string& savedPasscode = {});

// An in-memory port for tests: what the station writes is collected, what
// the far end sends is put into the receive buffer. A `farEnd` hook may
// answer writes as a TNC would.
class FakeSerialPort final : public SerialPort {
public:
  int open(const SerialParams& params, size_t bufferSize) override;
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  size_t waiting() override { return rx_.size(); }
  std::string readAll() override { return rx_.takeAll(); }
  int write(std::string_view bytes) override;
  bool takeOverflow() override { return rx_.takeOverflow(); }
  bool lossEndedALine() const override { return rx_.lossEndedALine(); }
  int readModemControl() override { return mcr_; }
  bool playsTnc() const override { return emulatesTnc; }
  bool emulatesTnc = false;  // stands in for a KISS or APRS-IS device
  void writeModemControl(int value) override;
  std::string describe() const override { return "fake"; }
  int linkError() override { return open_ && failWrite ? errDeviceIo : 0; }

  // Far end.
  void receive(std::string_view bytes) { rx_.push(bytes); }
  std::string written;                  // everything the station wrote
  std::vector<int> modemControlWrites;  // every value written to the register
  // Called with each write; may call receive() to answer.
  std::function<void(FakeSerialPort&, std::string_view)> farEnd;
  bool failOpen = false;   // open returns the I/O error
  bool failWrite = false;  // writes return the I/O error
  SerialParams params;
  size_t bufferSize = 0;

private:
  RingBuffer rx_{2048};
  bool open_ = false;
  int mcr_ = mcrDtr | mcrRts;
};

}  // namespace kivo
