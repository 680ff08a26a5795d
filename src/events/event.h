// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dmx_types.h"
#include "monitor/viewer_data.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// What happened. The names are what the command line and the exports print.
enum class EventKind : std::uint8_t {
  SourceAppeared,
  SourceLost,
  SourceTerminated,
  SourceReturned,
  PriorityChanged,
  PerAddressPriorityChanged,
  SyncChanged,
  CidConflict,
  SequenceGap,
  SequenceError,
  RateDrop,
  UniverseDark,
  UniverseBack,
  SlotFight,
  Glitch,
  NodeGone,
  NodeBack,
  RuleViolation,
  DatagramsLost,
  Count
};

inline constexpr std::size_t EVENT_KIND_COUNT = static_cast<std::size_t>(EventKind::Count);

std::string_view event_kind_name(EventKind kind);
std::optional<EventKind> event_kind_from_name(std::string_view name);

// Which case of its kind an event is, where a kind has several.
enum class EventCase : std::uint8_t {
  None,
  // per_address_priority_changed
  Started,
  Stopped,
  Changed,
  // sync_changed
  SyncSet,
  SyncMoved,
  SyncCleared,
  SyncSilent,
  SyncBack,
  // rate_drop
  Slower,
  BelowKeepAlive,
  // rule_violation
  PriorityAbove200,
  UniverseOutOfRange,
  Malformed,
  TooManySources,
  // sequence_gap
  Restarted,
};

// Who sent what an event is about: an sACN source (name, CID, address), an Art-Net sender
// (address), or a node (its short name and address).
struct EventSource {
  Protocol protocol = Protocol::ArtNet;
  std::uint32_t ip = 0;  // host order
  Cid cid{};
  bool has_cid = false;
  std::string name;  // as received, made valid UTF-8; shown only through the visible-text rule
  friend bool operator==(const EventSource&, const EventSource&) = default;
};

inline constexpr std::uint32_t NO_SOURCE = 0xFFFFFFFFu;

// How long the window marks a universe after an event on it.
inline constexpr double EVENT_MARK_SECONDS = 60;

// One event as the store keeps it: small, its sources by number in the store's table.
struct Event {
  double time = 0;           // the monitor's clock (a capture's own time in a replay)
  std::uint32_t count = 1;   // the same kind from the same source within a second, aggregated
  std::uint32_t source = NO_SOURCE;
  std::uint32_t other = NO_SOURCE;  // the second source of a slot fight or a CID conflict
  std::int32_t value = 0;    // missed packets, an interval in ms, datagrams dropped
  UniverseId universe = 0;
  UniverseId last_universe = 0;  // the highest universe an aggregated event took in
  std::uint16_t channel = 0;     // 1-512; 0 where none applies
  std::int16_t before = -1;      // the value before and after, where one applies (-1: none)
  std::int16_t after = -1;
  EventKind kind = EventKind::SourceAppeared;
  EventCase detail = EventCase::None;
  bool has_universe = true;
};

// An event of `kind` at `time` on `universe` from `source`, counted once.
inline Event event_of(double time, EventKind kind, UniverseId universe, std::uint32_t source = NO_SOURCE) {
  Event event;
  event.time = time;
  event.kind = kind;
  event.universe = universe;
  event.last_universe = universe;
  event.source = source;
  return event;
}

}  // namespace lumivane
