// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/hold_view.h"
#include "monitor/viewer_data.h"
#include "monitor/device_table.h"
#include "wire/drop_reason.h"

namespace lumivane {

// Where the universe viewer reads from: the monitor in the program, known values in
// tests. Each call copies what it returns, so the window never holds the monitor's lock
// while it draws.
class ViewerSource {
 public:
  virtual ~ViewerSource() = default;

  // Every universe seen since the program started, and those only announced.
  virtual std::vector<UniverseSummary> universe_summaries() const = 0;
  // Nothing for a universe never received.
  virtual std::optional<UniverseDetail> universe_detail(UniverseId universe) const = 0;
  virtual DropCounts drop_counts() const = 0;
  // ArtPolls heard in the run: understood, so not among the drops.
  virtual std::uint64_t polls_heard() const = 0;
  // The output ports of Art-Net nodes patched to the universe; none where nothing is known.
  virtual std::vector<PatchedPort> patched_ports(UniverseId) const { return {}; }
  // The universes this program holds on the network, with how their other sources compare.
  virtual HoldMarks hold_marks() const { return {}; }
  // Whether the run belongs to the universe's sACN multicast group.
  virtual GroupMembership group_membership(UniverseId) const { return {}; }
  // Whether the universe had events in the last EVENT_MARK_SECONDS, which its heading marks.
  virtual bool had_recent_events(UniverseId) const { return false; }
  // The clock the stamps above are on, in seconds.
  virtual double now() const = 0;
  // While a capture replays, the time it recorded that the replay has reached (Unix epoch,
  // ns): the wall-clock time of now() in the capture.
  virtual std::optional<std::int64_t> replay_time_ns() const { return std::nullopt; }
};

}  // namespace lumivane
