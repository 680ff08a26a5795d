// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
};

// The sending side of one forwarder, kept from pass to pass: its own copy of the cache
// (frames shared with it, never copied) and which universes each pass sends.
//
// A pass sends every universe whose frame was replaced since the previous pass (a
// receiver or the generator replaces a frame whole, so a new buffer means new data),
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
// The datagrams are gathered from the frames themselves and sent in batches, one system
// call each (segmented by the system where the socket allows it, see
// UdpSocket::enable_segmentation); after the first passes a pass allocates nothing.
class LinkPass {
 public:
  static constexpr std::size_t REFRESH_PER_PASS = 256;
  static constexpr std::size_t BATCH_SIZE = 256;

  explicit LinkPass(std::size_t refresh_per_pass = REFRESH_PER_PASS);

  LinkPassReport run(const MonitorState& state, UdpSocket& socket, Ipv4Endpoint target);

 private:
  void queue(std::size_t position, UdpSocket& socket, Ipv4Endpoint target);
  void flush(UdpSocket& socket, Ipv4Endpoint target);

  const std::size_t refresh_per_pass_;
  std::vector<CachedUniverse> copy_;      // the cache as of the last pass, first-stored order
  std::vector<std::size_t> changed_;      // positions replaced or added since the last pass
  std::vector<std::size_t> to_send_;      // this pass's positions, ascending
  std::vector<std::uint64_t> chosen_in_;  // position → the last pass that chose it
  std::uint64_t pass_number_ = 0;
  std::size_t refresh_next_ = 0;  // where the round of re-sends goes on
  SendBatch batch_{BATCH_SIZE};
  std::array<LinkFrameParts, BATCH_SIZE> parts_;  // the batched datagrams' universe fields live here
  std::size_t sent_ = 0;
};

}  // namespace lumivane
