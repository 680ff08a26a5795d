// SPDX-License-Identifier: Apache-2.0
#include "monitor/snapshot.h"

#include <algorithm>
#include <array>

#include "monitor/dmx_merge.h"
#include "wire/sacn_universe_ranges.h"

namespace lumivane {

namespace {

constexpr std::string_view SACN_RANGE_NOTE = ": sACN universes run from 1 to 63999";

bool contends(const SourceView& source, const Cid& own) {
  return source.protocol == Protocol::sACN && source.cid != own && !source.levels.empty() &&
         (source.status == SourceStatus::Live || source.status == SourceStatus::Preview);
}

}  // namespace

SnapshotUniverses snapshot_universes(const SnapshotRequest& request, std::span<const UniverseSummary> summaries) {
  switch (request.scope) {
    case SnapshotScope::Viewed: {
      if (!request.viewed) return std::string("The shown universe cannot be read: check the Net box");
      const std::int64_t universe = *request.viewed;
      if (universe < SACN_UNIVERSE_FIRST || universe > SACN_UNIVERSE_LAST)
        return "The shown universe " + std::to_string(universe) + " cannot be held" + std::string(SACN_RANGE_NOTE);
      return std::vector<UniverseId>{static_cast<UniverseId>(universe)};
    }
    case SnapshotScope::Range: {
      SacnUniverseList parsed = parse_sacn_universe_ranges(request.range_text);
      if (auto* message = std::get_if<std::string>(&parsed)) return std::move(*message);
      return std::get<std::vector<UniverseId>>(std::move(parsed));
    }
    case SnapshotScope::EveryLive: {
      std::vector<UniverseId> universes;
      for (const UniverseSummary& summary : summaries) {
        if (summary.live_sources > 0 && sacn_universe_valid(summary.universe)) universes.push_back(summary.universe);
      }
      if (universes.empty()) return std::string("No universe has a live source to take a snapshot of");
      std::ranges::sort(universes);
      universes.erase(std::unique(universes.begin(), universes.end()), universes.end());
      return universes;
    }
  }
  return std::string("Unknown snapshot scope");
}

std::vector<UniverseId> LevelSnapshot::universe_ids() const {
  std::vector<UniverseId> ids;
  ids.reserve(universes.size());
  for (const SnapshotUniverse& taken : universes) ids.push_back(taken.universe);
  return ids;
}

LevelSnapshot take_snapshot(std::span<const UniverseId> universes,
                            const std::function<std::optional<DmxFrame>(UniverseId)>& merged_levels) {
  LevelSnapshot snapshot;
  for (const UniverseId universe : universes) {
    if (auto levels = merged_levels(universe)) {
      snapshot.universes.push_back({universe, std::move(*levels)});
    } else {
      snapshot.without_levels.push_back(universe);
    }
  }
  return snapshot;
}

HoldComparison compare_with_snapshot(const DmxFrame& snapshot, std::span<const SourceView> sources, const Cid& own) {
  // E1.31-2016 §6.2.6 and the receivers' practice: preview data counts only while nothing
  // else is live, as the monitor's own merge has it.
  const bool any_final = std::ranges::any_of(
      sources, [&](const SourceView& source) { return contends(source, own) && source.status == SourceStatus::Live; });
  std::array<MergeInput, 64> inputs{};
  std::size_t count = 0;
  for (const SourceView& source : sources) {
    if (count == inputs.size()) break;
    if (!contends(source, own) || (any_final && source.status == SourceStatus::Preview)) continue;
    inputs[count++] = {&source.levels, source.slot_priorities.empty() ? nullptr : &source.slot_priorities,
                       static_cast<std::uint8_t>(std::min(source.priority, int{SACN_PRIORITY_MAX}))};
  }
  if (count == 0) return HoldComparison::NoOtherSource;
  const std::span<const MergeInput> live(inputs.data(), count);
  std::array<std::uint8_t, DMX_CHANNELS> merged{};
  merge_levels(live, std::span(merged).first(merged_length(live)));
  return merged == wire_channels(snapshot.values()) ? HoldComparison::Same : HoldComparison::Differs;
}

HoldPriority hold_priority(std::optional<std::int64_t> reading) {
  if (!reading) return std::string("The hold's priority cannot be read: type a number from 1 to 200");
  if (*reading < 1 || *reading > SACN_PRIORITY_MAX)
    return "Priority " + std::to_string(*reading) + " is outside 1-200, the priorities E1.31 allows";
  return static_cast<std::uint8_t>(*reading);
}

}  // namespace lumivane
