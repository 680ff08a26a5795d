// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ui/inspector/inspection_source.h"

namespace lumivane {

class MonitorState;

// The inspector reading the program's own monitor state.
class MonitorInspection : public InspectionSource {
 public:
  explicit MonitorInspection(const MonitorState& state) : state_(state) {}

  std::vector<UniverseSummary> universe_summaries() const override;
  std::optional<UniverseDetail> universe_detail(UniverseId universe) const override;
  DropCounts drop_counts() const override;
  double now() const override;

 private:
  const MonitorState& state_;
};

}  // namespace lumivane
