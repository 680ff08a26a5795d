// SPDX-License-Identifier: Apache-2.0
#include "engine/link_cadence.h"

#include <algorithm>

namespace lumivane {

LinkCadence::LinkCadence(std::size_t refresh_per_pass) : refresh_per_pass_(refresh_per_pass) {}

LinkWait LinkCadence::after_pass(std::size_t cached, std::size_t changed,
                                 std::optional<std::chrono::nanoseconds> next_expiry) {
  if (changed > 0) {
    unchanged_passes_ = 0;
    return {PASS_INTERVAL, false};
  }
  if (unchanged_passes_ < QUIET_AFTER) ++unchanged_passes_;
  if (unchanged_passes_ < QUIET_AFTER) return {PASS_INTERVAL, false};
  std::chrono::nanoseconds longest = NO_ROUND;
  if (cached > 0) {
    const auto round_passes = static_cast<std::int64_t>((cached + refresh_per_pass_ - 1) / refresh_per_pass_);
    longest = std::max<std::chrono::nanoseconds>(PASS_INTERVAL, std::chrono::nanoseconds(QUIET_ROUND) / round_passes);
  }
  if (next_expiry) longest = std::clamp(*next_expiry, std::chrono::nanoseconds(0), longest);
  return {longest, true};
}

}  // namespace lumivane
