/*
 * Turns a host and service into a connected TCP socket, trying the resolved addresses in order
 * until one answers. Connects are non-blocking and polled beside the caller's wake descriptor, so
 * setting the stop flag and then waking it ends the wait early. The caller owns the returned
 * descriptor.
 */
#include "platform/tcp_connect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivo {

namespace {
std::string errnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }
}  // namespace

int connectTcp(const std::string& host, const std::string& service, const std::string& label, int wakeFd,
               int connectMillis, const std::atomic<bool>& stop, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    why = host + ": " + ::gai_strerror(rc);
    return -1;
  }
  // Stands if no address is tried; later failures overwrite it, and success leaves it stale.
  why = label + ": no address";
  int fd = -1;
  for (addrinfo* a = list; a && fd < 0 && !stop; a = a->ai_next) {
    int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) {
      why = errnoText("socket", errno);
      continue;
    }
    if (::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        why = errnoText(label, errno);
        ::close(s);
        continue;
      }
      // Wait for the connect, or for the caller to call it off.
      pollfd pf[2] = {{s, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
      int r;
      // The limit is per address: with 5000 ms, two silent addresses take 10 seconds.
      do r = ::poll(pf, 2, connectMillis);
      while (r < 0 && errno == EINTR);
      int err = 0;
      socklen_t len = sizeof err;
      // A failed connect also polls as ready, so SO_ERROR decides. A wake alone drops this
      // address.
      if (r <= 0 || !(pf[0].revents & (POLLOUT | POLLERR | POLLHUP)) ||
          ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        why = errnoText(label, r == 0 ? ETIMEDOUT : err ? err : ECONNREFUSED);
        ::close(s);
        continue;
      }
    }
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    // Ends the loop; the socket stays non-blocking.
    fd = s;
  }
  ::freeaddrinfo(list);
  return fd;
}

}  // namespace kivo
