// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace lumivane {

// Counts the changes of the monitor's shown frames, so that a reader with nothing to do
// sleeps until the next one instead of looking again at a fixed pace. A reader arms its
// watch with the count it last acted on; the first change after that calls the watch's
// wake-up, once. While no watch is armed a change costs an increment and a load per watch.
class FrameChanges {
 public:
  using Watch = std::size_t;

  // Before any thread changes frames. `wake` runs on the changing thread, possibly under
  // the monitor's lock: it may only notify or post, never read the monitor.
  Watch add_watch(std::function<void()> wake);
  std::uint64_t count() const { return count_.load(); }
  // True when frames changed after the count `seen`; otherwise arms `watch`, so that the
  // next change calls its wake-up. Any thread, one per watch.
  bool changed_since_or_arm(Watch watch, std::uint64_t seen);
  // Writers, after each change.
  void note();

 private:
  struct Watcher {
    std::atomic<bool> armed{false};
    std::function<void()> wake;
  };
  // Every load and store here is sequentially consistent: a reader arms and then reads
  // the count, a writer counts and then reads the arm, so at least one sees the other.
  std::atomic<std::uint64_t> count_{0};
  std::deque<Watcher> watchers_;  // a deque keeps each atomic in its place as watches are added
};

}  // namespace lumivane
