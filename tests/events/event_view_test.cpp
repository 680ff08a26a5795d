// SPDX-License-Identifier: Apache-2.0
// What the Events window lists and where its timeline draws it.
#include <gtest/gtest.h>

#include "events/event_filter.h"
#include "events/timeline_view.h"

namespace lumivane {
namespace {

// Builds small sets of events by hand and puts them through the filter, the zooming time view and
// the lanes. Filter results are compared by event time, so each event there has a time of its own.
// TimelineView turns a time into a pixel and back for a given width, TimelineLanes gives each
// event a row, and event_at takes both to find the event near a point.
EventSource desk(std::string name, std::uint32_t ip) {
  EventSource source;
  source.protocol = Protocol::sACN;
  source.ip = ip;
  source.name = std::move(name);
  return source;
}

ShownEvent shown(double time, EventKind kind, UniverseId universe, std::optional<EventSource> source = std::nullopt) {
  return {event_of(time, kind, universe), std::move(source), std::nullopt};
}

TEST(EventFilter, LetsThroughByKindUniverseAndSourceText) {
  ShownEvent lost_on_many = shown(1, EventKind::SourceLost, 1, desk("Desk A", 0x0A000001));
  // The span also holds universe 7, which is why the case with every part set finds this event,
  // while the fight on 7 fails by its kind.
  lost_on_many.event.last_universe = 512;  // one aggregated event over 1-512
  ShownEvent fight = shown(2, EventKind::SlotFight, 7, desk("Desk A", 0x0A000001));
  fight.other = desk("Backup Console", 0x0A000009);
  ShownEvent node = shown(3, EventKind::NodeGone, 0, desk("Node 7", 0x0A000014));
  node.event.has_universe = false;
  const std::vector<ShownEvent> events = {lost_on_many, fight, node, shown(4, EventKind::Glitch, 600)};

  // A part left unset, or an empty text, lets everything through; the parts that are set must all
  // hold.
  const struct {
    const char* what;
    EventFilter filter;
    std::vector<double> passing;  // by time
  } cases[] = {
      {"nothing set", {}, {1, 2, 3, 4}},
      {"a kind", {EventKind::SlotFight, std::nullopt, ""}, {2}},
      {"a universe inside an aggregated span", {std::nullopt, 300, ""}, {1}},
      {"a universe beyond the span: never a node's event", {std::nullopt, 600, ""}, {4}},
      {"a name, without regard to case", {std::nullopt, std::nullopt, "desk a"}, {1, 2}},
      {"the second source of a fight", {std::nullopt, std::nullopt, "BACKUP"}, {2}},
      {"an address", {std::nullopt, std::nullopt, "10.0.0.20"}, {3}},
      {"every part at once", {EventKind::SourceLost, 7, "desk"}, {1}},
      {"nothing matches", {EventKind::Glitch, 1, ""}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> passing;
    for (const ShownEvent& event : events) {
      if (c.filter.matches(event)) passing.push_back(event.event.time);
    }
    EXPECT_EQ(passing, c.passing);
  }
}

TEST(TimelineView, ZoomsAboutAPointFromADayToAFewFrames) {
  const TimelineView minute{0, 60};
  const TimelineView narrower = minute.zoomed(0.5, 15);
  EXPECT_DOUBLE_EQ(narrower.span(), 30);
  // Halving 0-60 about 15 gives 7.5-37.5. The point stays a quarter of the way along, at pixel 150
  // of 600.
  EXPECT_DOUBLE_EQ(narrower.x_of(15, 600), minute.x_of(15, 600)) << "the point under the pointer stays put";
  TimelineView view = minute;
  // A hundred halvings would shrink the span to almost nothing, so this ends at the lower limit;
  // the doublings below end at the upper one.
  for (int i = 0; i < 100; ++i) view = view.zoomed(0.5, 30);
  EXPECT_NEAR(view.span(), TimelineView::SHORTEST_SECONDS, 1e-9);
  for (int i = 0; i < 100; ++i) view = view.zoomed(2, 30);
  EXPECT_NEAR(view.span(), TimelineView::LONGEST_SECONDS, 1e-6);
  EXPECT_DOUBLE_EQ(minute.time_at(minute.x_of(42.5, 777), 777), 42.5);
  // A range from 10 to 10 has no length, so it must be widened on both sides.
  const TimelineView one_event = TimelineView::around(10, 10);
  EXPECT_LT(one_event.from, 10);
  EXPECT_GT(one_event.to, 10);
  EXPECT_GE(one_event.span(), TimelineView::SHORTEST_SECONDS);
}

TEST(TimelineLanes, OneLanePerUniverseWithEventsAndTheNodesLast) {
  ShownEvent node = shown(3, EventKind::NodeGone, 0);
  node.event.has_universe = false;
  const std::vector<ShownEvent> events = {shown(1, EventKind::Glitch, 12), shown(2, EventKind::SourceLost, 3), node,
                                          shown(4, EventKind::Glitch, 12), shown(5, EventKind::Glitch, 3)};
  const TimelineLanes lanes = TimelineLanes::of(events);
  EXPECT_EQ(lanes.universes, (std::vector<UniverseId>{3, 12}));
  EXPECT_TRUE(lanes.other_lane);
  EXPECT_EQ(lanes.count(), 3u);
  // Lanes follow the sorted universes, not the order of events: 12 comes first in the list but
  // second in the lanes.
  EXPECT_EQ(lanes.lane_of(events[0].event), 1u);
  EXPECT_EQ(lanes.lane_of(node.event), 2u);

  const TimelineView view{0, 10};  // 100 pixels a second across 1000
  // The event at 4 s is drawn at pixel 400, 5 from the pointer and within the reach of 6. The
  // result is an index into events.
  EXPECT_EQ(event_at(events, lanes, view, 1000, 1, 395, 6), 3u) << "universe 12's event at 4 s";
  EXPECT_EQ(event_at(events, lanes, view, 1000, 0, 395, 6), std::nullopt) << "universe 3 has none near 4 s";
  // Universe 3's event at 5 s is at pixel 500, 3 away.
  EXPECT_EQ(event_at(events, lanes, view, 1000, 0, 497, 6), 4u);
}

}  // namespace
}  // namespace lumivane
