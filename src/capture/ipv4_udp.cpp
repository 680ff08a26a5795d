// SPDX-License-Identifier: Apache-2.0
#include "capture/ipv4_udp.h"

#include "core/byte_reader.h"

namespace lumivane {
namespace {

// IPv4 header fields (RFC 791 §3.1).
constexpr std::size_t IP_VERSION_IHL = 0;
constexpr std::size_t IP_TOTAL_LENGTH = 2;
constexpr std::size_t IP_FLAGS_FRAGMENT = 6;
constexpr std::size_t IP_TTL = 8;
constexpr std::size_t IP_PROTOCOL = 9;
constexpr std::size_t IP_CHECKSUM = 10;
constexpr std::size_t IP_SOURCE = 12;
constexpr std::size_t IP_DESTINATION = 16;
constexpr std::uint8_t IP_PROTOCOL_UDP = 17;
constexpr std::uint16_t IP_MORE_FRAGMENTS = 0x2000;
constexpr std::uint16_t IP_FRAGMENT_OFFSET = 0x1FFF;
constexpr std::uint8_t DEFAULT_TTL = 64;

// UDP header fields (RFC 768), from the start of the UDP header.
constexpr std::size_t UDP_SOURCE_PORT = 0;
constexpr std::size_t UDP_DESTINATION_PORT = 2;
constexpr std::size_t UDP_LENGTH = 4;
constexpr std::size_t UDP_CHECKSUM = 6;

}  // namespace

std::uint32_t ones_complement_add(std::uint32_t sum, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) sum += (std::uint32_t{bytes[i]} << 8) | bytes[i + 1];
  if (bytes.size() % 2 != 0) sum += std::uint32_t{bytes.back()} << 8;
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return sum;
}

std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint16_t>(~ones_complement_add(0, bytes) & 0xFFFF);
}

void write_ipv4_udp_headers(std::span<std::uint8_t, IPV4_UDP_HEADERS_SIZE> out, const UdpEndpoints& endpoints,
                            std::size_t payload_size) {
  const auto udp_length = static_cast<std::uint16_t>(UDP_HEADER_SIZE + payload_size);
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  ByteWriter ip(out);
  ip.u8(IP_VERSION_IHL, 0x45);  // version 4, five 32-bit words
  ip.u16_be(IP_TOTAL_LENGTH, static_cast<std::uint16_t>(IPV4_HEADER_SIZE + udp_length));
  ip.u8(IP_TTL, DEFAULT_TTL);
  ip.u8(IP_PROTOCOL, IP_PROTOCOL_UDP);
  ip.u32_be(IP_SOURCE, endpoints.source_ip);
  ip.u32_be(IP_DESTINATION, endpoints.destination_ip);
  ip.u16_be(IP_CHECKSUM, internet_checksum(std::span<const std::uint8_t>(out).first(IPV4_HEADER_SIZE)));

  ByteWriter udp(out.subspan(IPV4_HEADER_SIZE));
  udp.u16_be(UDP_SOURCE_PORT, endpoints.source_port);
  udp.u16_be(UDP_DESTINATION_PORT, endpoints.destination_port);
  udp.u16_be(UDP_LENGTH, udp_length);
  udp.u16_be(UDP_CHECKSUM, 0);
}

std::variant<CapturedDatagram, CaptureSkip> read_ipv4_udp(std::span<const std::uint8_t> packet) {
  const ByteReader ip(packet);
  const auto version_ihl = ip.u8(IP_VERSION_IHL);
  if (!version_ihl || (*version_ihl >> 4) != 4) return CaptureSkip::NotIp;
  const std::size_t header_size = std::size_t{*version_ihl & 0x0Fu} * 4;
  if (header_size < IPV4_HEADER_SIZE) return CaptureSkip::Malformed;
  if (!ip.has(0, header_size)) return CaptureSkip::CutShort;

  const std::size_t total_length = *ip.u16_be(IP_TOTAL_LENGTH);
  if (total_length < header_size) return CaptureSkip::Malformed;
  if (*ip.u8(IP_PROTOCOL) != IP_PROTOCOL_UDP) return CaptureSkip::NotUdp;
  const auto flags_fragment = *ip.u16_be(IP_FLAGS_FRAGMENT);
  if ((flags_fragment & (IP_MORE_FRAGMENTS | IP_FRAGMENT_OFFSET)) != 0) return CaptureSkip::Fragment;
  if (total_length > packet.size()) return CaptureSkip::CutShort;

  auto read = read_udp(packet.subspan(header_size, total_length - header_size));
  if (auto* datagram = std::get_if<CapturedDatagram>(&read)) {
    datagram->endpoints.source_ip = *ip.u32_be(IP_SOURCE);
    datagram->endpoints.destination_ip = *ip.u32_be(IP_DESTINATION);
  }
  return read;
}

std::variant<CapturedDatagram, CaptureSkip> read_udp(std::span<const std::uint8_t> bytes) {
  const ByteReader udp(bytes);
  const auto udp_length = udp.u16_be(UDP_LENGTH);
  if (!udp_length) return CaptureSkip::Malformed;
  if (*udp_length < UDP_HEADER_SIZE || *udp_length > udp.size()) return CaptureSkip::Malformed;
  CapturedDatagram datagram;
  datagram.endpoints.source_port = *udp.u16_be(UDP_SOURCE_PORT);
  datagram.endpoints.destination_port = *udp.u16_be(UDP_DESTINATION_PORT);
  datagram.payload = udp.bytes_up_to(UDP_HEADER_SIZE, *udp_length - UDP_HEADER_SIZE);
  return datagram;
}

}  // namespace lumivane
