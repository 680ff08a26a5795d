// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "events/event.h"

namespace lumivane {

// The events of a run, the latest `capacity` of them: an older one falls out when a newer
// one comes. Written by one thread (the one whose rules find them), read by any: it has a
// lock of its own, taken once per event and once per read.
//
// The same kind (and case) from the same source (or, for events without one, on the same
// universe) within AGGREGATE_SECONDS of the first is that event again, counted: a flood is
// one line, and a source lost on 512 universes at once is one line that names them.
// Sources are kept once in a table of at most MAX_SOURCES; an event whose source finds no
// room keeps its address only.
class EventStore {
 public:
  static constexpr std::size_t CHUNK_EVENTS = 4096;
  // 1 048 576 events of 40 bytes: 40 MiB at the bound, allocated as events come.
  static constexpr std::size_t DEFAULT_CAPACITY = 256 * CHUNK_EVENTS;
  static constexpr std::size_t MAX_SOURCES = 65536;
  static constexpr double AGGREGATE_SECONDS = 1.0;

  // `capacity` is rounded up to whole chunks of CHUNK_EVENTS.
  explicit EventStore(std::size_t capacity = DEFAULT_CAPACITY);

  // The source's number in the table, added when new; NO_SOURCE when the table is full.
  std::uint32_t intern(const EventSource& source);
  void add(const Event& event);

  // Events numbered from `from` on (the first event ever is 0), at most `max` of them;
  // those that fell out of the store are skipped.
  struct Read {
    std::vector<Event> events;
    std::uint64_t first = 0;  // the number of events[0]
    std::uint64_t next = 0;   // where the next read goes on
  };
  Read read(std::uint64_t from, std::size_t max = SIZE_MAX) const;
  std::optional<EventSource> source(std::uint32_t id) const;
  std::uint64_t total() const;  // events ever added, an aggregated repeat not counted again
  // The universes with an event (a repeat counted) at `since` or later, in order: the
  // universes the window marks.
  std::vector<UniverseId> universes_since(double since) const;
  std::size_t capacity() const { return capacity_; }
  // What the events and sources take in memory now.
  std::size_t memory_bytes() const;

 private:
  using Chunk = std::array<Event, CHUNK_EVENTS>;
  Event& at_locked(std::uint64_t number);
  const Event& at_locked(std::uint64_t number) const;
  std::uint64_t oldest_locked() const { return total_ > capacity_ ? total_ - capacity_ : 0; }

  const std::size_t capacity_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::uint64_t total_ = 0;
  std::vector<EventSource> sources_;
  std::map<std::tuple<Protocol, std::uint32_t, Cid, std::string>, std::uint32_t> source_ids_;
  // (kind, source or universe) → the number of the event still open for repeats.
  std::unordered_map<std::uint64_t, std::uint64_t> open_;
  // Each universe's latest event, at most one entry per universe number.
  std::unordered_map<UniverseId, double> latest_on_;
};

}  // namespace lumivane
