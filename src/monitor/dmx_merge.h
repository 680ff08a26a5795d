// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/dmx_types.h"
#include "monitor/viewer_data.h"

namespace lumivane {

// One live source as the merge sees it.
struct MergeInput {
  const DmxFrame* levels = nullptr;           // START code 0
  const DmxFrame* slot_priorities = nullptr;  // START code 0xDD, when the source sends it
  std::uint8_t priority = 0;                  // the universe priority; 0 for Art-Net
};

// The length of the merged frame: the longest frame among the inputs.
std::size_t merged_length(std::span<const MergeInput> inputs);

// What an E1.31 receiver outputs for several sources (E1.31-2016 §6.2.3, and per-address
// priority as consoles send it): for each slot the highest priority wins, where a source's
// priority is its 0xDD value for that slot if it sends 0xDD (0: the source does not drive
// the slot) or its universe priority otherwise; among sources at the winning priority the
// highest level wins (HTP). A source drives only the slots its frame reaches. Art-Net
// inputs all have priority 0, which makes this plain HTP.
//
// `out` is merged_length() long; `owners`, when not empty, receives for each slot of `out`
// the index of the winning input, why it won and the priority it won at.
void merge_levels(std::span<const MergeInput> inputs, std::span<std::uint8_t> out,
                  std::span<SlotOwner> owners = {});

// The input whose frame is the merge, when one decides every slot alone: it sends no
// per-address priority, nor does any other, its priority is above all others', and its
// frame is the longest. Nothing otherwise.
std::optional<std::size_t> sole_winner(std::span<const MergeInput> inputs);

}  // namespace lumivane
