// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/monitor_viewer_source.h"

#include "engine/snapshot_hold.h"
#include "monitor/monitor_state.h"

namespace lumivane {

std::vector<UniverseSummary> MonitorViewerSource::universe_summaries() const {
  return state_.universe_summaries();
}

std::optional<UniverseDetail> MonitorViewerSource::universe_detail(UniverseId universe) const {
  return state_.universe_detail(universe);
}

DropCounts MonitorViewerSource::drop_counts() const { return state_.drop_counts(); }

std::uint64_t MonitorViewerSource::polls_heard() const { return state_.polls_heard(); }

std::vector<PatchedPort> MonitorViewerSource::patched_ports(UniverseId universe) const {
  return state_.device_table().ports_patched_to(universe);
}

HoldMarks MonitorViewerSource::hold_marks() const { return hold_ ? hold_->marks() : HoldMarks{}; }

GroupMembership MonitorViewerSource::group_membership(UniverseId universe) const {
  return membership_ ? membership_(universe) : GroupMembership{};
}

double MonitorViewerSource::now() const { return state_.now(); }

std::optional<std::int64_t> MonitorViewerSource::replay_time_ns() const {
  return replay_time_ ? replay_time_() : std::nullopt;
}

}  // namespace lumivane
