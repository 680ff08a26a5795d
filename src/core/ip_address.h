// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// An IPv4 address, kept in network byte order as the socket calls take it: the first
// byte in memory is the first number of the dotted form.
struct Ipv4Address {
  std::uint32_t network_order = 0;
  friend bool operator==(Ipv4Address, Ipv4Address) = default;
};

// An address and a UDP port: where a datagram came from or went to.
struct Ipv4Endpoint {
  Ipv4Address address;
  std::uint16_t port = 0;
  friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

inline constexpr Ipv4Address ANY_IPV4{0};                        // 0.0.0.0: every local address
inline constexpr Ipv4Address LIMITED_BROADCAST_IPV4{0xFFFFFFFFu};  // 255.255.255.255

// The address as one number in host byte order (10.0.0.1 is 0x0A000001), as the monitor
// keeps it, and back.
std::uint32_t host_order(Ipv4Address address);
Ipv4Address from_host_order(std::uint32_t address);

// 224.0.0.0/4 (RFC 5771).
bool is_multicast(Ipv4Address address);

// Dotted-decimal text ("10.0.0.1": four numbers of 0-255 without leading zeros) to an
// address; nothing for anything else, host names included.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);
// The one dotted-decimal form of an address.
std::string format_ipv4(Ipv4Address address);

}  // namespace lumivane
