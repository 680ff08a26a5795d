// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/hold_marks.h"
#include "monitor/snapshot.h"

namespace lumivane {

// "same", "differs", "no other source": the word the universe list shows.
std::string_view hold_comparison_word(HoldComparison comparison);
// The viewer's line for a held universe: "Held at priority 120: the other sources differ
// from the snapshot", ... "match the snapshot", ... "no other source sends this universe".
std::string hold_line_text(const HoldMark& mark, int priority);
// The hold's line in the main window: "Holding 14 universes at priority 120: 3 differ,
// 1 has no other source", or "...: the other sources match the snapshot".
std::string hold_status_text(const HoldMarks& marks);

// "Snapshot of 14 universes: 1-10, 111-114", with the universes that had no levels named
// after it; or why there is nothing to hold.
std::string snapshot_report_text(const LevelSnapshot& snapshot);

// "1-10, 111-114": ascending universes without repeats, runs written as ranges.
std::string universe_ranges_text(std::span<const UniverseId> universes);

}  // namespace lumivane
