// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/ip_address.h"

namespace lumivane {

// One UDP datagram as it reached this machine, from a socket or a capture: the start of
// every datagram's road into the monitor (see Intake).
struct Datagram {
  std::span<const std::uint8_t> bytes;  // valid during the call only
  Ipv4Endpoint source;
  // The address it was sent to (unicast, broadcast or a group) and the port. The port is
  // always known; the address is ANY_IPV4 where the socket was not asked to report it.
  Ipv4Endpoint destination;
  double received_at = 0;  // the monitor's clock, read once per batch of datagrams
  std::optional<int> arrival_interface;  // the interface's index, where the socket reports it
  // Longer than the room it was read into: `bytes` holds only its start.
  bool truncated = false;
};

}  // namespace lumivane
