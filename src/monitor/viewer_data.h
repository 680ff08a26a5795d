// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dmx_types.h"
#include "core/protocol.h"

namespace lumivane {

// What the universe viewer reads from the monitor: plain values copied out under the
// state's lock, so the window never holds it while it draws.

enum class SourceStatus : std::uint8_t {
  Live,        // sent data within the loss timeout (sACN 2.5 s, Art-Net 10 s)
  Lost,        // silent for longer than the loss timeout
  Terminated,  // set the stream-terminated option
  Preview,     // live, but marks its data as preview
};

// One sender of one universe: sACN keyed by CID and source address, Art-Net by address.
struct SourceView {
  Protocol protocol = Protocol::ArtNet;
  std::uint32_t ip = 0;                // IPv4, host byte order
  std::string name;                    // sACN source name; empty for Art-Net
  std::array<std::uint8_t, 16> cid{};  // sACN only
  int priority = 100;                  // sACN universe priority as sent; 0 for Art-Net
  bool priority_out_of_range = false;  // sent above 200: merged as 200
  bool cid_conflict = false;           // another address sends with the same CID
  bool beyond_node_merge = false;      // a third live Art-Net sender or later: a node ignores it
  bool per_address_priority = false;   // sends START code 0xDD
  bool this_machine = false;           // sends with this program's own CID
  std::uint16_t sync_address = 0;      // waits for sync packets on this universe; 0: none
  bool sync_arriving = false;          // and they come
  double packets_per_second = 0;
  std::uint64_t sequence_errors = 0;  // out-of-order packets, discarded
  std::uint64_t jumps = 0;            // packets ahead of the expected sequence
  SourceStatus status = SourceStatus::Live;
  double first_seen = 0;  // on the monitor's clock, seconds
  double last_seen = 0;
  DmxFrame levels;           // its latest levels, shared with the monitor, not copied
  DmxFrame slot_priorities;  // its per-address priorities while they count; empty otherwise
};

// Live sources drive their universe's levels; lost and terminated ones no longer do.
inline bool is_live(const SourceView& source) {
  return source.status == SourceStatus::Live || source.status == SourceStatus::Preview;
}

// Why a slot shows the level it shows.
enum class SlotReason : std::uint8_t {
  None,      // no live source drives the slot
  Single,    // one source drives it
  Priority,  // the highest priority among several
  Htp,       // the highest level among sources at the winning priority
};

struct SlotOwner {
  std::int16_t source = -1;  // index into UniverseDetail::sources, -1 for none
  SlotReason reason = SlotReason::None;
  std::uint8_t priority = 0;  // the priority the winner won at, as merged (1-200; 0 for Art-Net)
  bool per_address = false;   // that priority is the winner's per-address one for this slot
};

// The synchronisation packets of one sync address.
struct SyncView {
  UniverseId address = 0;
  std::uint64_t packets = 0;  // since the program started
  double packets_per_second = 0;
  bool arriving = false;  // one came within the loss timeout
};

struct UniverseDetail {
  UniverseId universe = 0;
  DmxFrame frame;  // what the universe shows: the merge of its live sources
  std::vector<SourceView> sources;
  std::array<SlotOwner, DMX_CHANNELS> owners{};
  std::vector<SyncView> syncs;  // the sync addresses its live sources name, ascending
};

// Whether the run belongs to a universe's sACN multicast group, for the viewer.
enum class GroupJoin : std::uint8_t {
  NotNeeded,  // no sACN run, or not an sACN data universe
  Joined,
  Joining,  // asked for, not yet done by the receive thread
  Off,      // joining is switched off
  Failed,   // the system refused, or no interface carries multicast
};
struct GroupMembership {
  GroupJoin state = GroupJoin::NotNeeded;
  std::string reason;  // why it failed
  friend bool operator==(const GroupMembership&, const GroupMembership&) = default;
};

// An sACN source that announces a universe in its universe discovery.
struct UniverseAnnouncer {
  std::string name;  // its source name
  std::uint32_t ip = 0;  // host byte order
  std::array<std::uint8_t, 16> cid{};
  friend bool operator==(const UniverseAnnouncer&, const UniverseAnnouncer&) = default;
};

// One row of the universe list.
struct UniverseSummary {
  UniverseId universe = 0;
  Protocol protocol = Protocol::ArtNet;  // of the latest data
  std::size_t live_sources = 0;
  double packets_per_second = 0;
  std::optional<double> last_seen;  // empty: announced by sACN discovery, never received
  std::vector<UniverseAnnouncer> announced_by;  // the first few, in the order they first announced
  std::size_t announcers = 0;                   // how many announce it, named or not
};

}  // namespace lumivane
