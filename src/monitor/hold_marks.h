// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/dmx_types.h"

namespace lumivane {

// How a held universe's other sources stand against the snapshot being held: what the
// universe will show once the hold is released.
enum class HoldComparison : std::uint8_t {
  Same,           // the other sources' merge is the snapshot, channel for channel
  Differs,        // it differs in at least one channel
  NoOtherSource,  // no other sACN source sends the universe: released, it goes dark
};

// One held universe as the window shows it.
struct HoldMark {
  UniverseId universe = 0;
  HoldComparison comparison = HoldComparison::NoOtherSource;
  friend bool operator==(const HoldMark&, const HoldMark&) = default;
};

// The held universes, ascending, with how each compares, and the priority they are held at.
struct HoldMarks {
  std::vector<HoldMark> universes;
  int priority = 0;

  // The mark of a universe, nothing for one not held.
  std::optional<HoldMark> of(UniverseId universe) const;
};

}  // namespace lumivane
