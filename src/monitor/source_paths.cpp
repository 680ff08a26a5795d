// SPDX-License-Identifier: Apache-2.0
#include "monitor/source_paths.h"

#include <algorithm>

namespace lumivane {

// Judges each datagram against a ring of the last eight taken. The path is noted first, so one
// that brings nothing but copies is still listed. A copy never enters the ring: it neither pushes
// out an entry nor prolongs the 0.25 s window, which runs from the datagram taken.
bool SourcePaths::is_copy(SourcePath path, std::uint64_t fingerprint, double now) {
  note_path(path, now);
  const bool copy = std::ranges::any_of(recent_, [&](const Taken& taken) {
    return taken.used && taken.fingerprint == fingerprint && taken.path != path && now - taken.at < COPY_SECONDS;
  });
  if (copy) {
    ++copies_;
    return true;
  }
  recent_[next_] = {fingerprint, path, now, true};
  next_ = (next_ + 1) % RECENT;
  return false;
}

void SourcePaths::note_path(SourcePath path, double now) {
  const auto found = std::ranges::find(heard_, path, &Heard::path);
  if (found != heard_.end()) {
    found->last = now;
    return;
  }
  if (heard_.size() < MAX_PATHS) {
    heard_.push_back({path, now});
    return;
  }
  // Full: a lost path makes room; while all are live the newcomer is judged but not listed.
  const auto oldest = std::ranges::min_element(heard_, {}, &Heard::last);
  if (now - oldest->last >= PATH_LOSS_SECONDS) {
    // Erasing and appending, rather than overwriting in place, keeps the list in the order first
    // heard.
    heard_.erase(oldest);
    heard_.push_back({path, now});
  }
}

std::vector<SourcePath> SourcePaths::paths(double now) const {
  std::vector<SourcePath> live;
  for (const Heard& heard : heard_) {
    if (now - heard.last < PATH_LOSS_SECONDS) live.push_back(heard.path);
  }
  return live;
}

}  // namespace lumivane
