// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "capture/ipv4_udp.h"

namespace lumivane {

// The link-layer header types a capture may carry that the reader understands, by their
// numbers in the public LINKTYPE_ registry that pcap and pcapng files use.
enum class LinkType : std::uint32_t {
  Null = 0,          // BSD loopback: a 4-byte address family in the capturing host's order
  Loop = 108,        // OpenBSD loopback: the same 4-byte family, in network order
  Ethernet = 1,      // with up to two 802.1Q / 802.1ad VLAN tags
  Raw = 101,         // IPv4 or IPv6 with no link header
  LinuxSll = 113,    // Linux "cooked" capture (tcpdump -i any, older versions)
  Ipv4 = 228,        // IPv4 with no link header
  Ipv6 = 229,        // IPv6 with no link header
  LinuxSll2 = 276,   // Linux "cooked" capture, version 2 (tcpdump -i any today)
};

// The link type a LINKTYPE_ number names, if the reader understands it.
std::optional<LinkType> link_type_from_number(std::uint32_t number);

// The UDP datagram over IPv4 or IPv6 that a captured frame of the given link type
// carries, or why it carries none.
std::variant<CapturedDatagram, CaptureSkip> udp_from_frame(LinkType link_type, std::span<const std::uint8_t> frame);

}  // namespace lumivane
