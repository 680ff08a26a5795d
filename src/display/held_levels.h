// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>

#include "monitor/viewer_data.h"

namespace lumivane {

// When a universe's levels are held rather than live: every source it had is lost or has
// terminated, and the cache keeps their last levels, as a receiver holds them. A dead desk
// must not look like a static look. The time, on the monitor's clock, of the last data any
// of them sent; nothing while a source is live or none was ever seen.
std::optional<double> levels_held_since(const UniverseDetail& detail);

}  // namespace lumivane
