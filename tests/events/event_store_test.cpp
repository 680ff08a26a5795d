// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "events/event_store.h"

namespace lumivane {
namespace {

// Checks how the event store drops, merges, indexes and names what it is given. The tests add
// events through this helper, then look at what read, total, universes_since and intern report. A
// read starts at a position in the running sequence and returns the position of its first event
// and the one to ask for next. Merging goes by time, kind and source, or universe where there is
// no source, so each test varies these on purpose. The helper takes the source before the
// universe, the reverse of event_of.
Event event(double time, EventKind kind, std::uint32_t source, UniverseId universe = 1) {
  return event_of(time, kind, universe, source);
}

TEST(EventStore, KeepsTheLatestEventsUpToItsBound) {
  EventStore store(EventStore::CHUNK_EVENTS);  // one chunk
  for (std::size_t i = 0; i < EventStore::CHUNK_EVENTS + 10; ++i) {
    // Each event has its own source and lies 2 s from the last, so none can merge and total counts
    // every add.
    store.add(event(static_cast<double>(i) * 2, EventKind::Glitch, static_cast<std::uint32_t>(i)));
  }
  const auto read = store.read(0);
  EXPECT_EQ(store.total(), EventStore::CHUNK_EVENTS + 10);
  EXPECT_EQ(read.first, 10u);  // the ten oldest fell out
  ASSERT_EQ(read.events.size(), EventStore::CHUNK_EVENTS);
  EXPECT_EQ(read.events.front().time, 20.0);
  EXPECT_EQ(read.events.back().time, 2.0 * (EventStore::CHUNK_EVENTS + 9));
  EXPECT_EQ(read.next, store.total());
  EXPECT_TRUE(store.read(read.next).events.empty());
  EXPECT_GE(store.memory_bytes(), EventStore::CHUNK_EVENTS * sizeof(Event));
  EXPECT_LT(store.memory_bytes(), 2 * EventStore::CHUNK_EVENTS * sizeof(Event));
}

TEST(EventStore, TheDefaultBoundHoldsAMillionEventsInFortyMebibytes) {
  EXPECT_GE(EventStore::DEFAULT_CAPACITY, 1'000'000u);
  EXPECT_LE(sizeof(Event) * EventStore::DEFAULT_CAPACITY, 40u << 20);
}

TEST(EventStore, AFloodFromOneSourceWithinASecondIsOneEventCounted) {
  EventStore store;
  // Times run from 10.0 to 10.495 and universes go 7, 8, 9 in turn. The last add (i = 99) is on
  // universe 7 again, so the expected last_universe of 9 is the top of the span, not the latest
  // universe.
  for (int i = 0; i < 100; ++i) store.add(event(10.0 + i * 0.005, EventKind::RuleViolation, 3, static_cast<UniverseId>(7 + i % 3)));
  store.add(event(10.2, EventKind::RuleViolation, 4));  // another source
  store.add(event(10.3, EventKind::SequenceGap, 3));    // another kind
  // Only 0.505 s after the latest repeat but 1 s after the first: a repeat does not extend the
  // window.
  store.add(event(11.0, EventKind::RuleViolation, 3));  // a second later: a new event
  const auto read = store.read(0);
  ASSERT_EQ(read.events.size(), 4u);
  EXPECT_EQ(read.events[0].count, 100u);
  EXPECT_EQ(read.events[0].time, 10.0);
  EXPECT_EQ(read.events[0].universe, 7);
  EXPECT_EQ(read.events[0].last_universe, 9);
  EXPECT_EQ(read.events[1].count, 1u);
  EXPECT_EQ(read.events[3].time, 11.0);
  EXPECT_EQ(read.events[3].count, 1u);
}

// The universes the window marks: each universe's latest event, a repeat counted, and none
// for an event without a universe.
TEST(EventStore, SaysWhichUniversesHadEventsSinceAMoment) {
  EventStore store;
  store.add(event(10, EventKind::Glitch, 1, 4));
  store.add(event(20, EventKind::SourceLost, 2, 9));
  store.add(event(20.5, EventKind::SourceLost, 2, 12));  // a repeat of the loss, on another universe
  Event node = event(50, EventKind::NodeGone, 3, 0);
  // The universe number 0 is still set, but without this flag it must not be listed, although 50
  // is later than every moment asked for below.
  node.has_universe = false;
  store.add(node);
  EXPECT_EQ(store.universes_since(0), (std::vector<UniverseId>{4, 9, 12}));
  EXPECT_EQ(store.universes_since(15), (std::vector<UniverseId>{9, 12}));
  // The merged loss keeps a time per universe: 9 was last hit at 20, 12 at 20.5.
  EXPECT_EQ(store.universes_since(20.2), (std::vector<UniverseId>{12}));
  EXPECT_TRUE(store.universes_since(21).empty());
  store.add(event(70, EventKind::Glitch, 1, 4));
  EXPECT_EQ(store.universes_since(60), (std::vector<UniverseId>{4}));
}

TEST(EventStore, EventsWithoutASourceAggregateByUniverse) {
  EventStore store;
  store.add(event(1.0, EventKind::UniverseDark, NO_SOURCE, 1));
  store.add(event(1.1, EventKind::UniverseDark, NO_SOURCE, 2));
  store.add(event(1.2, EventKind::UniverseDark, NO_SOURCE, 1));
  const auto read = store.read(0);
  ASSERT_EQ(read.events.size(), 2u);
  EXPECT_EQ(read.events[0].count, 2u);
}

TEST(EventStore, SourcesAreKeptOnceAndTheTableIsBounded) {
  EventStore store;
  EventSource a{Protocol::sACN, 0x0A000001, Cid{1}, true, "Desk A"};
  EXPECT_EQ(store.intern(a), store.intern(a));
  EventSource renamed = a;
  renamed.name = "Desk B";
  EXPECT_NE(store.intern(renamed), store.intern(a));
  // Two sources are in already, so this loop offers more than the table holds.
  for (std::uint32_t i = 0; i < EventStore::MAX_SOURCES; ++i) store.intern({Protocol::ArtNet, i, {}, false, ""});
  EXPECT_EQ(store.intern({Protocol::ArtNet, 0xFFFFFFF0u, {}, false, ""}), NO_SOURCE);
  // A full table still finds the sources it has.
  EXPECT_EQ(store.source(store.intern(a))->name, "Desk A");
}

}  // namespace
}  // namespace lumivane
