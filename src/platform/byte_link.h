#pragma once
// The byte link under the KISS, APRS-IS and gpsd devices: a TCP connection
// (or a serial KISS TNC) that a reader thread keeps up, reconnecting with a
// growing pause after each failure (the same Backoff as the tcp: TNC port). Received bytes wait in a bounded buffer,
// tagged with the connection they came on, so a decoder can start afresh
// when a new connection begins instead of gluing two streams together.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/serial.h"

namespace kivo {

// Pauses between reconnection attempts, the one rule of every network
// link (tcp:, kiss-tcp:, aprsis:, gpsd): `base` (1 s) after a connection
// that stayed up, doubling after every failure up to `cap` (30 s).
class Backoff {
public:
  // A connection that lasted this long was a good one: the next failure
  // starts the pauses from the base again.
  static constexpr double stableSeconds = 20;

  Backoff(double base = 1.0, double cap = 30.0) : base_(base), cap_(cap), next_(base) {}
  // The pause before the next attempt; the one after it is twice as long.
  double next();
  // The pause after a connection that was up for `upSeconds` went down.
  double afterDrop(double upSeconds) {
    if (upSeconds >= stableSeconds) reset();
    return next();
  }
  void reset() { next_ = base_; }
  void set(double base, double cap) {
    base_ = base;
    cap_ = cap < base ? base : cap;
    next_ = base_;
  }
  double base() const { return base_; }
  double cap() const { return cap_; }

private:
  double base_, cap_, next_;
};

// Splits "HOST:PORT" ("[v6-address]:PORT" too); false when it is not that.
bool splitHostPort(const std::string& text, std::string& host, std::string& port);

struct LinkBytes {
  uint64_t connection = 0;  // 1 for the first connection, then counting up
  std::string bytes;
  bool afterLoss = false;  // bytes were dropped just before these
};

class ByteLink {
public:
  virtual ~ByteLink() = default;
  // Starts keeping the link up (returns at once). Restarting a running
  // link does nothing.
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool up() const = 0;
  // Writes all bytes; errDeviceIo while the link is down or when it fails.
  virtual int write(std::string_view bytes) = 0;
  // Everything received since the last call, in order.
  virtual std::vector<LinkBytes> take() = 0;
  // Returns and clears the flag raised when received bytes were dropped.
  virtual bool takeOverflow() = 0;
  // Bytes sent first on every new connection (a login); when the link is
  // up and has sent nothing of the kind yet, they are sent now.
  virtual void setGreeting(const std::string& bytes) = 0;
  // Blocks up to `seconds` (real time) for the first connection attempt to
  // end; true when the link is up.
  virtual bool waitForFirstAttempt(double seconds) = 0;
  virtual bool waitForData(double seconds) = 0;
  virtual bool waitForLink(bool up, double seconds) = 0;
  virtual void setRetry(double base, double cap) = 0;
  // Gives up the present connection as dead (`why` becomes the error
  // text); the link then reconnects after its usual pause.
  virtual void dropConnection(const std::string& why) { (void)why; }
  // Connections made so far (a serial line counts as one).
  virtual uint64_t connections() const { return 0; }
  virtual std::string describe() const = 0;
  virtual std::string errorText() const = 0;
};

// What a TCP link does when `capacity` bytes wait untaken: stop reading
// until some are taken, so the peer's sending is slowed by TCP itself
// (nothing is lost), or go on reading and drop what does not fit (for a
// live sensor whose old readings are worth less than new ones).
enum class WhenFull { Pause, Drop };

// A TCP client link. `capacity` bounds the bytes waiting to be taken.
std::unique_ptr<ByteLink> makeTcpLink(const std::string& host, const std::string& port, size_t capacity,
                                      WhenFull whenFull = WhenFull::Pause);
// A serial device (termios) link at a baud rate; null with a message when
// the path is not one.
std::unique_ptr<ByteLink> makeSerialLink(const std::string& path, int baud, size_t capacity, std::string& error);

// Writes all of `bytes` to a non-blocking descriptor, waiting up to
// `stallMillis` whenever it is full: with send() and MSG_NOSIGNAL on a
// socket (a closed peer gives EPIPE, not SIGPIPE), with write() otherwise.
// On Lost, `err` holds the system's error, or 0 when the descriptor
// reported a hang-up or an error without one.
enum class WriteOutcome { Written, Stalled, Lost };
WriteOutcome writeAll(int fd, std::string_view bytes, bool socket, int stallMillis, int& err);

}  // namespace kivo
