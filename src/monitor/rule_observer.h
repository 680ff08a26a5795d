// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "monitor/universe_sources.h"
#include "wire/received_packet.h"
#include "wire/artnet_poll_reply.h"
#include "wire/drop_reason.h"

namespace lumivane {

// What the monitor's rules decided about one datagram of channel data, as they decided it:
// the packet, the source's outcome, and the universe's sources after it.
struct DmxDecision {
  const ReceivedPacket& packet;
  const DmxData& data;
  Protocol protocol;
  UniverseSources::Result result;
  const UniverseSources& sources;
};

// The one place where something outside the monitor learns what its rules decided, datagram
// by datagram, on the thread that records them and under the monitor's lock (so its calls
// never overlap). advance() brings it to a time with no datagram: a clock rule's moment
// (a source lost, a node gone) is known from the times already seen.
class RuleObserver {
 public:
  virtual ~RuleObserver() = default;
  virtual void advance(double now) = 0;
  virtual void on_dmx(const DmxDecision& decision) = 0;
  // A datagram refused by a decoder or a rule, from `packet.source_ip`.
  virtual void on_refused(const ReceivedPacket& packet, DropReason reason) = 0;
  virtual void on_sync(UniverseId sync_address, double at) = 0;
  virtual void on_poll(double at) = 0;
  virtual void on_poll_reply(std::uint32_t source_ip, const PollReplyInfo& reply, double at) = 0;
  // The system's count of datagrams it dropped for want of receive buffer, since the run began.
  virtual void on_system_drops(std::uint64_t total, double at) = 0;
};

}  // namespace lumivane
