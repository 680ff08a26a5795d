// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/viewer/viewer_source.h"

namespace lumivane {

class HoldBoard;
class MonitorState;

// The viewer reading the program's own monitor state.
class MonitorViewerSource : public ViewerSource {
 public:
  // `hold`, when given, is the engine's hold, whose marks the viewer shows.
  explicit MonitorViewerSource(const MonitorState& state, const HoldBoard* hold = nullptr)
      : state_(state), hold_(hold) {}

  std::vector<UniverseSummary> universe_summaries() const override;
  std::optional<UniverseDetail> universe_detail(UniverseId universe) const override;
  DropCounts drop_counts() const override;
  std::uint64_t polls_heard() const override;
  std::vector<PatchedPort> patched_ports(UniverseId universe) const override;
  HoldMarks hold_marks() const override;
  double now() const override;

 private:
  const MonitorState& state_;
  const HoldBoard* hold_;
};

}  // namespace lumivane
