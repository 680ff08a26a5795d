// SPDX-License-Identifier: Apache-2.0
#include "capture/link_layer.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "capture/ipv6_udp.h"
#include "core/byte_reader.h"

namespace lumivane {
namespace {

constexpr std::uint16_t ETHERTYPE_IPV4 = 0x0800;
constexpr std::uint16_t ETHERTYPE_IPV6 = 0x86DD;
constexpr std::uint16_t ETHERTYPE_VLAN = 0x8100;   // IEEE 802.1Q
constexpr std::uint16_t ETHERTYPE_QINQ = 0x88A8;   // IEEE 802.1ad, the outer tag of two
constexpr std::size_t ETHERNET_TYPE = 12;          // after destination and source MAC
constexpr std::size_t VLAN_TAG_SIZE = 4;
constexpr int MAX_VLAN_TAGS = 2;

constexpr std::size_t SLL_PROTOCOL = 14;  // packet type, ARPHRD, address length, address (8)
constexpr std::size_t SLL_HEADER_SIZE = 16;
constexpr std::size_t SLL2_PROTOCOL = 0;  // then reserved, ifindex, ARPHRD, type, length, address
constexpr std::size_t SLL2_HEADER_SIZE = 20;

constexpr std::size_t NULL_HEADER_SIZE = 4;
constexpr std::uint32_t BSD_AF_INET = 2;
// AF_INET6 differs between the systems that write these captures: 24 on NetBSD and
// OpenBSD, 28 on FreeBSD, 30 on macOS.
constexpr std::uint32_t BSD_AF_INET6[] = {24, 28, 30};

bool is_ip_ethertype(std::uint16_t type) { return type == ETHERTYPE_IPV4 || type == ETHERTYPE_IPV6; }

// Where the IP packet of an Ethernet frame starts, past any VLAN tags.
std::variant<std::size_t, CaptureSkip> ethernet_payload(const ByteReader& frame) {
  std::size_t type_at = ETHERNET_TYPE;
  for (int tags = 0;; ++tags) {
    const auto type = frame.u16_be(type_at);
    if (!type) return CaptureSkip::CutShort;
    if (is_ip_ethertype(*type)) return type_at + 2;
    if ((*type != ETHERTYPE_VLAN && *type != ETHERTYPE_QINQ) || tags == MAX_VLAN_TAGS) return CaptureSkip::NotIp;
    type_at += VLAN_TAG_SIZE;
  }
}

std::variant<std::size_t, CaptureSkip> ip_after(const ByteReader& frame, std::size_t protocol_at,
                                                std::size_t header_size) {
  const auto protocol = frame.u16_be(protocol_at);
  if (!protocol || !frame.has(0, header_size)) return CaptureSkip::CutShort;
  if (!is_ip_ethertype(*protocol)) return CaptureSkip::NotIp;
  return header_size;
}

std::variant<std::size_t, CaptureSkip> null_payload(std::span<const std::uint8_t> frame) {
  if (frame.size() < NULL_HEADER_SIZE) return CaptureSkip::CutShort;
  // The family is in the byte order of the host that captured.
  const std::uint32_t little = frame[0] | (frame[1] << 8) | (frame[2] << 16) | (std::uint32_t{frame[3]} << 24);
  const std::uint32_t big = (std::uint32_t{frame[0]} << 24) | (frame[1] << 16) | (frame[2] << 8) | frame[3];
  for (const std::uint32_t family : {little, big}) {
    if (family == BSD_AF_INET || std::ranges::find(BSD_AF_INET6, family) != std::end(BSD_AF_INET6))
      return NULL_HEADER_SIZE;
  }
  return CaptureSkip::NotIp;
}

// The packet's own version field says which IP it is; the link layer's type only let it by.
std::variant<CapturedDatagram, CaptureSkip> read_ip_udp(std::span<const std::uint8_t> packet) {
  if (!packet.empty() && (packet[0] >> 4) == 6) return read_ipv6_udp(packet);
  return read_ipv4_udp(packet);
}

}  // namespace

std::optional<LinkType> link_type_from_number(std::uint32_t number) {
  for (const LinkType known : {LinkType::Null, LinkType::Loop, LinkType::Ethernet, LinkType::Raw, LinkType::LinuxSll, LinkType::Ipv4,
                               LinkType::Ipv6, LinkType::LinuxSll2}) {
    if (static_cast<std::uint32_t>(known) == number) return known;
  }
  return std::nullopt;
}

std::variant<CapturedDatagram, CaptureSkip> udp_from_frame(LinkType link_type, std::span<const std::uint8_t> frame) {
  const ByteReader reader(frame);
  std::variant<std::size_t, CaptureSkip> start = CaptureSkip::UnknownLinkType;
  switch (link_type) {
    case LinkType::Ethernet:
      start = ethernet_payload(reader);
      break;
    case LinkType::LinuxSll:
      start = ip_after(reader, SLL_PROTOCOL, SLL_HEADER_SIZE);
      break;
    case LinkType::LinuxSll2:
      start = ip_after(reader, SLL2_PROTOCOL, SLL2_HEADER_SIZE);
      break;
    case LinkType::Null:
    case LinkType::Loop:
      start = null_payload(frame);
      break;
    case LinkType::Raw:
      start = std::size_t{0};
      break;
    case LinkType::Ipv4:
      return read_ipv4_udp(frame);
    case LinkType::Ipv6:
      return read_ipv6_udp(frame);
  }
  if (const auto* skip = std::get_if<CaptureSkip>(&start)) return *skip;
  return read_ip_udp(frame.subspan(std::get<std::size_t>(start)));
}

}  // namespace lumivane
