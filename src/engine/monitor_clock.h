// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <mutex>

#include "core/clock.h"

namespace lumivane {

// The clock the monitor's time rules run on (activity, rates, source loss, expiry): the
// live clock, or while a capture replays, the capture's own time as the replay reaches it.
// It never runs backwards, whichever it follows: a replay that seeks back, loops, or hands
// back to the live clock continues from the latest time given, so a stamp is never in the
// future of a later reading and nothing seen before can stay live for ever. Until it is
// told to follow a replay it reads the live clock unchanged.
class MonitorClock {
 public:
  explicit MonitorClock(SecondsClock live = steady_seconds);

  // Any thread.
  double now();
  // From the next reading on, follow `source` (seconds, from any origin); an empty one
  // returns to the live clock. Time does not jump back with the change; it jumps forward
  // only as far as the new source then advances.
  void follow(SecondsClock source);

  // A clock function that reads this one; it must not outlive it.
  SecondsClock reader() {
    return [this] { return now(); };
  }

 private:
  double source_now() const;

  const SecondsClock live_;
  std::mutex mutex_;
  SecondsClock source_;  // empty: the live clock
  double offset_ = 0;    // added to the source's reading
  double latest_ = 0;    // the latest reading handed out
  bool rebase_ = false;  // the next reading sets the offset so that time continues
};

}  // namespace lumivane
