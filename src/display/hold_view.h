// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// "same", "differs", "no other source": the word the universe list shows.
std::string_view hold_comparison_word(HoldComparison comparison);
// The viewer's line for a held universe: "Held at priority 120: the other sources differ
// from the snapshot", ... "match the snapshot", ... "no other source sends this universe".
std::string hold_line_text(const HoldMark& mark, int priority);
// The hold's line in the main window: "Holding 14 universes at priority 120: 3 differ,
// 1 has no other source", or "...: the other sources match the snapshot".
std::string hold_status_text(const HoldMarks& marks);

// "1-10, 111-114": ascending universes without repeats, runs written as ranges.
std::string universe_ranges_text(std::span<const UniverseId> universes);

}  // namespace lumivane
