// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>

namespace lumivane {

// Who sent a UDP datagram over IPv4 and to whom; addresses in host byte order, as the
// monitor keeps them.
struct UdpEndpoints {
  std::uint32_t source_ip = 0;
  std::uint32_t destination_ip = 0;
  std::uint16_t source_port = 0;
  std::uint16_t destination_port = 0;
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
