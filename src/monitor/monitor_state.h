// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <atomic>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/dmx_types.h"
#include "core/frame_pool.h"
#include "monitor/frame_changes.h"
#include "monitor/rule_observer.h"
#include "monitor/device_info.h"
#include "monitor/device_table.h"
#include "monitor/sacn_discovery.h"
#include "monitor/sacn_sync.h"
#include "monitor/universe_sources.h"
#include "monitor/viewer_data.h"
#include "wire/received_packet.h"
#include "wire/drop_reason.h"

namespace lumivane {

// What one display refresh needs, taken in one hold of the lock.
struct ActivitySnapshot {
  std::bitset<16> active_subnets;    // Sub-Nets of the selected Net with recent traffic
  std::bitset<16> active_universes;  // Universes of the selected Sub-Net with recent traffic
  DmxFrame frame;                    // the selected universe's frame, or 512 zeros
  // Seconds since the selected universe's last data, while its frame is held: every source
  // it had is lost or terminated. Nothing while one is live or it has none.
  std::optional<double> held_for;
};

// A universe's cached frame, for the link.
struct CachedUniverse {
  UniverseId universe = 0;
  DmxFrame frame;
  // How many times the universe's frame was stored: a reader that noted it knows from it
  // whether the frame was replaced since, without holding the frame.
  std::uint64_t version = 0;
};

// The monitor's shared state: the shown frame of every universe, its sources (see
// UniverseSources), when each universe was last received, the universes sACN sources
// announce, the datagrams refused, and every device seen. `data_lock` guards the frames and times, the
// device table has a lock of its own. Nothing is ever removed: what one run collected is
// still there in the next. Every table is bounded: universe numbers have 16 bits, and the
// device table refuses addresses beyond its size.
//
// Universe numbers index flat tables, so an update is two array stores and one device
// lookup, without hashing or allocation beyond the frame the receiver made.
class MonitorState {
 public:
  // A universe counts as active while less than this has passed since it was last seen.
  static constexpr double ACTIVITY_WINDOW_SECONDS = 2.0;
  // An sACN source that sent nothing for this long counts as lost (E1.31-2016 §6.7.1:
  // 2.5 s); Art-Net senders last UniverseSources::ARTNET_LOSS_SECONDS.
  static constexpr double SOURCE_LOSS_SECONDS = 2.5;

  // `release_memory` hands the heap's free pages back to the system (the platform's
  // release_free_memory); it is called after a flood of announcements was forgotten, with
  // no lock held. None: nothing is handed back.
  explicit MonitorState(SecondsClock clock = steady_seconds, std::function<void()> release_memory = {});

  // Records one received packet, stamped with its arrival time: channel data goes to its
  // universe's sources and the shown frame, a discovery page to the announced universes,
  // an ArtPoll to the polls heard, a refusal to its counter. Says when a poll reply came from an address not seen
  // before, or when the device table first had to refuse one: the caller announces both.
  DeviceNews record_packet(const ReceivedPacket& packet);

  // Stores a frame the program itself sends, so that it shows and is forwarded like
  // received data; it counts neither as activity nor as a device.
  void store_frame(UniverseId universe, DmxFrame frame);

  // net_index is Net − 1 clamped at 0; sub is the selected Sub-Net; target the selected
  // universe number, nothing when it cannot be computed.
  ActivitySnapshot snapshot(std::int64_t net_index, std::int64_t sub,
                            std::optional<std::int64_t> target) const;

  // Every cached universe in the order it was first stored.
  std::vector<CachedUniverse> cache_snapshot() const;
  // Calls `read` once with every cached universe in the order it was first stored, under
  // the lock, after the sources' losses that fell due: what it reads is one state of the
  // cache. It must be quick (receivers wait meanwhile) and must not call the state.
  // A reader that copies the values it needs, rather than holding frames, leaves the
  // frames' shared counts to the receive thread alone: a count that another thread
  // touched costs the receiver a wait for memory at its next datagram.
  void read_cache(const std::function<void(std::span<const CachedUniverse>)>& read) const;

  // Every replacement of a shown frame counts: received, stored by the program, or changed
  // by a source's loss. Readers that wait for one watch it here (FrameChanges).
  FrameChanges& frame_changes() const { return frame_changes_; }
  // When a source's loss may next change a shown frame, on the monitor's clock; nothing
  // while none is due. The change happens as frames are next read after it.
  std::optional<double> next_frame_expiry() const;

  std::optional<DmxFrame> cached_frame(UniverseId universe) const;
  std::optional<double> last_seen(UniverseId universe) const;

  // What the universe viewer shows, copied out under the lock. Every universe seen,
  // in universe order, plus those only announced by sACN discovery.
  std::vector<UniverseSummary> universe_summaries() const;
  // One universe's frame, its sources and which source sets each slot, and the sync
  // packets its sources wait for; nothing for a universe never seen.
  std::optional<UniverseDetail> universe_detail(UniverseId universe) const;
  // The sync addresses that sACN data received in the last SacnSync::SILENT_SECONDS names,
  // in order: the run joins their groups so that their sync packets arrive.
  std::vector<UniverseId> named_sync_addresses() const;
  // Datagrams refused since the latest run started, by reason.
  DropCounts drop_counts() const;
  // Datagrams the intake did not decode, counted under `reason` (see Intake::count_not_taken).
  void count_drops(DropReason reason, std::uint64_t datagrams);
  // ArtPolls heard since the latest run started: controllers asking nodes to reply, this
  // program's own polls included. Counted apart from the refusals: they are understood.
  std::uint64_t polls_heard() const;
  // Every datagram recorded since the latest run started, refused ones included.
  std::uint64_t datagrams_heard() const { return datagrams_.load(std::memory_order_relaxed); }
  void reset_run_counts();  // all three, at the start of a run

  // Test and clear the table redraw request in one step, so that a request arriving
  // meanwhile is never lost.
  bool take_dev_update_request() { return device_table_.take_redraw_request(); }
  // Devices in the order their addresses first appeared.
  std::vector<DeviceRow> devices() const { return device_table_.rows(); }
  DeviceTable& device_table() { return device_table_; }
  const DeviceTable& device_table() const { return device_table_; }

  double now() const { return clock_(); }

  // This program's own sACN CID: its sources are shown as this machine's.
  void set_own_cid(const std::array<std::uint8_t, 16>& cid);

  // Who learns what the rules decide for each datagram from now on (the events), called
  // under the lock; none when empty. Readers that bring the frames to their time bring it
  // there too.
  void set_observer(std::shared_ptr<RuleObserver> observer);

 private:
  static constexpr std::int32_t NOT_CACHED = -1;

  void put_frame_locked(UniverseId universe, DmxFrame frame) const;
  // True when the packet's source is new on its universe.
  bool record_dmx_locked(const ReceivedPacket& packet, const DmxData& data);
  // The shown frames follow the clock: a source that fell silent leaves the merge when its
  // loss time has passed, whatever else arrives or not. The receive path only notes when
  // a universe's merge may change next; whoever reads frames first brings those that fell
  // due up to the time read. Between due times this costs one comparison.
  void expire_locked(double now) const;
  void forget_announcements_locked(double now) const;
  // Declared before the lock guard of a call that may forget announcements: gives memory
  // back, if that was due, once the lock is released.
  struct ReleaseAfterUnlock {
    const MonitorState& state;
    ~ReleaseAfterUnlock();
  };
  void note_expiry_locked(UniverseId universe, double at) const;

  SecondsClock clock_;
  const std::function<void()> release_memory_;
  mutable std::atomic<bool> release_due_{false};
  mutable std::mutex data_lock;
  // The frames and the merge's time table are brought up to date by readers too (see
  // expire_locked): what a universe shows at a time is fixed by what it received before.
  mutable std::vector<std::int32_t> cache_slot_;  // universe → index into cache_, or NOT_CACHED
  mutable std::vector<CachedUniverse> cache_;     // first-stored order
  mutable std::vector<double> expiry_;            // universe → when its merge may change next; +inf: never
  mutable std::vector<UniverseId> expiring_;      // the universes with a finite expiry_, once each
  mutable double next_expiry_;                    // no earlier than the least of expiry_
  mutable FrameChanges frame_changes_;
  std::vector<double> last_seen_;         // universe → stamp; NaN for never
  std::vector<Protocol> last_protocol_;  // universe → protocol of its latest data
  // universe → its senders, made at its first datagram; at most UniverseSources::MAX_SOURCES each
  std::vector<std::unique_ptr<UniverseSources>> sources_;
  mutable FramePool merge_frames_;  // merged frames of universes with several live sources
  // Mutable so that readers forget expired announcements: a flood's memory goes when its
  // sources do, not only when another page arrives.
  mutable SacnDiscovery discovery_;
  SacnSync sync_;
  DropCounts drops_{};
  std::uint64_t polls_ = 0;
  std::atomic<std::uint64_t> datagrams_{0};  // counted without the lock: the window reads it alone
  std::optional<std::array<std::uint8_t, 16>> own_cid_;
  std::shared_ptr<RuleObserver> observer_;
  DeviceTable device_table_;
};

}  // namespace lumivane
