// The gpsd port: the watch request on every connection, NMEA lines out.
#include "platform/gpsd.h"

#include <cctype>

namespace kivo {

namespace {

// gpsd's JSON reports run to a few kilobytes; NMEA sentences are at most
// 82 characters, so anything longer than this is not one.
constexpr size_t maxSentence = 120;
constexpr size_t linkCapacity = 65536;
// Sentences kept beyond the receive buffer: a few seconds of a busy receiver.
constexpr size_t keptBytes = 4096;

bool isSentence(const std::string& line) {
  if (line.size() < 6 || (line[0] != '$' && line[0] != '!')) return false;
  for (char c : line)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') return false;
  return true;
}

}  // namespace

GpsdPort::GpsdPort(std::unique_ptr<ByteLink> link) : link_(std::move(link)) { link_->setGreeting(gpsdWatchCommand); }

GpsdPort::~GpsdPort() { link_->stop(); }

int GpsdPort::open(const SerialParams&, size_t bufferSize) {
  rx_.setCapacity(bufferSize > 0 ? bufferSize : 1024);
  open_ = true;
  link_->start();
  bool up = link_->waitForFirstAttempt(firstConnectSeconds);
  poll();
  return up ? 0 : errDeviceIo;
}

void GpsdPort::close() {
  link_->stop();
  open_ = false;
  rx_.clear();
  sentences_.clear();
  sentenceBytes_ = 0;
}

void GpsdPort::poll() {
  if (!open_) return;
  for (LinkBytes& chunk : link_->take()) {
    if (chunk.connection != connection_ || chunk.afterLoss) {
      line_.clear();
      lineTooLong_ = false;
      connection_ = chunk.connection;
    }
    received(chunk.bytes);
  }
  handOver();
  if (link_->takeOverflow()) overflow_ = true;
}

void GpsdPort::handOver() {
  while (!sentences_.empty() && rx_.capacity() - rx_.size() >= sentences_.front().size()) {
    rx_.push(sentences_.front());
    sentenceBytes_ -= sentences_.front().size();
    sentences_.pop_front();
  }
}

void GpsdPort::received(std::string_view bytes) {
  for (char c : bytes) {
    if (c != '\n') {
      if (line_.size() < maxSentence) line_.push_back(c);
      else lineTooLong_ = true;
      continue;
    }
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (!lineTooLong_ && isSentence(line_)) {
      line_ += "\r\n";
      // Sentences go to the station whole, so no fragment is glued to the
      // next one.
      sentenceBytes_ += line_.size();
      sentences_.push_back(line_);
      handOver();
      while (sentenceBytes_ > keptBytes) {
        sentenceBytes_ -= sentences_.front().size();
        sentences_.pop_front();
        overflow_ = true;
      }
    } else if (!line_.empty() && line_[0] != '{') {
      ++dropped_;  // JSON reports are gpsd's talk, anything else is damage
    }
    line_.clear();
    lineTooLong_ = false;
  }
}

size_t GpsdPort::waiting() {
  poll();
  return open_ ? rx_.size() : 0;
}

std::string GpsdPort::readAll() {
  poll();
  return open_ ? rx_.takeAll() : std::string();
}

int GpsdPort::write(std::string_view) {
  if (!open_) return errBadFileNumber;
  poll();
  return link_->up() ? 0 : errDeviceIo;
}

bool GpsdPort::takeOverflow() {
  poll();
  bool lost = rx_.takeOverflow() || overflow_;
  overflow_ = false;
  return lost;
}

std::unique_ptr<SerialPort> makeGpsdPort(const std::string& device, std::string& error) {
  std::string lower = device.substr(0, 5);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string host = "localhost", port = "2947";
  if (lower == "gpsd" && device.size() == 4) {
    // the default daemon
  } else if (lower == "gpsd:" && splitHostPort(device.substr(5), host, port)) {
  } else {
    error = "expected gpsd or gpsd:HOST:PORT, not \"" + device + "\"";
    return nullptr;
  }
  return std::make_unique<GpsdPort>(makeTcpLink(host, port, linkCapacity, WhenFull::Drop));
}

}  // namespace kivo
