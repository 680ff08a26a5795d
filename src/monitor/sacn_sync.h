// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/dmx_types.h"
#include "monitor/rate_meter.h"
#include "monitor/viewer_data.h"

namespace lumivane {

// The synchronisation packets heard, per sync address (E1.31-2016 §6.3, §11): how many,
// how often, and whether they still come; and which sync addresses the data heard names,
// whose groups a receiver joins to hear those packets. Plain logic on an injected time; the caller
// holds the lock. At most one entry per valid address, so a flood cannot grow it further.
class SacnSync {
 public:
  // Sync packets come with every frame a console sends; silence for as long as a source
  // takes to be lost means the universes waiting for them are no longer synchronised.
  static constexpr double SILENT_SECONDS = 2.5;

  void receive(UniverseId sync_address, double now);
  // What the viewer shows of one sync address; nothing counted when none ever came.
  SyncView view(UniverseId sync_address, double now) const;

  // A data packet at `now` names `sync_address` (not 0): it waits for that address's sync
  // packets, which a console sends to the address's own multicast group (E1.31-2016 §9.3.1).
  void note_named(UniverseId sync_address, double now);
  // The sync addresses data named less than SILENT_SECONDS ago, in order: a source that
  // stopped naming one is as good as lost to it.
  std::vector<UniverseId> named(double now) const;

 private:
  struct Address {
    std::uint64_t packets = 0;
    double last_seen = 0;
    RateMeter rate;
  };
  std::map<UniverseId, Address> addresses_;
  // Sync address → when data last named it; the 16-bit range bounds it. Silent entries go
  // at most once per SILENT_SECONDS, as a new one comes: a flood of ever new names costs a
  // lookup each, not a walk of the whole table.
  std::map<UniverseId, double> named_at_;
  double named_pruned_at_ = 0;
};

}  // namespace lumivane
