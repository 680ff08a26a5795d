// SPDX-License-Identifier: Apache-2.0
#include "display/held_levels.h"

#include <algorithm>

namespace lumivane {

std::optional<double> levels_held_since(const UniverseDetail& detail) {
  if (detail.sources.empty()) return std::nullopt;
  double last = detail.sources.front().last_seen;
  for (const SourceView& source : detail.sources) {
    if (is_live(source)) return std::nullopt;
    last = std::max(last, source.last_seen);
  }
  return last;
}

}  // namespace lumivane
