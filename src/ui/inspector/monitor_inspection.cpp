#include "ui/inspector/monitor_inspection.h"

#include "monitor/monitor_state.h"

namespace lumivane {

// The cache knows frames and when each universe was last seen, not who sent them: until
// the monitor keeps its sources, a universe seen within the activity window counts as
// one live source of unknown rate.
std::vector<UniverseSummary> MonitorInspection::universe_summaries() const {
  const double now = state_.now();
  std::vector<UniverseSummary> rows;
  for (const CachedUniverse& cached : state_.cache_snapshot()) {
    const auto seen = state_.last_seen(cached.universe);
    if (!seen) continue;  // stored by the program itself, never received
    UniverseSummary row;
    row.universe = cached.universe;
    row.last_seen = seen;
    row.live_sources = now - *seen < MonitorState::ACTIVITY_WINDOW_SECONDS ? 1 : 0;
    rows.push_back(row);
  }
  return rows;
}

std::optional<UniverseDetail> MonitorInspection::universe_detail(UniverseId universe) const {
  auto frame = state_.cached_frame(universe);
  if (!frame) return std::nullopt;
  UniverseDetail detail;
  detail.universe = universe;
  detail.frame = std::move(*frame);
  return detail;
}

DropCounts MonitorInspection::drop_counts() const { return {}; }

double MonitorInspection::now() const { return state_.now(); }

}  // namespace lumivane
