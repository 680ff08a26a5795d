// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "monitor/monitor_state.h"
#include "network/udp_socket.h"
#include "wire/link_frame.h"

namespace lumivane {

// What one pass did.
struct LinkPassReport {
  std::size_t cached = 0;  // universes in the cache
  std::size_t sent = 0;    // datagrams the system took
  std::size_t changed = 0;  // universes stored or replaced since the previous pass
  std::chrono::nanoseconds longest_lock{0};  // the longest the pass held the monitor's lock at once
};

// The sending side of one forwarder, kept from pass to pass: which version of each cached
// universe it last took in (see CachedUniverse::version) and which universes each pass sends.
//
// A pass sends every universe whose frame was replaced since the previous pass (a
// receiver or the generator replaces a frame whole, so a new version means new data),
// and besides goes on round the cache, re-sending up to REFRESH_PER_PASS universes that
// were last sent at least a round's length ago (R = ceil(N / REFRESH_PER_PASS) passes);
// within a pass universes go in first-stored order. So a cache of up to
// REFRESH_PER_PASS universes goes out whole in every pass, as it always has. In a bigger
// one a change still goes out in the next pass and every universe again within 2 R
// passes, so that a visualiser started late, or one that lost a datagram, catches up;
// universes that change often are not sent a second time by the round; and universes
// that fell silent (a burst of thousands that were never heard again) cost at most
// REFRESH_PER_PASS datagrams a pass, not the whole cache in every pass for as long as
// the program runs.
//
// The pass first chooses, under the state's lock, which positions go out (a look at each
// universe's version). It then takes them BATCH_SIZE at a time: each batch's datagrams are
// written under the lock into frames the pass keeps (one copy of 512 channels each, where
// the system copies them again anyway) and sent with the lock released, in one system call
// (segmented by the system where the socket allows it, see UdpSocket::enable_segmentation).
// So the lock is held for one batch's copies at a time, however big the cache, and the
// system reads each batch while it is still in the processor's cache. Each datagram is one
// whole frame as it stood when copied; a frame replaced after the choice goes out as it
// is then. The link holds no shared frame: a shared count that this thread touched would
// cost the receive thread a wait for memory at the universe's next datagram. The pass
// allocates nothing after the first passes over a cache of a given size.
class LinkPass {
 public:
  static constexpr std::size_t REFRESH_PER_PASS = 256;
  static constexpr std::size_t BATCH_SIZE = 256;  // 128 KiB of frames

  explicit LinkPass(std::size_t refresh_per_pass = REFRESH_PER_PASS);

  // With `refresh` false the pass sends the changed universes alone, and the round waits:
  // a pass that comes sooner than the pace (woken by a change or a source's loss) must not
  // make the round go faster than it allows.
  LinkPassReport run(const MonitorState& state, UdpSocket& socket, Ipv4Endpoint target, bool refresh = true);

 private:
  // Under the state's lock: which positions go out this pass (in no order yet).
  void choose(std::span<const CachedUniverse> cache, bool refresh);
  // Under the state's lock: the datagrams of to_send_[first, first + count).
  void copy(std::span<const CachedUniverse> cache, std::size_t first, std::size_t count);
  void note_lock(std::chrono::steady_clock::time_point taken);

  const std::size_t refresh_per_pass_;
  std::vector<std::uint64_t> versions_;   // position → the version last taken in; 0: none yet
  std::vector<std::uint64_t> chosen_in_;  // position → the last pass that chose it
  std::vector<std::size_t> to_send_;      // this pass's positions, ascending once chosen
  std::vector<LinkFrame> frames_;         // one batch's datagrams, in to_send_'s order
  std::uint64_t pass_number_ = 0;
  std::size_t refresh_next_ = 0;  // where the round of re-sends goes on
  std::size_t cached_ = 0;
  std::size_t changed_ = 0;
  SendBatch batch_{BATCH_SIZE};
  std::chrono::nanoseconds longest_lock_{0};
};

}  // namespace lumivane
