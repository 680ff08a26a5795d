// SPDX-License-Identifier: Apache-2.0
#include "monitor/dmx_merge.h"

#include <algorithm>

#include "wire/sacn_codec.h"

namespace lumivane {

std::size_t merged_length(std::span<const MergeInput> inputs) {
  std::size_t length = 0;
  for (const MergeInput& input : inputs) length = std::max(length, input.levels->size());
  return length;
}

namespace {

// How the merge goes when no input sends per-address priority: the inputs at the highest
// universe priority and the longest frame among them.
struct TopPriority {
  bool per_address = false;  // some input sends per-address priority: no shortcut
  int priority = -1;
  std::size_t count = 0;
  std::size_t first = 0;
  std::size_t longest = 0;
};

TopPriority top_priority(std::span<const MergeInput> inputs) {
  TopPriority top;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const MergeInput& input = inputs[i];
    if (input.slot_priorities != nullptr) return {.per_address = true};
    if (input.priority > top.priority) top = {false, input.priority, 0, i, 0};
    if (input.priority == top.priority) {
      ++top.count;
      top.longest = std::max(top.longest, input.levels->size());
    }
  }
  return top;
}

// out[i] = max(out[i], levels[i]) over `length` slots; the two never overlap. Fixed-size
// blocks over memory that cannot alias are what the compiler turns into vector
// instructions at the usual optimisation level.
void raise_to(std::uint8_t* __restrict out, const std::uint8_t* __restrict levels, std::size_t length) {
  constexpr std::size_t BLOCK = 32;
  std::size_t slot = 0;
  for (; slot + BLOCK <= length; slot += BLOCK) {
    for (std::size_t i = 0; i < BLOCK; ++i) out[slot + i] = std::max(out[slot + i], levels[slot + i]);
  }
  for (; slot < length; ++slot) out[slot] = std::max(out[slot], levels[slot]);
}

// Highest level per slot over the inputs at `priority`, which together reach every slot
// of `out`.
void merge_htp(std::span<const MergeInput> inputs, int priority, std::span<std::uint8_t> out) {
  bool first = true;
  for (const MergeInput& input : inputs) {
    if (input.priority != priority) continue;
    const std::span<const std::uint8_t> levels =
        input.levels->values().first(std::min(input.levels->size(), out.size()));
    if (first) {
      std::fill(std::copy(levels.begin(), levels.end(), out.begin()), out.end(), 0);
      first = false;
    } else {
      raise_to(out.data(), levels.data(), levels.size());
    }
  }
}

}  // namespace

std::optional<std::size_t> sole_winner(std::span<const MergeInput> inputs) {
  const TopPriority top = top_priority(inputs);
  if (top.per_address || top.count != 1 || top.longest < merged_length(inputs)) return std::nullopt;
  return top.first;
}

void merge_levels(std::span<const MergeInput> inputs, std::span<std::uint8_t> out,
                  std::span<SlotOwner> owners) {
  // Where the top priority's frames reach every slot, nothing below it counts.
  if (owners.empty()) {
    const TopPriority top = top_priority(inputs);
    if (!top.per_address && top.longest >= out.size()) {
      merge_htp(inputs, top.priority, out);
      return;
    }
  }
  for (std::size_t slot = 0; slot < out.size(); ++slot) {
    int best_priority = -1;
    std::uint8_t best_level = 0;
    std::int16_t winner = -1;
    int drivers = 0;
    bool tied = false;
    bool per_address = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const MergeInput& input = inputs[i];
      if (slot >= input.levels->size()) continue;
      int priority = input.priority;
      if (input.slot_priorities != nullptr) {
        priority = slot < input.slot_priorities->size() ? (*input.slot_priorities)[slot] : 0;
        if (priority == 0) continue;
        // Per-address priorities share the universe priority's range of 1-200.
        priority = std::min(priority, int{SACN_PRIORITY_MAX});
      }
      const std::uint8_t level = (*input.levels)[slot];
      ++drivers;
      if (priority > best_priority) {
        best_priority = priority;
        best_level = level;
        winner = static_cast<std::int16_t>(i);
        tied = false;
        per_address = input.slot_priorities != nullptr;
      } else if (priority == best_priority) {
        tied = true;
        if (level > best_level) {
          best_level = level;
          winner = static_cast<std::int16_t>(i);
          per_address = input.slot_priorities != nullptr;
        }
      }
    }
    out[slot] = best_level;
    if (slot < owners.size()) {
      const SlotReason reason = winner < 0     ? SlotReason::None
                                : drivers == 1 ? SlotReason::Single
                                : tied         ? SlotReason::Htp
                                               : SlotReason::Priority;
      owners[slot] = {winner, reason, static_cast<std::uint8_t>(std::max(best_priority, 0)), per_address};
    }
  }
}

}  // namespace lumivane
