// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

#include "events/event_text.h"

namespace lumivane {

// Which events the Events window lists: of one kind, on one universe (an aggregated event
// on every universe it took in), from sources whose name, CID or address contains a text
// (either source of a fight or conflict). Unset parts let every event through.
struct EventFilter {
  std::optional<EventKind> kind;
  std::optional<UniverseId> universe;
  std::string source;  // compared without regard to case

  bool matches(const ShownEvent& shown) const;
};

}  // namespace lumivane
