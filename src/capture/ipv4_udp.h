// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "capture/udp_datagram.h"

namespace lumivane {

// Smallest IPv4 header (no options) and the UDP header (RFC 791, RFC 768).
inline constexpr std::size_t IPV4_HEADER_SIZE = 20;
inline constexpr std::size_t UDP_HEADER_SIZE = 8;
inline constexpr std::size_t IPV4_UDP_HEADERS_SIZE = IPV4_HEADER_SIZE + UDP_HEADER_SIZE;
// The most a UDP payload over IPv4 can carry (the IPv4 total length is 16 bits).
inline constexpr std::size_t UDP_PAYLOAD_MAX = 65535 - IPV4_UDP_HEADERS_SIZE;

// Why a captured frame yields no UDP datagram.
enum class CaptureSkip : std::uint8_t {
  UnknownLinkType,  // a link layer the reader does not know
  NotIp,            // ARP and every protocol but IPv4 and IPv6
  NotUdp,           // IP, but TCP, ICMP, IGMP, MLD ...
  Fragment,         // one piece of a fragmented datagram: the pieces are not put together
  CutShort,         // the capture kept less of the frame than the datagram's length
  Malformed,        // lengths or header fields that contradict each other
  Count
};

// The IPv4 and UDP headers in front of a payload of `payload_size` bytes (at most
// UDP_PAYLOAD_MAX), as a receiving host would have seen them: TTL 64, no options, the
// IPv4 header checksum filled in and the UDP checksum left 0 ("not computed", which
// RFC 768 allows over IPv4).
void write_ipv4_udp_headers(std::span<std::uint8_t, IPV4_UDP_HEADERS_SIZE> out, const UdpEndpoints& endpoints,
                            std::size_t payload_size);

// The RFC 1071 ones'-complement checksum of a header.
std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes);
// The folded ones'-complement sum of `bytes` as big-endian 16-bit words, added to `sum`:
// a checksum over pieces (a pseudo-header, then the datagram) is the complement of the last.
std::uint32_t ones_complement_add(std::uint32_t sum, std::span<const std::uint8_t> bytes);

// The UDP datagram an IPv4 packet carries (time left 0), or why it carries none. Bytes
// past the IPv4 total length (Ethernet padding) are not part of it.
std::variant<CapturedDatagram, CaptureSkip> read_ipv4_udp(std::span<const std::uint8_t> packet);

// The ports and payload of the UDP header and data in `udp` (the IP layer's payload, its
// length already checked by that layer), addresses left 0; Malformed when the UDP length
// does not fit.
std::variant<CapturedDatagram, CaptureSkip> read_udp(std::span<const std::uint8_t> udp);

}  // namespace lumivane
