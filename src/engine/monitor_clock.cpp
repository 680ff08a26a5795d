// SPDX-License-Identifier: Apache-2.0
#include "engine/monitor_clock.h"

#include <utility>

namespace lumivane {

MonitorClock::MonitorClock(SecondsClock live) : live_(std::move(live)) {}

double MonitorClock::source_now() const { return source_ ? source_() : live_(); }

double MonitorClock::now() {
  const std::lock_guard lock(mutex_);
  const double reading = source_now();
  if (rebase_) {
    // The first reading of a new source carries on from where the previous one left off.
    rebase_ = false;
    offset_ = latest_ - reading;
  }
  double value = reading + offset_;
  if (value < latest_) {
    // The source went back (a replay sought back or looped): time holds still and goes
    // on from here as the source advances again.
    offset_ += latest_ - value;
    value = latest_;
  }
  latest_ = value;
  return value;
}

void MonitorClock::follow(SecondsClock source) {
  const std::lock_guard lock(mutex_);
  source_ = std::move(source);
  rebase_ = true;
}

}  // namespace lumivane
