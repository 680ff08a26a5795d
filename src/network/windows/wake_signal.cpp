// SPDX-License-Identifier: Apache-2.0
// The wake on Windows: WSAPoll waits on sockets only, so the wake is a pair of loopback UDP
// sockets, one connected to the other, whose receiving end is readable while raised. See
// wake_signal.h.
#include "network/wake_signal.h"

#include "network/windows/winsock.h"

#include <system_error>

#include "network/socket_wait.h"

namespace lumivane {

namespace {

// Connects `writing` to a port of its own on loopback that `reading` is bound to.
void pair_up(SOCKET reading, SOCKET writing) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (::bind(reading, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(reading, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(writing, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    winsock::throw_last_error();
}

}  // namespace

WakeSignal::WakeSignal() {
  const SOCKET reading = winsock::new_udp_socket();
  SOCKET writing = INVALID_SOCKET;
  try {
    writing = winsock::new_udp_socket();
    pair_up(reading, writing);
  } catch (...) {
    ::closesocket(reading);
    if (writing != INVALID_SOCKET) ::closesocket(writing);
    throw;
  }
  read_fd_ = winsock::handle_of(reading);
  write_fd_ = winsock::handle_of(writing);
}

WakeSignal::~WakeSignal() {
  ::closesocket(winsock::socket_of(read_fd_));
  ::closesocket(winsock::socket_of(write_fd_));
}

void WakeSignal::raise() {
  // A full receive buffer is raised already: the byte that did not fit is not needed.
  const char one = 1;
  ::send(winsock::socket_of(write_fd_), &one, 1, 0);
}

void WakeSignal::clear() {
  char bytes[64];
  while (::recv(winsock::socket_of(read_fd_), bytes, sizeof bytes, 0) > 0) {
  }
}

void WakeSignal::wait_for(std::chrono::nanoseconds timeout) const {
  SocketWait wake = readable_wait(read_fd_);
  std::error_code ignored;
  wait_for_sockets({&wake, 1}, std::chrono::ceil<std::chrono::milliseconds>(timeout), ignored);
}

}  // namespace lumivane
