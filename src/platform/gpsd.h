#pragma once
// gpsd behind COM2: the device asks a gpsd daemon for the raw NMEA of its
// receivers and hands the sentences to the station, each ended with CR LF,
// as if a GPS were wired to the port. gpsd's own JSON reports are skipped.
// Sentences are handed over whole as far as the receive buffer has room;
// a few seconds' worth more wait in the device, and beyond that the oldest
// give way, since a fix is only worth its freshness and gpsd drops a client
// that stops reading.
//
// Device text: gpsd[:HOST:PORT] (localhost:2947).
#include <deque>
#include <memory>
#include <string>

#include "platform/byte_link.h"

namespace kivo {

constexpr const char* gpsdWatchCommand = "?WATCH={\"enable\":true,\"nmea\":true}\n";

class GpsdPort final : public SerialPort {
public:
  explicit GpsdPort(std::unique_ptr<ByteLink> link);
  ~GpsdPort() override;

  int open(const SerialParams& params, size_t bufferSize) override;
  void close() override;
  bool isOpen() const override { return open_; }
  size_t waiting() override;
  std::string readAll() override;
  // The receiver is gpsd's; what the station would send it is dropped.
  int write(std::string_view) override;
  bool takeOverflow() override;
  int readModemControl() override { return modemControl_; }
  void writeModemControl(int value) override { modemControl_ = value; }
  std::string describe() const override { return "gpsd:" + link_->describe(); }
  int linkError() override { return open_ && !link_->up() ? errDeviceIo : 0; }
  std::string errorText() const override { return link_->errorText(); }

  ByteLink& link() { return *link_; }
  uint64_t droppedLines() const { return dropped_; }
  double firstConnectSeconds = 3.0;

private:
  void poll();
  void received(std::string_view bytes);
  void handOver();

  std::unique_ptr<ByteLink> link_;
  RingBuffer rx_{1024};
  std::deque<std::string> sentences_;  // whole sentences waiting for room
  size_t sentenceBytes_ = 0;
  bool open_ = false;
  bool overflow_ = false;
  int modemControl_ = mcrDtr | mcrRts;
  uint64_t connection_ = 0;
  std::string line_;
  bool lineTooLong_ = false;
  uint64_t dropped_ = 0;
};

std::unique_ptr<SerialPort> makeGpsdPort(const std::string& device, std::string& error);

}  // namespace kivo
