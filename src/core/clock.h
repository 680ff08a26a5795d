// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <functional>

namespace lumivane {

// Seconds, with fraction, on one monotonic clock. Everything that stamps a time and
// everything that compares against the stamp use the same clock, injected so that the
// time rules can be tested exactly.
using SecondsClock = std::function<double()>;

inline double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace lumivane
