// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumivane {

// Packets per second over whole windows of one second: counting costs an add and a
// compare per packet, and the figure shown is that of the last complete window.
class RateMeter {
 public:
  static constexpr double WINDOW_SECONDS = 1.0;

  void tick(double now) {
    if (std::isnan(window_start_)) window_start_ = now;
    if (now - window_start_ >= WINDOW_SECONDS) {
      // A window left long ago counts only what fell into it, over its real length.
      rate_ = static_cast<double>(count_) / (now - window_start_);
      window_start_ = now;
      count_ = 0;
    }
    ++count_;
  }

  // Zero once nothing has come for two windows.
  double per_second(double now) const {
    if (std::isnan(window_start_) || now - window_start_ >= 2 * WINDOW_SECONDS) return 0;
    return rate_;
  }

 private:
  double window_start_ = std::numeric_limits<double>::quiet_NaN();
  std::uint32_t count_ = 0;
  double rate_ = 0;
};

}  // namespace lumivane
