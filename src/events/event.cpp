// SPDX-License-Identifier: Apache-2.0
#include "events/event.h"

namespace lumivane {

namespace {

constexpr std::array<std::string_view, EVENT_KIND_COUNT> KIND_NAMES = {
    "source_appeared", "source_lost",   "source_terminated", "source_returned", "priority_changed",
    "per_address_priority_changed",     "sync_changed",      "cid_conflict",    "sequence_gap",
    "sequence_error",  "rate_drop",     "universe_dark",     "universe_back",   "slot_fight",
    "glitch",          "node_gone",     "node_back",         "rule_violation",  "datagrams_lost",
};

}  // namespace

std::string_view event_kind_name(EventKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < KIND_NAMES.size() ? KIND_NAMES[index] : std::string_view("unknown");
}

std::optional<EventKind> event_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < KIND_NAMES.size(); ++i) {
    if (KIND_NAMES[i] == name) return static_cast<EventKind>(i);
  }
  return std::nullopt;
}

}  // namespace lumivane
