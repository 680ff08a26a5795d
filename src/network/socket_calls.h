// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the socket layer's two paths share: the POSIX calls every system has, used by
// udp_socket.cpp and by whichever of udp_socket_linux.cpp (the fast path) or
// udp_socket_portable.cpp the build chose. Internal to the network library.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>

#include "network/udp_socket.h"

namespace lumivane::socket_calls {

inline std::error_code last_error() { return {errno, std::system_category()}; }
[[noreturn]] inline void throw_last_error() { throw std::system_error(last_error()); }

sockaddr_in to_sockaddr(Ipv4Endpoint endpoint);
void set_flag(int fd, int level, int option);

// What one receive needs beside the data buffer: room for the sender's address and for
// the control messages the socket was asked for (arrival interface and destination; on
// the fast path also the system's count of datagrams it dropped).
struct MessageRoom {
  sockaddr_in source{};
  iovec io{};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(std::uint32_t))];
};

#ifdef MSG_NOSIGNAL
inline constexpr int SEND_FLAGS = MSG_NOSIGNAL;  // a send to a closed peer raises no SIGPIPE
#else
inline constexpr int SEND_FLAGS = 0;
#endif

msghdr prepare_message(MessageRoom& room, std::span<std::uint8_t> buffer, bool with_control);
// Fills `datagram` from a received message and its `stored` bytes. The header is not
// changed; the system's macros for walking its control data want it writable.
void describe_message(msghdr& message, std::size_t stored, ReceivedDatagram& datagram);
// A control message describe_message does not read itself: each path's own (the fast
// path's drop count), defined in that path's file.
void read_path_control(const cmsghdr& control, ReceivedDatagram& datagram);

}  // namespace lumivane::socket_calls
