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

}  // namespace lumivane
