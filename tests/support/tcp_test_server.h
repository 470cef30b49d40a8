#pragma once
// A small TCP server on the loopback address for tests of network devices:
// it listens on a free port, accepts one client at a time, and reads and
// writes with bounded waits (every wait is a poll with a time-out, nothing
// sleeps for a fixed time).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace kivo::test {

class TcpTestServer {
public:
  // Listens on `port` (0: any free port).
  explicit TcpTestServer(int port = 0) { listen(port); }
  ~TcpTestServer() {
    dropClient();
    if (listener_ >= 0) ::close(listener_);
  }
  TcpTestServer(const TcpTestServer&) = delete;
  TcpTestServer& operator=(const TcpTestServer&) = delete;

  int port() const { return port_; }
  bool listening() const { return listener_ >= 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Waits up to `seconds` for a client; true when one is connected.
  bool accept(double seconds = 5) {
    if (client_ >= 0) return true;
    pollfd pf{listener_, POLLIN, 0};
    if (::poll(&pf, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    client_ = ::accept(listener_, nullptr, nullptr);
    return client_ >= 0;
  }
  bool connected() const { return client_ >= 0; }

  bool send(const std::string& bytes) {
    if (client_ < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // Reads until `want` bytes have come (or the text ends with `until`, when
  // given), the client closes, or `seconds` pass. Returns what came.
  std::string receive(size_t want, double seconds = 5, const std::string& until = "") {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (client_ >= 0 && got.size() < want) {
      if (!until.empty() && got.size() >= until.size() &&
          got.compare(got.size() - until.size(), until.size(), until) == 0)
        break;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd pf{client_, POLLIN, 0};
      if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      ssize_t n = ::recv(client_, buf, std::min(sizeof buf, want - got.size()), 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  std::string receiveLine(double seconds = 5) { return receive(4096, seconds, "\n"); }

  // Closes the client's connection (the server keeps listening).
  void dropClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }
  // Stops listening too, so connections are refused.
  void shutDown() {
    dropClient();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }
  // Listens again on the same port.
  bool restart() {
    if (listener_ < 0) listen(port_);
    return listener_ >= 0;
  }

private:
  void listen(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 4) != 0) {
      ::close(listener_);
      listener_ = -1;
      return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }

  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
};

}  // namespace kivo::test
