// SPDX-License-Identifier: Apache-2.0
#pragma once

// Waiting until one of several sockets (or a WakeSignal) is readable: poll() on POSIX
// systems, WSAPoll() on Windows, whose entries hold a SOCKET where poll's hold an int.
// Part of the socket layer's seam (udp_socket.h), for the receive thread and the tests.

#ifdef _WIN32
#include "network/windows/winsock.h"
#else
#include <poll.h>

#include <cerrno>
#endif

#include <chrono>
#include <span>
#include <system_error>

namespace lumivane {

#ifdef _WIN32
using SocketWait = WSAPOLLFD;
inline SocketWait readable_wait(int handle) { return {winsock::socket_of(handle), POLLIN, 0}; }
#else
using SocketWait = pollfd;
inline SocketWait readable_wait(int handle) { return {handle, POLLIN, 0}; }
#endif

inline bool is_readable(const SocketWait& wait) { return (wait.revents & POLLIN) != 0; }
// The handle is no socket, or the socket failed.
inline bool has_failed(const SocketWait& wait) { return (wait.revents & (POLLERR | POLLNVAL)) != 0; }

// Waits until an entry is ready or `timeout` has passed (whole milliseconds, rounded up; a
// negative one waits for ever). The result is how many are ready, or the error; a signal's
// interruption is std::errc::interrupted.
inline int wait_for_sockets(std::span<SocketWait> waits, std::chrono::milliseconds timeout, std::error_code& error) {
#ifdef _WIN32
  const int ready = ::WSAPoll(waits.data(), static_cast<ULONG>(waits.size()), static_cast<INT>(timeout.count()));
  if (ready < 0) error = winsock::last_error();
#else
  const int ready = ::poll(waits.data(), waits.size(), static_cast<int>(timeout.count()));
  if (ready < 0) error = {errno, std::system_category()};
#endif
  return ready;
}

inline constexpr std::chrono::milliseconds WAIT_FOREVER{-1};

}  // namespace lumivane
