// SPDX-License-Identifier: Apache-2.0
#include "capture/ipv6_udp.h"

#include <algorithm>

#include "core/byte_reader.h"

namespace lumivane {
namespace {

// IPv6 header fields (RFC 8200 §3).
constexpr std::size_t IP6_VERSION = 0;  // the high four bits
constexpr std::size_t IP6_PAYLOAD_LENGTH = 4;
constexpr std::size_t IP6_NEXT_HEADER = 6;
constexpr std::size_t IP6_HOP_LIMIT = 7;
constexpr std::size_t IP6_SOURCE = 8;
constexpr std::size_t IP6_DESTINATION = 24;
constexpr std::uint8_t DEFAULT_HOP_LIMIT = 64;

// Next Header values (the IANA protocol numbers) and the extension headers' layout (RFC 8200 §4).
constexpr std::uint8_t NEXT_HOP_BY_HOP = 0;
constexpr std::uint8_t NEXT_UDP = 17;
constexpr std::uint8_t NEXT_ROUTING = 43;
constexpr std::uint8_t NEXT_FRAGMENT = 44;
constexpr std::uint8_t NEXT_DESTINATION_OPTIONS = 60;
constexpr std::size_t EXTENSION_NEXT_HEADER = 0;
constexpr std::size_t EXTENSION_LENGTH = 1;  // in 8-byte units, not counting the first 8
constexpr std::size_t FRAGMENT_HEADER_SIZE = 8;
constexpr std::size_t FRAGMENT_OFFSET_FLAGS = 2;
constexpr std::uint16_t FRAGMENT_OFFSET_MASK = 0xFFF8;
constexpr std::uint16_t FRAGMENT_MORE = 0x0001;
// Chains of more are not what a lighting network sends; a bound keeps a crafted chain short.
constexpr int MAX_EXTENSION_HEADERS = 8;

// UDP header fields (RFC 768).
constexpr std::size_t UDP_SOURCE_PORT = 0;
constexpr std::size_t UDP_DESTINATION_PORT = 2;
constexpr std::size_t UDP_LENGTH = 4;
constexpr std::size_t UDP_CHECKSUM = 6;

}  // namespace

void write_ipv6_udp_headers(std::span<std::uint8_t, IPV6_UDP_HEADERS_SIZE> out, const Ipv6Addresses& addresses,
                            const UdpEndpoints& ports, std::span<const std::uint8_t> payload) {
  const auto udp_length = static_cast<std::uint16_t>(UDP_HEADER_SIZE + payload.size());
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  ByteWriter ip(out);
  ip.u8(IP6_VERSION, 0x60);  // version 6, traffic class and flow label 0
  ip.u16_be(IP6_PAYLOAD_LENGTH, udp_length);
  ip.u8(IP6_NEXT_HEADER, NEXT_UDP);
  ip.u8(IP6_HOP_LIMIT, DEFAULT_HOP_LIMIT);
  ip.bytes(IP6_SOURCE, addresses.source.bytes);
  ip.bytes(IP6_DESTINATION, addresses.destination.bytes);

  const auto udp_header = out.subspan<IPV6_HEADER_SIZE>();
  ByteWriter udp(udp_header);
  udp.u16_be(UDP_SOURCE_PORT, ports.source_port);
  udp.u16_be(UDP_DESTINATION_PORT, ports.destination_port);
  udp.u16_be(UDP_LENGTH, udp_length);
  // Over the pseudo-header (source, destination, upper-layer length, next header; RFC 8200
  // §8.1), the UDP header with checksum 0, and the payload.
  std::uint32_t sum = ones_complement_add(0, std::span<const std::uint8_t>(out).subspan(IP6_SOURCE, 32));
  sum = ones_complement_add(sum, std::array<std::uint8_t, 4>{0, 0, static_cast<std::uint8_t>(udp_length >> 8),
                                                   static_cast<std::uint8_t>(udp_length & 0xFF)});
  sum = ones_complement_add(sum, std::array<std::uint8_t, 4>{0, 0, 0, NEXT_UDP});
  sum = ones_complement_add(sum, udp_header);
  sum = ones_complement_add(sum, payload);
  const auto checksum = static_cast<std::uint16_t>(~sum & 0xFFFF);
  udp.u16_be(UDP_CHECKSUM, checksum == 0 ? 0xFFFF : checksum);  // 0 would mean "none", which IPv6 forbids
}

std::variant<CapturedDatagram, CaptureSkip> read_ipv6_udp(std::span<const std::uint8_t> packet) {
  const ByteReader ip(packet);
  const auto version = ip.u8(IP6_VERSION);
  if (!version || (*version >> 4) != 6) return CaptureSkip::NotIp;
  if (!ip.has(0, IPV6_HEADER_SIZE)) return CaptureSkip::CutShort;
  const std::size_t end = IPV6_HEADER_SIZE + *ip.u16_be(IP6_PAYLOAD_LENGTH);  // 0: a jumbogram, never UDP here
  if (end > packet.size()) return CaptureSkip::CutShort;

  std::uint8_t next = *ip.u8(IP6_NEXT_HEADER);
  std::size_t at = IPV6_HEADER_SIZE;
  for (int headers = 0; next != NEXT_UDP; ++headers) {
    if (headers == MAX_EXTENSION_HEADERS) return CaptureSkip::Malformed;
    const ByteReader rest(packet.first(end));
    switch (next) {
      case NEXT_HOP_BY_HOP:
      case NEXT_ROUTING:
      case NEXT_DESTINATION_OPTIONS: {
        const auto length = rest.u8(at + EXTENSION_LENGTH);
        if (!length) return CaptureSkip::Malformed;
        next = *rest.u8(at + EXTENSION_NEXT_HEADER);
        at += (std::size_t{*length} + 1) * 8;
        break;
      }
      case NEXT_FRAGMENT: {
        const auto offset_flags = rest.u16_be(at + FRAGMENT_OFFSET_FLAGS);
        if (!offset_flags || !rest.has(at, FRAGMENT_HEADER_SIZE)) return CaptureSkip::Malformed;
        // Offset 0 without more to come is a whole datagram in a fragment header (RFC 6946).
        if ((*offset_flags & (FRAGMENT_OFFSET_MASK | FRAGMENT_MORE)) != 0) return CaptureSkip::Fragment;
        next = *rest.u8(at + EXTENSION_NEXT_HEADER);
        at += FRAGMENT_HEADER_SIZE;
        break;
      }
      default:
        return CaptureSkip::NotUdp;  // ICMPv6 (MLD, neighbour discovery), TCP, ESP ...
    }
    if (at > end) return CaptureSkip::Malformed;
  }

  auto read = read_udp(packet.subspan(at, end - at));
  if (auto* datagram = std::get_if<CapturedDatagram>(&read)) {
    Ipv6Addresses addresses;
    std::copy_n(packet.begin() + IP6_SOURCE, addresses.source.bytes.size(), addresses.source.bytes.begin());
    std::copy_n(packet.begin() + IP6_DESTINATION, addresses.destination.bytes.size(),
                addresses.destination.bytes.begin());
    datagram->endpoints.ipv6 = addresses;
  }
  return read;
}

}  // namespace lumivane
