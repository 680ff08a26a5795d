// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// An IPv6 address: its 16 bytes in network order, and for a link-local address the index of
// the interface it belongs to (its zone, RFC 4007 §6): fe80::1 on eth0 and fe80::1 on eth1
// are different hosts. 0 is no zone.
struct Ipv6Address {
  std::array<std::uint8_t, 16> bytes{};
  std::uint32_t scope_id = 0;
  friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;

  bool is_unspecified() const;  // ::
  bool is_loopback() const;     // ::1
  bool is_link_local() const;   // fe80::/10: means nothing without its zone
  bool is_multicast() const;    // ff00::/8
};

// An address typed with its zone, "fe80::1%eth0": the zone is an interface name (or index)
// that only the system can turn into a scope_id.
struct ZonedIpv6Text {
  Ipv6Address address;  // scope_id 0
  std::string zone;     // empty when none was typed
};

// RFC 4291 §2.2 text: eight groups of up to four hexadecimal digits, one "::" for a run of
// zero groups, and a dotted IPv4 address in the last 32 bits ("::ffff:2.0.0.1"). Nothing
// for anything else, a zone included.
std::optional<Ipv6Address> parse_ipv6(std::string_view text);
// The same with an optional "%zone" after it; an empty zone ("fe80::1%") is refused.
std::optional<ZonedIpv6Text> parse_zoned_ipv6(std::string_view text);

// The one text of an address (RFC 5952 §4): lower-case hexadecimal without leading zeros,
// the longest run of two or more zero groups (the first of equal runs) written "::", and
// an IPv4-mapped address with its last 32 bits dotted ("::ffff:2.0.0.1"). With a zone name
// it follows after "%" ("fe80::1%eth0"), as the operator types it back.
std::string format_ipv6(const Ipv6Address& address, std::string_view zone = {});

}  // namespace lumivane
