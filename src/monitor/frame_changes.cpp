// SPDX-License-Identifier: Apache-2.0
#include "monitor/frame_changes.h"

namespace lumivane {

FrameChanges::Watch FrameChanges::add_watch(std::function<void()> wake) {
  watchers_.emplace_back().wake = std::move(wake);
  return watchers_.size() - 1;
}

bool FrameChanges::changed_since_or_arm(Watch watch, std::uint64_t seen) {
  Watcher& watcher = watchers_.at(watch);
  watcher.armed.store(true);
  if (count_.load() == seen) return false;
  watcher.armed.store(false);  // a wake-up already on its way only finds nothing new
  return true;
}

void FrameChanges::note() {
  count_.fetch_add(1);
  for (Watcher& watcher : watchers_) {
    if (watcher.armed.load() && watcher.armed.exchange(false)) watcher.wake();
  }
}

}  // namespace lumivane
