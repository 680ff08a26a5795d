// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "events/event_text.h"

namespace lumivane {

// The span of time the Events window's timeline shows, from hours down to a few frames,
// and where an event lies in it: one geometry for painting and for clicking.
struct TimelineView {
  static constexpr double SHORTEST_SECONDS = 0.1;  // four frames at 44 Hz
  static constexpr double LONGEST_SECONDS = 24 * 3600.0;

  double from = 0;
  double to = 60;

  double span() const { return to - from; }
  // Zoomed by `factor` (below 1 narrows) about `centre`, within the shortest and longest spans.
  TimelineView zoomed(double factor, double centre) const;
  // Moved by `seconds`, keeping the span.
  TimelineView moved(double seconds) const { return {from + seconds, to + seconds}; }
  // Showing `first` to `last` whole, with a little room either side.
  static TimelineView around(double first, double last);

  // The pixel column of `time` across `width` pixels, and the time of a column.
  double x_of(double time, double width) const;
  double time_at(double x, double width) const;
};

// The universes with events, in order: one lane each, events without a universe (nodes,
// the system) in a last lane of their own.
struct TimelineLanes {
  std::vector<UniverseId> universes;
  bool other_lane = false;

  static TimelineLanes of(const std::vector<ShownEvent>& events);
  std::size_t count() const { return universes.size() + (other_lane ? 1 : 0); }
  // The lane of an event.
  std::size_t lane_of(const Event& event) const;
};

// The event nearest to the pixel column `x` within `reach` pixels in `lane`, by its index
// in `events`.
std::optional<std::size_t> event_at(const std::vector<ShownEvent>& events, const TimelineLanes& lanes,
                                    const TimelineView& view, double width, std::size_t lane, double x, double reach);

}  // namespace lumivane
