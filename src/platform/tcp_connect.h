#pragma once
// Connecting a TCP client without blocking the thread for ever: each
// address of the host is tried in turn, each for at most `connectMillis`,
// and a byte on `wakeFd` (the caller's wake-up pipe) calls the attempt off.
#include <atomic>
#include <string>

namespace kivo {

// How long every TCP link gives one connect before the attempt counts as
// failed.
constexpr int tcpConnectMillis = 2000;

// Returns the connected, non-blocking socket (TCP_NODELAY and keepalive
// on), or -1 with the reason in `why`. `label` names the link in reasons.
int connectTcp(const std::string& host, const std::string& service, const std::string& label, int wakeFd,
               int connectMillis, const std::atomic<bool>& stop, std::string& why);

}  // namespace kivo
