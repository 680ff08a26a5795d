// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "engine/link_pass.h"

namespace lumivane {

// How long the link may sleep before its next pass.
struct LinkWait {
  std::chrono::nanoseconds longest{0};
  bool or_change = false;  // a change of the cache ends the sleep sooner
};

// The link's pace. While the cache changes, passes follow each other PASS_INTERVAL apart,
// as visualisers expect. Once QUIET_AFTER passes in a row found nothing new (the traffic
// stopped, or never came), the link sleeps until the cache changes, or until a source's
// loss may change a frame, or until its next pass of the round is due: a round (LinkPass:
// ceil(N / refresh_per_pass) passes) then takes QUIET_ROUND, never less than
// PASS_INTERVAL a pass. So up to 256 unchanged universes go out once a second instead of
// 62 times, 4 096 in passes 62.5 ms apart, and from 16 000 on the pace stays as it was;
// an empty cache has no round. An idle monitor does not wake 60 times a second to look
// at a cache nobody touched, and a visualiser started late still catches up.
class LinkCadence {
 public:
  static constexpr std::chrono::milliseconds PASS_INTERVAL{16};
  static constexpr std::chrono::seconds QUIET_ROUND{1};
  static constexpr int QUIET_AFTER = 3;
  // An empty cache waits for a change alone; the wait still ends now and then.
  static constexpr std::chrono::hours NO_ROUND{1};

  explicit LinkCadence(std::size_t refresh_per_pass = LinkPass::REFRESH_PER_PASS);

  // After a pass over `cached` universes of which `changed` were new; `next_expiry`:
  // how long until a source's loss may change a frame, if one is due.
  LinkWait after_pass(std::size_t cached, std::size_t changed, std::optional<std::chrono::nanoseconds> next_expiry);

 private:
  const std::size_t refresh_per_pass_;
  int unchanged_passes_ = 0;
};

}  // namespace lumivane
