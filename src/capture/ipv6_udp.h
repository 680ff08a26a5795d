// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "capture/ipv4_udp.h"
#include "capture/udp_datagram.h"

namespace lumivane {

// The IPv6 header (RFC 8200 §3); extension headers come between it and UDP.
inline constexpr std::size_t IPV6_HEADER_SIZE = 40;
inline constexpr std::size_t IPV6_UDP_HEADERS_SIZE = IPV6_HEADER_SIZE + UDP_HEADER_SIZE;

// The IPv6 and UDP headers in front of `payload` (at most UDP_PAYLOAD_MAX bytes) between
// `addresses` and the endpoints' ports, as a receiving host would have seen them: hop limit
// 64, no extension headers, and the UDP checksum filled in, which IPv6 requires (RFC 8200
// §8.1) and dissectors check.
void write_ipv6_udp_headers(std::span<std::uint8_t, IPV6_UDP_HEADERS_SIZE> out, const Ipv6Addresses& addresses,
                            const UdpEndpoints& ports, std::span<const std::uint8_t> payload);

// The UDP datagram an IPv6 packet carries (time left 0), or why it carries none: past
// hop-by-hop, routing and destination options headers; a piece of a fragmented datagram is
// a Fragment. Bytes past the payload length (Ethernet padding) are not part of it.
std::variant<CapturedDatagram, CaptureSkip> read_ipv6_udp(std::span<const std::uint8_t> packet);

}  // namespace lumivane
