// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <variant>

#include "core/dmx_types.h"
#include "wire/artnet_codec.h"
#include "wire/drop_reason.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// Which kind of packet a receiver hands over.
enum class PacketTag { ArtNet, sACN, PollReply };

// One universe's slots from one source: levels, or (sACN START code 0xDD) the source's
// priority for each slot.
struct DmxData {
  DmxFrame frame;
  std::uint8_t sequence = 0;  // E1.31 sequence; ArtDmx sequence, 0 when not used
  // sACN only.
  bool per_address_priority = false;
  std::uint8_t priority = 0;
  std::uint8_t options = 0;  // preview and stream-terminated flags
  std::uint16_t sync_address = 0;  // the universe whose sync packets it waits for; 0: none
  Cid cid{};
  std::span<const std::uint8_t> source_name;  // the raw field; valid during the callback only
};

// Channel data, a node's answer to a poll, an sACN source's discovery page (its spans
// valid during the callback only) or synchronisation, a controller's ArtPoll, or why the
// datagram was refused.
using PacketData =
    std::variant<DmxData, PollReplyInfo, SacnDiscoveryPage, SacnSyncPacket, ArtPollInfo, DropReason>;

// One datagram as a receiver hands it over.
struct ReceivedPacket {
  PacketTag proto = PacketTag::ArtNet;
  UniverseId universe = 0;  // 0 for anything but channel data
  PacketData data;
  std::uint32_t source_ip = 0;  // IPv4, host byte order
  double received_at = 0;       // the receiver's clock, read once per batch of datagrams
};

// How every receiver hands decoded packets to the application, on the receiver's thread.
using PacketCallback = std::function<void(const ReceivedPacket& packet)>;

}  // namespace lumivane
