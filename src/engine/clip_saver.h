// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// The clips saved in this program's run, for the events they are around. Any thread.
class ClipIndex {
 public:
  struct Clip {
    std::string path;
    double from = 0;  // the monitor's clock
    double to = 0;
    std::set<UniverseId> universes;
  };
  void add(Clip clip);
  void remove(const std::string& path);
  // The clip that holds `event`'s moment and universe, if one was saved and is still kept.
  std::optional<std::string> clip_for(const Event& event) const;
  std::size_t size() const;

 private:
  mutable std::mutex lock_;
  std::vector<Clip> clips_;
};

// Saves a clip around every event of a run: the datagrams of the universes involved, from
// some seconds before the event to some after, from the run's ring of recent datagrams,
// as a pcapng file of its own that opens like any capture. Owns its thread ("lv-clips"),
// which looks at the events four times a second and writes each clip once its last
// moment has passed. Events close together go into one clip. What it saved and removed
// goes to `log`, and each clip saved into `index`. The events it clips are those the
// store takes from its making until stop_taking_events().
class ClipSaver {
 public:
  using Log = std::function<void(const std::string&)>;

  ClipSaver(std::shared_ptr<const EventStore> events, std::shared_ptr<const DatagramRing> ring, ClipSettings settings,
            SecondsClock clock, Log log, std::shared_ptr<ClipIndex> index = std::make_shared<ClipIndex>());
  ~ClipSaver();  // ends the thread, saving the clip under way with what the ring holds
  ClipSaver(const ClipSaver&) = delete;
  ClipSaver& operator=(const ClipSaver&) = delete;

  // Any thread: events the store takes from now on are not the run's (a replay's); the
  // clip under way is still saved.
  void stop_taking_events();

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
    EventKind kind = EventKind::Glitch;  // the first event's, which names the clip
    UniverseId universe = 0;
    std::set<UniverseId> universes;
  };
  struct Shared;  // what the thread and the owner share

  static void run(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace lumivane
