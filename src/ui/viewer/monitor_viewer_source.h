// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/viewer/viewer_source.h"

namespace lumivane {

// Adapts the program's live objects to the interface the viewer window reads. Universe, drop, poll
// and patched-port queries and the clock go to the monitor state, which is required. The hold,
// group membership, replay time and recent events are optional, and leaving one out gives a
// default answer.
class HoldBoard;
class MonitorState;

// The viewer reading the program's own monitor state, and the run's multicast groups
// through `membership`.
class MonitorViewerSource : public ViewerSource {
 public:
  using MembershipQuery = std::function<GroupMembership(UniverseId)>;
  using ReplayTime = std::function<std::optional<std::int64_t>()>;
  using RecentEventsQuery = std::function<bool(UniverseId)>;
  // `hold`, when given, is the engine's hold, whose marks the viewer shows.
  explicit MonitorViewerSource(const MonitorState& state, const HoldBoard* hold = nullptr,
                               MembershipQuery membership = {}, ReplayTime replay_time = {},
                               RecentEventsQuery recent_events = {})
      : state_(state),
        hold_(hold),
        membership_(std::move(membership)),
        replay_time_(std::move(replay_time)),
        recent_events_(std::move(recent_events)) {}

  std::vector<UniverseSummary> universe_summaries() const override;
  std::optional<UniverseDetail> universe_detail(UniverseId universe) const override;
  DropCounts drop_counts() const override;
  std::uint64_t polls_heard() const override;
  std::vector<PatchedPort> patched_ports(UniverseId universe) const override;
  HoldMarks hold_marks() const override;
  GroupMembership group_membership(UniverseId universe) const override;
  // With no query given, && stops before the call and the answer is false.
  bool had_recent_events(UniverseId universe) const override { return recent_events_ && recent_events_(universe); }
  double now() const override;
  std::optional<std::int64_t> replay_time_ns() const override;

 private:
  // Held by reference, not owned: the state must outlive this object.
  const MonitorState& state_;
  // Not owned either; null when there is no hold, otherwise it must outlive this object.
  const HoldBoard* hold_;
  const MembershipQuery membership_;
  const ReplayTime replay_time_;
  const RecentEventsQuery recent_events_;
};

}  // namespace lumivane
