// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "capture/datagram_ring.h"
#include "core/clock.h"
#include "events/event_store.h"

namespace lumivane {

// Where clips go and how long each is.
struct ClipSettings {
  std::string folder;  // made when the first clip is saved
  double before_seconds = 5;
  double after_seconds = 5;
  double longest_seconds = 30;  // events close together share one clip up to this length
  std::size_t max_clips = 100;  // in the folder; the oldest is removed first
};

// Saves a clip around every event of a run: the datagrams of the universes involved, from
// some seconds before the event to some after, from the run's ring of recent datagrams,
// as a pcapng file of its own that opens like any capture. Owns its thread ("lv-clips"),
// which looks at the events four times a second and writes each clip once its last
// moment has passed. Events close together go into one clip. What it saved and removed
// goes to `log`.
class ClipSaver {
 public:
  using Log = std::function<void(const std::string&)>;

  ClipSaver(std::shared_ptr<const EventStore> events, std::shared_ptr<const DatagramRing> ring, ClipSettings settings,
            SecondsClock clock, Log log);
  ~ClipSaver();  // ends the thread, saving the clip under way with what the ring holds
  ClipSaver(const ClipSaver&) = delete;
  ClipSaver& operator=(const ClipSaver&) = delete;

  // Which kinds of events earn a clip: all that name a universe, but a source appearing.
  static bool earns_a_clip(const Event& event);
  // The universe an ArtDmx or E1.31 data packet carries levels for, read by the decoders;
  // none for any other datagram.
  static std::optional<UniverseId> data_universe(const CapturedDatagram& datagram);

 private:
  struct Pending {
    double from = 0;
    double to = 0;
    double first_event = 0;
    EventKind kind = EventKind::Glitch;
    std::set<UniverseId> universes;
  };
  struct Shared;  // what the thread and the owner share

  static void run(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace lumivane
