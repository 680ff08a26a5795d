// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/viewer/viewer_source.h"

namespace lumivane {

class MonitorState;

// The viewer reading the program's own monitor state.
class MonitorViewerSource : public ViewerSource {
 public:
  explicit MonitorViewerSource(const MonitorState& state) : state_(state) {}

  std::vector<UniverseSummary> universe_summaries() const override;
  std::optional<UniverseDetail> universe_detail(UniverseId universe) const override;
  DropCounts drop_counts() const override;
  std::uint64_t polls_heard() const override;
  std::vector<PatchedPort> patched_ports(UniverseId universe) const override;
  double now() const override;

 private:
  const MonitorState& state_;
};

}  // namespace lumivane
