// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "network/udp_socket.h"

namespace lumivane {

// Enough for about a second of a very busy show network: at 100 000 datagrams a second
// the kernel counts roughly 2.3 KiB per queued 530-byte datagram.
inline constexpr int DEFAULT_RECEIVE_BUFFER_BYTES = 8 * 1024 * 1024;

// The address a receiver was told to bind; throws std::system_error (invalid argument)
// for text that is not a dotted IPv4 address, which reports like a failed bind.
Ipv4Address parse_bind_address(const std::string& text);

// A socket that shares its port with other programs (address reuse), with a receive
// queue sized for bursts and, where the system keeps one, its count of drops for a full
// queue on each datagram read, bound to `local`. Throws std::system_error.
UdpSocket open_listening_socket(Ipv4Endpoint local, int receive_buffer_bytes);

}  // namespace lumivane
