// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

#include "monitor/viewer_data.h"

namespace lumivane {

// The line above the viewer's grid that says who is in control of the universe:
//
// - "Desk A drives the universe", or "Desk A drives 500 of 512 channels" when it leaves
//   some undriven (per-address priority 0);
// - "2 sources: Desk A 372 channels, Desk B 140 (HTP)": every live source with the
//   channels it wins, most first, and what decided them (priority, per-address priority,
//   HTP), then any channels none of them drives;
// - "no live source (last: Desk A, lost 12 s ago)", naming the source heard last.
//
// Sources are named by their source name (made visible, as every name from the network)
// or, without one, by their address. `now` is on the clock of the sources' stamps.
std::string control_text(const std::optional<UniverseDetail>& detail, double now);

}  // namespace lumivane
