// SPDX-License-Identifier: Apache-2.0
#include "monitor/hold_marks.h"

#include <algorithm>

namespace lumivane {

std::optional<HoldMark> HoldMarks::of(UniverseId universe) const {
  const auto found = std::ranges::lower_bound(universes, universe, {}, &HoldMark::universe);
  if (found == universes.end() || found->universe != universe) return std::nullopt;
  return *found;
}

}  // namespace lumivane
