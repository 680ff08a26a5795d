// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <map>

#include "core/dmx_types.h"
#include "monitor/rate_meter.h"
#include "monitor/viewer_data.h"

namespace lumivane {

// The synchronisation packets heard, per sync address (E1.31-2016 §6.3, §11): how many,
// how often, and whether they still come. Plain logic on an injected time; the caller
// holds the lock. At most one entry per valid address, so a flood cannot grow it further.
class SacnSync {
 public:
  // Sync packets come with every frame a console sends; silence for as long as a source
  // takes to be lost means the universes waiting for them are no longer synchronised.
  static constexpr double SILENT_SECONDS = 2.5;

  void receive(UniverseId sync_address, double now);
  // What the viewer shows of one sync address; nothing counted when none ever came.
  SyncView view(UniverseId sync_address, double now) const;

 private:
  struct Address {
    std::uint64_t packets = 0;
    double last_seen = 0;
    RateMeter rate;
  };
  std::map<UniverseId, Address> addresses_;
};

}  // namespace lumivane
