// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/hold_marks.h"
#include "monitor/viewer_data.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// Which universes a snapshot takes.
enum class SnapshotScope : std::uint8_t {
  Viewed,     // the universe the main window shows
  Range,      // universes and ranges typed, such as "1-10, 111-114"
  EveryLive,  // every universe with a live source
};

struct SnapshotRequest {
  SnapshotScope scope = SnapshotScope::Viewed;
  std::optional<std::int64_t> viewed;  // the shown universe's number; nothing when it cannot be read
  std::string_view range_text;
};

// The universes a request names, ascending without repeats, each one an sACN universe
// (1-63999) since the snapshot is held as sACN; or a message that says why none can be taken.
using SnapshotUniverses = std::variant<std::vector<UniverseId>, std::string>;
SnapshotUniverses snapshot_universes(const SnapshotRequest& request, std::span<const UniverseSummary> summaries);

// One universe's levels at the moment the snapshot was taken.
struct SnapshotUniverse {
  UniverseId universe = 0;
  DmxFrame levels;
};

// Levels of several universes taken at one instant, ascending by universe.
struct LevelSnapshot {
  std::vector<SnapshotUniverse> universes;
  // Named but without levels (never received): left out rather than held as zeros, which
  // would black out what the technician meant to keep.
  std::vector<UniverseId> without_levels;

  std::vector<UniverseId> universe_ids() const;
};

// Takes what `merged_levels` answers for each universe: the levels a receiver merging the
// network's sources shows, or nothing when the universe has none.
LevelSnapshot take_snapshot(std::span<const UniverseId> universes,
                            const std::function<std::optional<DmxFrame>(UniverseId)>& merged_levels);


// What the universe would show without this program's own source (`own`): the merge of the
// other live sACN sources, preview ones only while no other source is live, compared with
// the snapshot channel for channel over all 512 (a shorter frame reads as zeros beyond its
// end, as a receiver's output does).
HoldComparison compare_with_snapshot(const DmxFrame& snapshot, std::span<const SourceView> sources, const Cid& own);

// E1.31's default priority, which a hold starts from: above it overrides a console sending
// at the default, below it backs one up.
inline constexpr std::int64_t HOLD_PRIORITY_DEFAULT = 100;

// A hold's priority as typed: 1-200, or a message.
using HoldPriority = std::variant<std::uint8_t, std::string>;
HoldPriority hold_priority(std::optional<std::int64_t> reading);

}  // namespace lumivane
