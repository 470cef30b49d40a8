// Real serial ports: a termios device, a pseudo-terminal or a TCP link. A
// reader thread fills the receive buffer the way the PC's interrupt driver
// did; a device that fails is closed and reopened by that thread, so the
// station sees I/O errors but never dies of a pulled cable.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/byte_link.h"
#include "platform/tcp_connect.h"
#include "platform/serial.h"

namespace kivo {
namespace {

// How long a write may wait for the device to take more bytes. A port with
// no flow control drains at its baud rate, so a stall this long means
// nobody is taking the data.
constexpr int writeStallMillis = 2000;

std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }
std::string errnoText(const std::string& what) { return errnoText(what, errno); }

bool speedFor(int baud, speed_t& out) {
  static const struct {
    int baud;
    speed_t speed;
  } table[] = {{50, B50},     {75, B75},       {110, B110},     {134, B134},     {150, B150},       {200, B200},
               {300, B300},   {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
               {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
  for (const auto& e : table)
    if (e.baud == baud) {
      out = e.speed;
      return true;
    }
  return false;
}

// Raw bytes both ways: no echo, no line editing, no CR/LF translation, no
// software flow control, 8 bits through.
void makeRaw(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~CRTSCTS;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void drainWake(int fd) {
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}

class PosixSerialPort final : public LinkSerialPort {
public:
  enum class Kind { Tty, Pty, Tcp };

  PosixSerialPort(Kind kind, std::string path, std::string host, std::string service)
      : kind_(kind), path_(std::move(path)), host_(std::move(host)), service_(std::move(service)) {}
  ~PosixSerialPort() override { close(); }

  int open(const SerialParams& params, size_t bufferSize) override {
    // Opening a working pty or TCP link again keeps it: a new pty would
    // strand the program playing the TNC on the old one, even while that
    // program is away.
    if (open_ && kind_ != Kind::Tty && (up_ || farGone_)) {
      std::lock_guard<std::mutex> lock(mutex_);
      params_ = params;
      rx_.setCapacity(bufferSize ? bufferSize : 2048);
      return 0;
    }
    close();
    speed_t speed = B9600;
    if (kind_ == Kind::Tty && !speedFor(params.baud, speed)) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = "unsupported baud rate " + std::to_string(params.baud);
      return errBadFileNumber;
    }
    params_ = params;
    speed_ = speed;
    rx_.setCapacity(bufferSize ? bufferSize : 2048);
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = errnoText("pipe");
      return errDeviceIo;
    }
    stop_ = false;
    open_ = true;
    attemptOpen();
    reader_ = std::thread([this] { readerLoop(); });
    return up_ ? 0 : errDeviceIo;
  }

  void close() override {
    if (reader_.joinable()) {
      stop_ = true;
      wake();
      reader_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    closeFd(fd_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    open_ = false;
    setUp(false);
  }

  bool isOpen() const override { return open_; }
  size_t waiting() override { return rx_.size(); }
  std::string readAll() override {
    std::string bytes = rx_.takeAll();
    bool resume;
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      resume = full_;
      full_ = false;
    }
    if (resume) wake();  // the reader waits for room
    return bytes;
  }
  bool takeOverflow() override { return rx_.takeOverflow(); }
  bool lossEndedALine() const override { return rx_.lossEndedALine(); }
  int linkError() override { return open_ && !up_ ? errDeviceIo : 0; }
  uint64_t connections() const override { return connections_; }

  int write(std::string_view bytes) override {
    if (!open_) return errBadFileNumber;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!up_ || fd_ < 0) return errDeviceIo;
    int err = 0;
    switch (writeAll(fd_, bytes, kind_ == Kind::Tcp, writeStallMillis, err)) {
      case WriteOutcome::Written:
        return 0;
      case WriteOutcome::Stalled:
        error_ = describeLocked() + ": nobody takes the data";
        return errDeviceIo;
      case WriteOutcome::Lost:
        error_ = err ? errnoText(describeLocked(), err) : describeLocked() + ": link lost";
        markDownLocked();
        return errDeviceIo;
    }
    return errDeviceIo;
  }

  int readModemControl() override {
    std::lock_guard<std::mutex> lock(mutex_);
    int value = mcr_;
    int lines = 0;
    if (kind_ == Kind::Tty && fd_ >= 0 && up_ && ::ioctl(fd_, TIOCMGET, &lines) == 0) {
      value &= ~(mcrDtr | mcrRts);
      if (lines & TIOCM_DTR) value |= mcrDtr;
      if (lines & TIOCM_RTS) value |= mcrRts;
    }
    return value;
  }

  void writeModemControl(int value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    mcr_ = value;
    if (kind_ == Kind::Tty && fd_ >= 0 && up_) applyModemLines(fd_, value);
  }

  std::string describe() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return describeLocked();
  }

  std::string errorText() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

  bool waitForData(double seconds) override {
    std::unique_lock<std::mutex> lock(notifyMutex_);
    return notify_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return rx_.size() > 0; });
  }

  bool waitForLink(bool up, double seconds) override {
    std::unique_lock<std::mutex> lock(notifyMutex_);
    return notify_.wait_for(lock, std::chrono::duration<double>(seconds), [this, up] { return up_ == up; });
  }

  void setRetry(double base, double cap) override {
    std::lock_guard<std::mutex> lock(mutex_);
    base = std::max(0.01, base);
    backoff_.set(base, kind_ == Kind::Tcp ? cap : base);
  }

  std::string ptySlavePath() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ptyName_;
  }

private:
  std::string describeLocked() const {
    switch (kind_) {
      case Kind::Tty:
        return path_;
      case Kind::Pty:
        return ptyName_.empty() ? "pty" : "pty " + ptyName_;
      case Kind::Tcp:
        return "tcp:" + (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + service_;
    }
    return path_;
  }

  static void applyModemLines(int fd, int value) {
    int set = 0, clear = 0;
    (value & mcrDtr ? set : clear) |= TIOCM_DTR;
    (value & mcrRts ? set : clear) |= TIOCM_RTS;
    // A device without modem lines (a pty posing as a tty) refuses these;
    // the value is still remembered.
    if (set) (void)::ioctl(fd, TIOCMBIS, &set);
    if (clear) (void)::ioctl(fd, TIOCMBIC, &clear);
  }

  void setUp(bool up) {
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      if (up && !up_) ++connections_;
      up_ = up;
    }
    notify_.notify_all();
  }

  // Called with mutex_ held. The reader thread closes the descriptor, so a
  // number it is polling is never reused under it.
  void markDownLocked() {
    setUp(false);
    wake();
  }

  void wake() {
    if (wake_[1] >= 0) {
      char c = 1;
      (void)!::write(wake_[1], &c, 1);
    }
  }

  // Opens the device; on success installs it and raises the link.
  void attemptOpen() {
    int fd = -1;
    std::string name, why;
    switch (kind_) {
      case Kind::Tty:
        fd = openTty(why);
        break;
      case Kind::Pty:
        fd = openPty(name, why);
        break;
      case Kind::Tcp:
        fd = openTcp(why);
        break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd < 0) {
      error_ = why;
      return;
    }
    fd_ = fd;
    if (kind_ == Kind::Pty) {
      farGone_ = false;
      ptyName_ = name;
      // Another program plays the TNC on the slave side; tell the operator where.
      std::fprintf(stderr, "%s: is pty %s\n", params_.portName.c_str(), name.c_str());
    }
    if (kind_ == Kind::Tty) applyModemLines(fd_, mcr_);
    error_.clear();
    upSince_ = monotonicSeconds();
    setUp(true);
  }

  int openTty(std::string& why) {
    // Non-blocking, so a port that waits for carrier cannot hang the open.
    int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      why = errnoText(path_);
      return -1;
    }
    // One program per port: two readers would each get half the bytes.
    // The lock keeps out another station and every program that locks a
    // port the same way (TIOCEXCL would also shut out the tools that only
    // look at the port's settings).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      why = errno == EWOULDBLOCK ? path_ + ": in use by another program (another KIVO?); end that one first"
                                 : errnoText(path_);
      ::close(fd);
      return -1;
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
      why = errnoText(path_);
      ::close(fd);
      return -1;
    }
    makeRaw(t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[std::clamp(params_.dataBits, 5, 8) - 5];
    if (params_.parity == 'E' || params_.parity == 'O') {
      t.c_cflag |= PARENB;
      if (params_.parity == 'O') t.c_cflag |= PARODD;
    }
    if (params_.stopBits == 2) t.c_cflag |= CSTOPB;
    cfsetispeed(&t, speed_);
    cfsetospeed(&t, speed_);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
      why = errnoText(path_);
      ::close(fd);
      return -1;
    }
    ::tcflush(fd, TCIOFLUSH);
    // The descriptor stays non-blocking: every wait on it goes through poll
    // with a time-out.
    return fd;
  }

  int openPty(std::string& name, std::string& why) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
      why = errnoText("posix_openpt");
      return -1;
    }
    char buf[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, buf, sizeof buf) != 0) {
      why = errnoText("pty");
      ::close(master);
      return -1;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The slave side is never held open here: the master hears a hang-up
    // only once the last program on the slave has closed it. The line
    // settings are the slave's, set through the master before anyone comes.
    if (!makePtyRaw(master)) {
      why = errnoText(buf);
      ::close(master);
      return -1;
    }
    name = buf;
    return master;
  }

  static bool makePtyRaw(int master) {
    termios t{};
    if (::tcgetattr(master, &t) != 0) return false;
    makeRaw(t);
    return ::tcsetattr(master, TCSANOW, &t) == 0;
  }

  // The program on the slave side closed it: the link is down until another
  // opens it, and the pty stays so that it can. That program may have
  // changed the line settings; the next one gets raw bytes again.
  void farClosed() {
    makePtyRaw(fd_);
    farGone_ = true;
    goDown(describe() + ": closed by the far end");
  }

  // With nobody on the slave side the master reports a hang-up all along,
  // so it is looked at a few times a second rather than waited on.
  void awaitFar() {
    double base;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      base = backoff_.base();
    }
    pause(std::min(base, 0.25));
    if (stop_) return;
    const int fd = fd_;
    char buf[512];
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, 0) < 0) return;
    // What a program wrote before it went is still there to be read.
    ssize_t n;
    while ((pf.revents & POLLIN) && (n = ::read(fd, buf, sizeof buf)) > 0) {
      rx_.push(std::string_view(buf, static_cast<size_t>(n)));
      { std::lock_guard<std::mutex> lock(notifyMutex_); }
      notify_.notify_all();
    }
    if (pf.revents & POLLNVAL) {
      farGone_ = false;  // the master itself is gone: make a new pty
      return;
    }
    if (pf.revents & POLLHUP) return;
    farGone_ = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      error_.clear();
    }
    setUp(true);
  }

  int openTcp(std::string& why) {
    return connectTcp(host_, service_, host_ + ":" + service_, wake_[0], tcpConnectMillis, stop_, why);
  }

  // Waits on the wake pipe only; true when woken.
  bool pause(double seconds) {
    pollfd pf{wake_[0], POLLIN, 0};
    int r = ::poll(&pf, 1, static_cast<int>(seconds * 1000));
    if (r > 0) drainWake(wake_[0]);
    return r > 0;
  }

  void readerLoop() {
    char buf[512];
    while (!stop_) {
      if (!up_ && farGone_) {
        awaitFar();
        continue;
      }
      if (!up_) {
        double wait;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          closeFd(fd_);
          // After a drop the pause depends on how long the link was up;
          // after a failed attempt it grows.
          wait = upSince_ >= 0 ? backoff_.afterDrop(monotonicSeconds() - upSince_) : backoff_.next();
          upSince_ = -1;
        }
        pause(wait);
        if (stop_) break;
        attemptOpen();
        continue;
      }
      // Only this thread changes fd_ while the port is open.
      const int fd = fd_;
      size_t want = sizeof buf;
      if (kind_ == Kind::Tcp) {
        // A TCP peer can be held back: with the buffer full the bytes stay
        // in the socket until the station takes some. A serial line cannot
        // wait, so there the buffer overflows as the PC's did.
        {
          std::lock_guard<std::mutex> lock(notifyMutex_);
          want = std::min(want, rx_.capacity() - rx_.size());
          full_ = want == 0;
        }
        if (want == 0) {
          pause(1.0);
          continue;
        }
      }
      pollfd pf[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int r = ::poll(pf, 2, 1000);
      if (r < 0) {
        if (errno == EINTR) continue;
        goDown(errnoText("poll"));
        continue;
      }
      if (pf[1].revents) drainWake(wake_[0]);
      const short ev = pf[0].revents;
      if (ev & POLLNVAL) {
        goDown(describe() + ": device closed");
        continue;
      }
      if (!(ev & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fd, buf, want);
      if (n > 0) {
        rx_.push(std::string_view(buf, static_cast<size_t>(n)));
        { std::lock_guard<std::mutex> lock(notifyMutex_); }
        notify_.notify_all();
      } else if (kind_ == Kind::Pty && (n == 0 || errno == EIO)) {
        farClosed();
      } else if (n == 0) {
        goDown(describe() + ": closed by the far end");
      } else if (errno == EINTR ||
                 ((errno == EAGAIN || errno == EWOULDBLOCK) && (kind_ == Kind::Pty || !(ev & (POLLHUP | POLLERR))))) {
        // A pty's hang-up is gone by the read when the next program has
        // already opened it: nothing was lost, so keep the pty.
        continue;
      } else {
        const int err = errno;
        goDown(errnoText(describe(), err));
      }
    }
  }

  void goDown(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = why;
    setUp(false);
  }

  const Kind kind_;
  const std::string path_, host_, service_;
  SerialParams params_;
  speed_t speed_ = B9600;
  RingBuffer rx_;

  mutable std::mutex mutex_;  // fd_, ptyName_, mcr_, error_, backoff_, upSince_
  int fd_ = -1;
  std::string ptyName_;
  int mcr_ = mcrDtr | mcrRts;
  std::string error_;
  // A TCP link backs off as every network link does; a device or pty is
  // tried again each second.
  Backoff backoff_{1.0, kind_ == Kind::Tcp ? 30.0 : 1.0};
  double upSince_ = -1;  // when the link last came up; -1 after a failure

  std::mutex notifyMutex_;  // pairs with notify_ for data and link changes
  std::condition_variable notify_;
  bool full_ = false;  // the reader stopped reading for want of room
  std::atomic<bool> up_{false};
  std::atomic<uint64_t> connections_{0};  // times the link came up
  std::atomic<bool> open_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> farGone_{false};  // a pty whose far program closed it
  int wake_[2] = {-1, -1};
  std::thread reader_;
};

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::unique_ptr<LinkSerialPort> makeLinkSerialPort(const std::string& device, std::string& error) {
  using Kind = PosixSerialPort::Kind;
  if (!device.empty() && device[0] == '/') return std::make_unique<PosixSerialPort>(Kind::Tty, device, "", "");
  if (device == "pty" || device == "PTY") return std::make_unique<PosixSerialPort>(Kind::Pty, "", "", "");
  if (startsWithNoCase(device, "tcp:")) {
    std::string rest = device.substr(4), host, port;
    if (!rest.empty() && rest[0] == '[') {
      size_t close = rest.find(']');
      if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == ':') {
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
      }
    } else {
      size_t colon = rest.rfind(':');
      if (colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
      }
    }
    bool portOk = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos &&
                  std::stoi(port) >= 1 && std::stoi(port) <= 65535;
    if (host.empty() || !portOk) {
      error = "expected tcp:HOST:PORT, not \"" + device + "\"";
      return nullptr;
    }
    return std::make_unique<PosixSerialPort>(Kind::Tcp, "", host, port);
  }
  error = "unknown serial device \"" + device + "\" (a /dev path, pty, tcp:HOST:PORT or sim:)";
  return nullptr;
}

}  // namespace kivo
