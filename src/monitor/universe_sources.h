// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dmx_types.h"
#include "core/frame_pool.h"
#include "monitor/dmx_merge.h"
#include "monitor/viewer_data.h"
#include "monitor/rate_meter.h"
#include "monitor/sequence_rule.h"
#include "wire/received_packet.h"

namespace lumivane {

// The senders of one universe and what the universe shows because of them: sACN sources
// keyed by CID and address (a cloned show computer sends one CID from two addresses, and
// each has its own sequence and levels), Art-Net sources by address. Each source keeps its sequence, priority,
// options, rate and its latest frames; the shown frame is derived from the live ones.
// Plain logic on an injected time: the caller holds the lock and passes the clock.
class UniverseSources {
 public:
  // An sACN source that sent nothing for this long is lost (E1.31-2016 §6.7.1).
  static constexpr double LOSS_SECONDS = 2.5;
  // Art-Net nodes keep a sender in their merge this long after it stops (Art-Net 4, the
  // merge of ArtDmx), and merge no more than this many senders: a further one they ignore.
  static constexpr double ARTNET_LOSS_SECONDS = 10.0;
  static constexpr std::size_t ARTNET_NODE_MERGE_SOURCES = 2;
  static constexpr double loss_seconds(Protocol protocol) {
    return protocol == Protocol::ArtNet ? ARTNET_LOSS_SECONDS : LOSS_SECONDS;
  }
  // Sources kept per universe; a newcomer beyond them takes the place of the longest
  // silent lost or terminated one, or is refused while all of them are live.
  static constexpr std::size_t MAX_SOURCES = 8;

  enum class Outcome : std::uint8_t {
    Shown,           // the shown frame may have changed: store it
    Kept,            // accepted; the shown frame stays as it is
    OutOfSequence,   // discarded by the sequence rule
    TooManySources,  // no room for another source
  };
  struct Result {
    Outcome outcome = Outcome::Kept;
    bool new_source = false;  // a source this universe had not seen (or had forgotten)
    bool returned = false;    // a known source back after its loss or termination
    SequenceStep step = SequenceStep::Next;  // how its sequence followed the last one
    std::uint8_t missed = 0;  // for a Jump: how many numbers were skipped
  };

  // One packet of channel data from `source_ip`. `pool` makes merged frames.
  Result receive(Protocol protocol, const DmxData& data, std::uint32_t source_ip, double now,
                 FramePool& pool);

  // The frame the universe shows: a single live source's own last frame, or the merge of
  // several. Empty until a source sent levels.
  const DmxFrame& shown() const { return shown_; }
  bool showing() const { return showing_; }  // false until some source sent levels

  // The earliest time after `now` at which the merge may change without a packet: a
  // source's loss, or the end of its per-address priority. Infinity when none is due.
  double next_expiry(double now) const;
  // Brings the shown frame to `now`, as if a packet had just come: sources lost since
  // leave the merge. True when shown() changed.
  bool expire(double now, FramePool& pool);

  std::size_t live_sources(double now) const;
  // The rates of the live sources together: lost and terminated ones send nothing.
  double packets_per_second(double now) const;
  std::vector<SourceView> views(double now) const;
  // Which source sets each slot of shown() now, by index into views().
  void owners(double now, std::span<SlotOwner> owners) const;

 private:
  struct Source {
    SourceView view;
    std::array<std::uint8_t, SACN_SOURCE_NAME_SIZE> raw_name{};  // to notice a rename cheaply
    DmxFrame levels;
    bool has_levels = false;  // a frame of no values counts too
    DmxFrame slot_priorities;
    double slot_priorities_at = 0;
    bool has_sequence = false;
    std::uint8_t last_sequence = 0;
    double live_since = 0;  // when it joined, or came back after loss or termination
    bool preview = false;
    bool terminated = false;
    RateMeter rate;
  };

  Source* find(Protocol protocol, const DmxData& data, std::uint32_t source_ip);
  Source* admit(Protocol protocol, const DmxData& data, std::uint32_t source_ip, double now);
  bool live(const Source& source, double now) const;
  // How many live Art-Net senders joined before `source`, which is live too.
  std::size_t artnet_senders_before(const Source& source, double now) const;
  // The sources whose levels count now, of one protocol: preview sources only while no
  // source without the mark is live.
  // Fills `inputs` (and the sources' indices) without allocating; answers how many.
  std::size_t contenders(Protocol protocol, double now, std::array<MergeInput, MAX_SOURCES>& inputs,
                         std::array<std::int16_t, MAX_SOURCES>& indices) const;
  void show(Protocol protocol, double now, FramePool& pool);

  std::vector<Source> sources_;
  DmxFrame shown_;
  bool showing_ = false;
  Protocol latest_protocol_ = Protocol::ArtNet;  // of the latest data: its sources are shown
};

}  // namespace lumivane
