// TCP and serial byte links with a reader thread and reconnection.
#include "platform/tcp_connect.h"
#include "platform/byte_link.h"
#include "platform/input_wake.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>

namespace kivo {

double Backoff::next() {
  // Returns the current delay and doubles the next one up to the cap: starting at 1 with a cap of
  // 5, the calls give 1, 2, 4, 5, 5.
  double now = next_;
  next_ = std::min(cap_, next_ * 2);
  return now;
}

bool splitHostPort(const std::string& text, std::string& host, std::string& port) {
  std::string h, p;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    // The bracket must be followed directly by ":" and a port: "[::1]:14580" gives host "::1" and
    // port "14580".
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    h = text.substr(1, close - 1);
    p = text.substr(close + 2);
  } else {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    h = text.substr(0, colon);
    p = text.substr(colon + 1);
    if (h.find(':') != std::string::npos) return false;  // a v6 address needs brackets
  }
  if (h.empty() || h.size() > 253) return false;
  for (char c : h)
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '/') return false;
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  // At most five digits get this far, so stoi can neither throw nor overflow; 0 and values such as
  // 70000 fail the range test.
  int n = std::stoi(p);
  if (n < 1 || n > 65535) return false;
  // The outputs are written only on success, so a refused text leaves the caller's values alone.
  host = h;
  port = p;
  return true;
}

namespace {

// How long a write may wait for the peer to take more bytes before the
// link counts as failed.
constexpr int writeStallMillis = 2000;
std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// The steady clock is used because changes to the system time must not distort how long a
// connection lasted.
double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class TcpLink final : public ByteLink {
public:
  TcpLink(std::string host, std::string port, size_t capacity, WhenFull whenFull)
      : host_(std::move(host)),
        port_(std::move(port)),
        capacity_(capacity ? capacity : 4096),
        pause_(whenFull == WhenFull::Pause) {}
  ~TcpLink() override { stop(); }

  void start() override {
    if (reader_.joinable()) return;
    // Both pipe ends are non-blocking: draining stops when the pipe is empty, and a wake does not
    // hang when it is full.
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = errnoText("pipe", errno);
      // No thread will run, so the failure counts as the first attempt; otherwise
      // waitForFirstAttempt would sit out its whole time.
      attempts_ = 1;
      return;
    }
    stop_ = false;
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      attempts_ = 0;
    }
    reader_ = std::thread([this] { readerLoop(); });
  }

  void stop() override {
    if (reader_.joinable()) {
      // The flag is set before the wake, so the woken thread finds it. The join comes before
      // mutex_ is taken, because the reader may need that lock to finish, and before the
      // descriptors it polls are closed.
      stop_ = true;
      wake();
      reader_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    for (int& w : wake_) {
      if (w >= 0) ::close(w);
      w = -1;
    }
    setUp(false);
  }

  bool up() const override { return up_; }

  int write(std::string_view bytes) override {
    // The lock is held for the whole write, so bytes from two callers cannot mix, and a greeting
    // cannot land inside a packet.
    std::lock_guard<std::mutex> lock(mutex_);
    return sendLocked(bytes);
  }

  std::vector<LinkBytes> take() override {
    std::vector<LinkBytes> out;
    bool resume;
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      out.assign(std::make_move_iterator(rx_.begin()), std::make_move_iterator(rx_.end()));
      rx_.clear();
      rxBytes_ = 0;
      // full_ is read and cleared under the same lock that empties the queue, so the reader cannot
      // mark itself full unnoticed in between.
      resume = full_;
      full_ = false;
    }
    if (resume) wake();  // the reader waits for room
    return out;
  }

  uint64_t connections() const override { return connection_; }
  bool takeOverflow() override {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    bool was = overflow_;
    overflow_ = false;
    return was;
  }

  void setGreeting(const std::string& bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    greeting_ = bytes;
    // Sends at once only when the connection came up with no greeting to send. In other cases the
    // text waits for the next connection.
    if (up_ && !greeted_ && !greeting_.empty()) {
      greeted_ = true;
      sendLocked(greeting_);
    }
  }

  bool waitForFirstAttempt(double seconds) override {
    std::unique_lock<std::mutex> lock(notifyMutex_);
    notify_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return attempts_ > 0; });
    // Tells whether the link is up, not whether an attempt took place: a failed first attempt ends
    // the wait early with false.
    return up_;
  }

  bool waitForData(double seconds) override {
    std::unique_lock<std::mutex> lock(notifyMutex_);
    return notify_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !rx_.empty(); });
  }

  bool waitForLink(bool up, double seconds) override {
    std::unique_lock<std::mutex> lock(notifyMutex_);
    return notify_.wait_for(lock, std::chrono::duration<double>(seconds), [this, up] { return up_ == up; });
  }

  void setRetry(double base, double cap) override {
    std::lock_guard<std::mutex> lock(mutex_);
    backoff_.set(std::max(0.001, base), cap);
  }

  void dropConnection(const std::string& why) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // With the link already down the earlier error text is kept and the reader is left to its
    // reconnecting.
    if (!up_ || fd_ < 0) return;
    error_ = why;
    // As after a failed write: the reader thread sees the end, closes the
    // socket and reconnects.
    ::shutdown(fd_, SHUT_RDWR);
    setUp(false);
  }

  std::string describe() const override {
    return (host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + port_;
  }

  std::string errorText() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

private:
  // With mutex_ held. A failed write shuts the socket down; the reader
  // thread then sees the end and closes it, so a descriptor it polls is
  // never reused under it.
  int sendLocked(std::string_view bytes) {
    if (!up_ || fd_ < 0) return errDeviceIo;
    int err = 0;
    switch (writeAll(fd_, bytes, true, writeStallMillis, err)) {
      case WriteOutcome::Written:
        return 0;
      case WriteOutcome::Stalled:
        error_ = describe() + ": nobody takes the data";
        break;
      case WriteOutcome::Lost:
        error_ = err ? errnoText(describe(), err) : describe() + ": link lost";
        break;
    }
    ::shutdown(fd_, SHUT_RDWR);
    setUp(false);
    return errDeviceIo;
  }

  void setUp(bool up) {
    {
      // up_ is atomic but still changes under the lock: a waiter that has tested its condition and
      // is about to sleep would otherwise miss the notification.
      std::lock_guard<std::mutex> lock(notifyMutex_);
      up_ = up;
    }
    notify_.notify_all();
  }

  void wake() {
    // The result of the write is ignored because it can fail on a full pipe, which is readable
    // anyway and wakes the reader just as well.
    if (wake_[1] >= 0) {
      char c = 1;
      (void)!::write(wake_[1], &c, 1);
    }
  }

  // Waits on the wake pipe only; false when stopped.
  bool pause(double seconds) {
    pollfd pf{wake_[0], POLLIN, 0};
    int r;
    do r = ::poll(&pf, 1, static_cast<int>(seconds * 1000));
    while (r < 0 && errno == EINTR);
    char buf[64];
    // Empties the pipe so that old wake bytes do not cut the next pause short. A wake from take()
    // also ends the pause early, and the result is still true.
    while (r > 0 && ::read(wake_[0], buf, sizeof buf) > 0) {
    }
    return !stop_;
  }

  int connectOnce(std::string& why) {
    return connectTcp(host_, port_, describe(), wake_[0], tcpConnectMillis, stop_, why);
  }

  void countAttempt() {
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      ++attempts_;
    }
    notify_.notify_all();
  }

  // Each pass does one of two things: with up_ clear it connects and greets, with up_ set it waits
  // for bytes and queues them. Since writers can clear up_ at any moment, the state is tested
  // afresh every time round.
  void readerLoop() {
    char buf[1024];
    double upSince = 0;
    while (!stop_) {
      if (!up_) {
        std::string why;
        // Connecting happens without mutex_, so errorText and write do not block while it is under
        // way.
        int fd = connectOnce(why);
        double wait = 0;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // A failed write or dropConnection may have cleared up_ with the old socket still open;
          // it is closed here before its number is overwritten.
          if (fd_ >= 0) ::close(fd_);
          fd_ = fd;
          if (fd >= 0) {
            ++connection_;
            error_.clear();
            upSince = monotonicSeconds();
            // up_ must be set first, because sendLocked refuses to send on a link that is down.
            // mutex_ stays held through the greeting, so no other write can get ahead of it.
            setUp(true);
            greeted_ = !greeting_.empty();
            if (greeted_) sendLocked(greeting_);
          } else {
            error_ = why;
            wait = backoff_.next();
          }
        }
        // Successes and failures both count, and the waiters are told only once the outcome is
        // recorded.
        countAttempt();
        if (fd < 0 && !pause(wait)) break;
        continue;
      }
      const int fd = fd_;  // only this thread changes fd_ while running
      size_t room = sizeof buf;
      if (pause_) {
        std::lock_guard<std::mutex> lock(notifyMutex_);
        // The inner min keeps the subtraction from wrapping below zero. With a capacity of 4096
        // and 4000 bytes waiting, at most 96 are read.
        room = std::min(room, capacity_ - std::min(capacity_, rxBytes_));
        full_ = room == 0;
      }
      if (room == 0) {
        // Full: leave the bytes in the socket, so TCP holds the sender back,
        // until take() makes room and wakes this thread.
        if (!pause(1.0)) break;
        continue;
      }
      // The one-second limit makes the loop look at stop_ and up_ again even when neither the
      // socket nor the pipe reports anything.
      pollfd pf[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int r = ::poll(pf, 2, 1000);
      if (r < 0 && errno == EINTR) continue;
      if (r > 0 && pf[1].revents) {
        char drain[64];
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
      }
      ssize_t n = 0;
      int err = 0;
      if (r > 0 && (pf[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        n = ::read(fd, buf, room);
        err = errno;
        if (n > 0) {
          push(std::string(buf, static_cast<size_t>(n)));
          continue;
        }
        if (n < 0 && (err == EINTR || err == EAGAIN || err == EWOULDBLOCK)) continue;
      } else if (up_ || r == 0) {
        continue;  // nothing yet, or woken to stop
      }
      // Closed by the far end, failed, or shut down after a failed write.
      double wait;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // If up_ is already clear, a failed write or dropConnection has recorded the cause, and
        // this end of data is only its consequence, so that text is kept.
        if (n == 0 && up_) error_ = describe() + ": closed by the far end";
        else if (n < 0) error_ = errnoText(describe(), err);
        ::close(fd_);
        fd_ = -1;
        setUp(false);
        wait = backoff_.afterDrop(monotonicSeconds() - upSince);
      }
      if (!pause(wait)) break;
    }
  }

  void push(std::string bytes) {
    {
      std::lock_guard<std::mutex> lock(notifyMutex_);
      size_t room = capacity_ - std::min(capacity_, rxBytes_);
      // Whatever does not fit is dropped, and the bytes after the gap start
      // a piece of their own so that a decoder does not join across it.
      bool cut = bytes.size() > room;
      bytes.resize(std::min(bytes.size(), room));
      if (!bytes.empty()) {
        rxBytes_ += bytes.size();
        if (!rx_.empty() && rx_.back().connection == connection_ && !lossPending_) rx_.back().bytes += bytes;
        else rx_.push_back({connection_, std::move(bytes), lossPending_});
        lossPending_ = false;
      }
      if (cut) overflow_ = lossPending_ = true;
    }
    notify_.notify_all();
    wakeForInput();
  }

  const std::string host_, port_;
  const size_t capacity_;
  const bool pause_;

  mutable std::mutex mutex_;  // fd_, error_, greeting_, greeted_, backoff_; writes
  int fd_ = -1;
  std::string error_;
  std::string greeting_;
  bool greeted_ = false;
  Backoff backoff_;

  std::mutex notifyMutex_;  // rx_, attempts_, up_ changes; pairs with notify_
  std::condition_variable notify_;
  std::deque<LinkBytes> rx_;
  size_t rxBytes_ = 0;
  bool overflow_ = false;
  bool lossPending_ = false;
  bool full_ = false;  // the reader stopped reading for want of room
  int attempts_ = 0;
  // Goes up with each successful connect and is stamped on every piece, so the first connection is
  // 1.
  std::atomic<uint64_t> connection_{0};
  std::atomic<bool> up_{false};
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
  std::thread reader_;
};

// A serial KISS TNC: the termios port with its own reader thread, reopened
// every `base` seconds (1 s) when it goes away. A serial line has no connections, so
// everything counts as one.
class SerialLink final : public ByteLink {
public:
  SerialLink(std::unique_ptr<LinkSerialPort> port, int baud, size_t capacity)
      : port_(std::move(port)), baud_(baud), capacity_(capacity) {}
  ~SerialLink() override { stop(); }

  void start() override {
    if (port_->isOpen()) return;
    SerialParams params;
    params.portName = "KISS";
    params.baud = baud_;
    opened_ = port_->open(params, capacity_) == 0;
  }
  void stop() override { port_->close(); }
  bool up() const override { return port_->isOpen() && port_->linkError() == 0; }
  int write(std::string_view bytes) override { return port_->write(bytes); }
  // The receive buffer drops what does not fit and stays full until it is
  // read, so after an overflow the bytes read end where the loss began:
  // an empty piece marked as after a loss tells the decoder to start
  // afresh there, instead of joining a cut frame to a later one.
  std::vector<LinkBytes> take() override {
    std::string bytes = port_->readAll();
    const bool lost = port_->takeOverflow();
    lossSeen_ = lossSeen_ || lost;
    std::vector<LinkBytes> out;
    if (!bytes.empty()) out.push_back(LinkBytes{1, std::move(bytes)});
    if (lost) out.push_back(LinkBytes{1, {}, true});
    return out;
  }
  bool takeOverflow() override {
    bool was = lossSeen_ || port_->takeOverflow();
    lossSeen_ = false;
    return was;
  }
  void setGreeting(const std::string&) override {}
  bool waitForFirstAttempt(double) override { return up(); }
  bool waitForData(double seconds) override { return port_->waitForData(seconds); }
  bool waitForLink(bool up, double seconds) override { return port_->waitForLink(up, seconds); }
  void setRetry(double base, double cap) override { port_->setRetry(base, cap); }
  std::string describe() const override { return port_->describe(); }
  std::string errorText() const override { return port_->errorText(); }

private:
  std::unique_ptr<LinkSerialPort> port_;
  int baud_;
  size_t capacity_;
  bool opened_ = false;
  bool lossSeen_ = false;  // taken by take(), not yet by takeOverflow()
};

}  // namespace

// Writes everything or reports why not, continuing after partial writes: if 600 of 1000 bytes are
// taken, the next round offers the remaining 400. Bytes sent before a failure are not reported, so
// callers cannot resume from there.
WriteOutcome writeAll(int fd, std::string_view bytes, bool socket, int stallMillis, int& err) {
  size_t done = 0;
  err = 0;
  while (done < bytes.size()) {
    const char* p = bytes.data() + done;
    const size_t len = bytes.size() - done;
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // process. MSG_DONTWAIT leaves the waiting to the poll below, which has a time limit.
    ssize_t n = socket ? ::send(fd, p, len, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(fd, p, len);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pf{fd, POLLOUT, 0};
      // The limit applies to each wait, not to the whole write, so a slow peer that keeps taking
      // bytes may need longer in total.
      int r = ::poll(&pf, 1, stallMillis);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return WriteOutcome::Stalled;
      // err stays 0 here, which is why sendLocked has a plain "link lost" text for that case.
      if (r < 0 || (pf.revents & (POLLERR | POLLHUP | POLLNVAL))) return WriteOutcome::Lost;
      continue;
    }
    // A return of 0 sets no errno, so EPIPE stands in and the caller gets a usable error.
    err = n < 0 ? errno : EPIPE;
    return WriteOutcome::Lost;
  }
  return WriteOutcome::Written;
}

std::unique_ptr<ByteLink> makeTcpLink(const std::string& host, const std::string& port, size_t capacity,
                                      WhenFull whenFull) {
  return std::make_unique<TcpLink>(host, port, capacity, whenFull);
}

std::unique_ptr<ByteLink> makeSerialLink(const std::string& path, int baud, size_t capacity, std::string& error) {
  if (path.empty() || path[0] != '/') {
    error = "expected a device path such as /dev/ttyUSB0, not \"" + path + "\"";
    return nullptr;
  }
  auto port = makeLinkSerialPort(path, error);
  if (!port) return nullptr;
  return std::make_unique<SerialLink>(std::move(port), baud, capacity);
}

}  // namespace kivo
