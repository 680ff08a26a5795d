// SPDX-License-Identifier: Apache-2.0
#include "engine/link_cadence.h"

#include <algorithm>

namespace lumivane {

LinkWait LinkCadence::after_pass(std::size_t cached, std::size_t changed,
                                 std::optional<std::chrono::nanoseconds> next_expiry) {
  if (changed > 0) {
    unchanged_passes_ = 0;
    return {PASS_INTERVAL, false};
  }
  if (unchanged_passes_ < QUIET_AFTER) ++unchanged_passes_;
  if (unchanged_passes_ < QUIET_AFTER) return {PASS_INTERVAL, false};
  std::chrono::nanoseconds longest = cached == 0 ? std::chrono::nanoseconds(NO_ROUND) : QUIET_ROUND;
  if (next_expiry) longest = std::clamp(*next_expiry, std::chrono::nanoseconds(0), longest);
  return {longest, true};
}

}  // namespace lumivane
