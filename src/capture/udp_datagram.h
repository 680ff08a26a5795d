// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/ipv6_address.h"

namespace lumivane {

// The addresses of a datagram that came over IPv6.
struct Ipv6Addresses {
  Ipv6Address source;
  Ipv6Address destination;
  friend bool operator==(const Ipv6Addresses&, const Ipv6Addresses&) = default;
};

// Who sent a UDP datagram and to whom: over IPv4 the addresses in host byte order, as the
// monitor keeps them; over IPv6 those are 0 and `ipv6` holds the addresses.
struct UdpEndpoints {
  std::uint32_t source_ip = 0;
  std::uint32_t destination_ip = 0;
  std::uint16_t source_port = 0;
  std::uint16_t destination_port = 0;
  std::optional<Ipv6Addresses> ipv6 = std::nullopt;
  friend bool operator==(const UdpEndpoints&, const UdpEndpoints&) = default;
};

// One datagram as a capture holds it: when it arrived (nanoseconds since the Unix epoch),
// its endpoints and its payload (valid as long as the buffer it views).
struct CapturedDatagram {
  std::int64_t time_ns = 0;
  UdpEndpoints endpoints;
  std::span<const std::uint8_t> payload;
};

}  // namespace lumivane
