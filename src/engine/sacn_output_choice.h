// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/dmx_types.h"
#include "network/udp_socket.h"
#include "wire/sacn_codec.h"
#include "wire/sacn_encoder.h"

namespace lumivane {

// The choices alone, without the sender: this header reaches the window's code.

// What the window asks of sACN output, read and checked: priority 1-200, TTL 1-255, a sync
// address 1-63999 when synchronised, and the destination as typed ("" for multicast).
struct SacnOutputChoice {
  std::uint8_t priority = SACN_PRIORITY_DEFAULT;
  int ttl = 1;
  UniverseId sync_address = 0;  // 0: not synchronised
  std::string destination;
};

// What may change from pass to pass.
struct SacnPassChoice {
  std::uint8_t priority = SACN_PRIORITY_DEFAULT;
  UniverseId sync_address = 0;  // 0: not synchronised
};

// How a typed destination becomes an address: a dotted address, or a name looked up.
using SacnDestinationLookup = std::function<std::optional<Ipv4Address>(const std::string&)>;

}  // namespace lumivane
