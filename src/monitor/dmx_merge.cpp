// SPDX-License-Identifier: Apache-2.0
#include "monitor/dmx_merge.h"

#include <algorithm>

namespace lumivane {

std::size_t merged_length(std::span<const MergeInput> inputs) {
  std::size_t length = 0;
  for (const MergeInput& input : inputs) length = std::max(length, input.levels->size());
  return length;
}

void merge_levels(std::span<const MergeInput> inputs, std::span<std::uint8_t> out,
                  std::span<SlotOwner> owners) {
  for (std::size_t slot = 0; slot < out.size(); ++slot) {
    int best_priority = -1;
    std::uint8_t best_level = 0;
    std::int16_t winner = -1;
    int drivers = 0;
    bool tied = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const MergeInput& input = inputs[i];
      if (slot >= input.levels->size()) continue;
      int priority = input.priority;
      if (input.slot_priorities != nullptr) {
        priority = slot < input.slot_priorities->size() ? (*input.slot_priorities)[slot] : 0;
        if (priority == 0) continue;
      }
      const std::uint8_t level = (*input.levels)[slot];
      ++drivers;
      if (priority > best_priority) {
        best_priority = priority;
        best_level = level;
        winner = static_cast<std::int16_t>(i);
        tied = false;
      } else if (priority == best_priority) {
        tied = true;
        if (level > best_level) {
          best_level = level;
          winner = static_cast<std::int16_t>(i);
        }
      }
    }
    out[slot] = best_level;
    if (slot < owners.size()) {
      const SlotReason reason = winner < 0     ? SlotReason::None
                                : drivers == 1 ? SlotReason::Single
                                : tied         ? SlotReason::Htp
                                               : SlotReason::Priority;
      owners[slot] = {winner, reason};
    }
  }
}

}  // namespace lumivane
