// SPDX-License-Identifier: Apache-2.0
#include "events/timeline_view.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

TimelineView TimelineView::zoomed(double factor, double centre) const {
  const double span = std::clamp(this->span() * factor, SHORTEST_SECONDS, LONGEST_SECONDS);
  const double share = this->span() > 0 ? (centre - from) / this->span() : 0.5;
  const double start = centre - share * span;
  return {start, start + span};
}

TimelineView TimelineView::around(double first, double last) {
  const double span = std::clamp(last - first, SHORTEST_SECONDS, LONGEST_SECONDS);
  const double room = span * 0.05;
  return {first - room, first + span + room};
}

double TimelineView::x_of(double time, double width) const { return (time - from) / span() * width; }

double TimelineView::time_at(double x, double width) const { return from + x / width * span(); }

TimelineLanes TimelineLanes::of(const std::vector<ShownEvent>& events) {
  TimelineLanes lanes;
  for (const ShownEvent& shown : events) {
    if (shown.event.has_universe) {
      lanes.universes.push_back(shown.event.universe);
    } else {
      lanes.other_lane = true;
    }
  }
  std::ranges::sort(lanes.universes);
  const auto [first, last] = std::ranges::unique(lanes.universes);
  lanes.universes.erase(first, last);
  return lanes;
}

std::size_t TimelineLanes::lane_of(const Event& event) const {
  if (!event.has_universe) return universes.size();
  return static_cast<std::size_t>(std::ranges::lower_bound(universes, event.universe) - universes.begin());
}

std::optional<std::size_t> event_at(const std::vector<ShownEvent>& events, const TimelineLanes& lanes,
                                    const TimelineView& view, double width, std::size_t lane, double x, double reach) {
  std::optional<std::size_t> nearest;
  double best = reach;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (lanes.lane_of(events[i].event) != lane) continue;
    const double distance = std::abs(view.x_of(events[i].event.time, width) - x);
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace lumivane
