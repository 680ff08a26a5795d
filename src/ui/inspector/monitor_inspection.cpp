// SPDX-License-Identifier: Apache-2.0
#include "ui/inspector/monitor_inspection.h"

#include "monitor/monitor_state.h"

namespace lumivane {

// Nothing is cached here: each call goes straight to the referenced state, which must outlive this
// object, and successive calls may see different moments.
std::vector<UniverseSummary> MonitorInspection::universe_summaries() const {
  return state_.universe_summaries();
}

std::optional<UniverseDetail> MonitorInspection::universe_detail(UniverseId universe) const {
  return state_.universe_detail(universe);
}

DropCounts MonitorInspection::drop_counts() const { return state_.drop_counts(); }

double MonitorInspection::now() const { return state_.now(); }

}  // namespace lumivane
