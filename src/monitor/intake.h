// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <vector>

#include "core/frame_pool.h"
#include "core/protocol.h"
#include "monitor/device_table.h"
#include "monitor/monitor_state.h"
#include "wire/datagram.h"
#include "wire/datagram_decoders.h"
#include "wire/drop_reason.h"

namespace lumivane {

// The one road of a datagram into the monitor, which take() reads top to bottom:
//
//   datagram → the table from port to decoder (PROTOCOL_DECODERS): which protocol, and
//   whether it is longer than any the protocol has → that protocol's decoder, each of its
//   layers checking its own length → the monitor's rules (rules(), MonitorState).
//
// Live receive, capture replay, the fuzz targets and the benchmarks all enter here, so
// what one of them shows of a datagram every other one shows too. An Intake is used by
// one thread at a time: its frame pool is its own.
class Intake {
 public:
  // The port a protocol is read on: its own, or the ephemeral one a test binds.
  struct PortRoute {
    std::uint16_t port = 0;
    Protocol protocol = Protocol::ArtNet;
  };
  static std::vector<PortRoute> default_routes();

  explicit Intake(MonitorState& state, std::vector<PortRoute> routes = default_routes());

  // Reads `route.port` as `route.protocol` from now on, in place of what it was read as.
  void route(PortRoute route);

  // One datagram, from wherever it came. Says what the device table learnt (a new device,
  // or a full table), which the caller announces.
  DeviceNews take(const Datagram& datagram);

  // The single place where a decoded datagram meets the monitor's rules: everything that
  // watches decoded traffic watches it here.
  DeviceNews rules(const ReceivedPacket& packet);

  // Datagrams that were read but are not the monitor's: refused by a listening socket's
  // interface or group filter, or dropped by the system for a full receive buffer. Each
  // counts with its reason.
  void count_not_taken(DropReason reason, std::uint64_t datagrams);

 private:
  const ProtocolDecoder* decoder_for(std::uint16_t port) const;

  MonitorState& state_;
  std::vector<PortRoute> routes_;
  FramePool frames_;  // the levels of the channel data decoded
};

}  // namespace lumivane
