// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/dmx_types.h"

namespace lumivane {

// The universe an operator selects with Net (counted from 1), Sub-Net and Universe:
// the 15-bit Art-Net Port-Address, which also serves as the sACN universe. Only the lower
// end of Net is clamped; readings typed beyond the boxes' ranges are used as they are,
// so the result may lie outside 16 bits (see to_universe_id).
constexpr std::int64_t universe_number(std::int64_t net, std::int64_t sub, std::int64_t uni) {
  return std::max<std::int64_t>(0, net - 1) * 256 + sub * 16 + uni;
}

// The wire universe for a number, or nothing when it does not fit in 16 bits. Senders
// and the link skip such numbers instead of wrapping them onto a stranger's universe.
constexpr std::optional<UniverseId> to_universe_id(std::int64_t number) {
  if (number < 0 || number > 0xFFFF) return std::nullopt;
  return static_cast<UniverseId>(number);
}

// Art-Net 4 Port-Addresses are 15 bits (Net 0-127, Sub-Net, Universe): the largest is 32767.
// The ArtDmx universe field has a 16th bit, but a node that ignores it would take universe
// 32768 for universe 0, so nothing is sent beyond the last Port-Address.
inline constexpr std::int64_t LAST_PORT_ADDRESS = 0x7FFF;

// The Port-Address for a number, or nothing when no Art-Net universe has that number.
constexpr std::optional<UniverseId> to_port_address(std::int64_t number) {
  if (number < 0 || number > LAST_PORT_ADDRESS) return std::nullopt;
  return static_cast<UniverseId>(number);
}

// How many of `amount` consecutive universes from `first` are Port-Addresses: the run
// stops at the last one (and at none when `first` is not one), whatever the amount typed.
constexpr std::int64_t port_addresses_from(std::int64_t first, std::int64_t amount) {
  if (!to_port_address(first) || amount <= 0) return 0;
  return std::min(amount, LAST_PORT_ADDRESS - first + 1);
}

}  // namespace lumivane
