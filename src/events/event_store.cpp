// SPDX-License-Identifier: Apache-2.0
#include "events/event_store.h"

#include <algorithm>

namespace lumivane {

namespace {

// Past this many open keys the map is cleared: every entry in it is then most likely
// older than a second, and a repeat after it starts a new event, which is no loss.
constexpr std::size_t MAX_OPEN_KEYS = 1 << 16;

// The kind takes the lowest bits, the detail starts at bit 8 and the source or universe at bit 16.
// Bit 32 of `who` marks a universe, so universe 5 and source 5 get different keys.
std::uint64_t aggregate_key(const Event& event) {
  const std::uint64_t who =
      event.source != NO_SOURCE ? event.source : (std::uint64_t{1} << 32) | event.universe;
  // The case counts as part of the kind: sync packets that stopped and came back are two things.
  return (who << 16) | (std::uint64_t{static_cast<std::uint8_t>(event.detail)} << 8) |
         static_cast<std::uint64_t>(event.kind);
}

}  // namespace

// A capacity of 5000 becomes two chunks, 8192 events. Zero still gives one chunk, so the modulo by
// capacity_ never divides by zero.
EventStore::EventStore(std::size_t capacity)
    : capacity_(std::max<std::size_t>(1, (capacity + CHUNK_EVENTS - 1) / CHUNK_EVENTS) * CHUNK_EVENTS) {}

std::uint32_t EventStore::intern(const EventSource& source) {
  const std::lock_guard lock(lock_);
  auto key = std::make_tuple(source.protocol, source.ip, source.cid, source.name);
  // The lookup comes before the check for room, so a known source keeps its number even when the
  // table is full.
  if (const auto found = source_ids_.find(key); found != source_ids_.end()) return found->second;
  if (sources_.size() >= MAX_SOURCES) return NO_SOURCE;
  const auto id = static_cast<std::uint32_t>(sources_.size());
  sources_.push_back(source);
  source_ids_.emplace(std::move(key), id);
  return id;
}

// The caller holds lock_, and the slot's chunk must exist. The store is a ring: with a capacity of
// 8192, event 8192 takes the slot of event 0.
Event& EventStore::at_locked(std::uint64_t number) {
  const std::size_t slot = number % capacity_;
  auto& chunk = chunks_[slot / CHUNK_EVENTS];
  return (*chunk)[slot % CHUNK_EVENTS];
}

const Event& EventStore::at_locked(std::uint64_t number) const {
  const std::size_t slot = number % capacity_;
  return (*chunks_[slot / CHUNK_EVENTS])[slot % CHUNK_EVENTS];
}

void EventStore::add(const Event& event) {
  const std::lock_guard lock(lock_);
  // Done ahead of the aggregation, which returns early, so that a repeat also refreshes its
  // universes.
  if (event.has_universe) {
    for (std::uint32_t u = event.universe; u <= event.last_universe; ++u) {
      double& latest = latest_on_[static_cast<UniverseId>(u)];
      latest = std::max(latest, event.time);
    }
  }
  const std::uint64_t key = aggregate_key(event);
  if (const auto open = open_.find(key); open != open_.end()) {
    // An event that fell out has had its slot reused, and counting into it would change an
    // unrelated event.
    if (open->second >= oldest_locked()) {
      Event& earlier = at_locked(open->second);
      // The second runs from the first event's time, which repeats don't move: after one at 10.0,
      // 10.6 is counted and 11.2 starts anew. So does an event timed before the first.
      if (event.time - earlier.time < AGGREGATE_SECONDS && event.time >= earlier.time) {
        ++earlier.count;
        earlier.universe = std::min(earlier.universe, event.universe);
        earlier.last_universe = std::max(earlier.last_universe, event.last_universe);
        earlier.after = event.after;
        earlier.value += event.value;
        return;
      }
    }
  }
  const std::size_t slot = total_ % capacity_;
  // Slots are first filled in order, so one new chunk is enough, and it must be there before
  // at_locked. Once the ring has wrapped, chunks are reused.
  if (slot / CHUNK_EVENTS >= chunks_.size()) chunks_.push_back(std::make_unique<Chunk>());
  at_locked(total_) = event;
  if (open_.size() >= MAX_OPEN_KEYS) open_.clear();
  open_[key] = total_;
  ++total_;
}

EventStore::Read EventStore::read(std::uint64_t from, std::size_t max) const {
  const std::lock_guard lock(lock_);
  Read read;
  read.first = std::max(from, oldest_locked());
  // The inner min keeps the unsigned subtraction from wrapping when `from` is past the end; the
  // read is then empty. With capacity 4096, 5000 events added, `from` 0 and `max` 10, it covers
  // 904 to 913 and `next` is 914.
  const std::uint64_t end = read.first + std::min<std::uint64_t>(max, total_ - std::min(total_, read.first));
  read.events.reserve(static_cast<std::size_t>(end - read.first));
  for (std::uint64_t n = read.first; n < end; ++n) read.events.push_back(at_locked(n));
  read.next = end;
  return read;
}

std::optional<EventSource> EventStore::source(std::uint32_t id) const {
  const std::lock_guard lock(lock_);
  if (id >= sources_.size()) return std::nullopt;
  // Returned as a copy, since a later intern may reallocate the table.
  return sources_[id];
}

std::uint64_t EventStore::total() const {
  const std::lock_guard lock(lock_);
  return total_;
}

std::vector<UniverseId> EventStore::universes_since(double since) const {
  std::vector<UniverseId> universes;
  {
    const std::lock_guard lock(lock_);
    for (const auto& [universe, latest] : latest_on_) {
      if (latest >= since) universes.push_back(universe);
    }
  }
  // The map has no order of its own; sorting the copy needs no lock.
  std::ranges::sort(universes);
  return universes;
}

std::size_t EventStore::memory_bytes() const {
  const std::lock_guard lock(lock_);
  // Chunks count in full, however few events they hold.
  std::size_t bytes = chunks_.size() * sizeof(Chunk) + sources_.capacity() * sizeof(EventSource);
  for (const EventSource& source : sources_) bytes += source.name.capacity();
  // A map node holds the key's copy of the source and three pointers and a colour.
  bytes += source_ids_.size() * (sizeof(EventSource) + 4 * sizeof(void*));
  bytes += open_.size() * (2 * sizeof(std::uint64_t) + 2 * sizeof(void*));
  bytes += latest_on_.size() * (sizeof(UniverseId) + sizeof(double) + 2 * sizeof(void*));
  return bytes;
}

}  // namespace lumivane
