// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "core/dmx_types.h"
#include "core/protocol.h"
#include "wire/artnet_codec.h"
#include "wire/drop_reason.h"
#include "wire/sacn_codec.h"

namespace lumivane {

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
  // The one packet kind both protocols carry says which it came in; every other kind
  // belongs to one protocol, so a packet's protocol cannot disagree with its contents.
  Protocol protocol = Protocol::ArtNet;
};

// Channel data, a node's answer to a poll, an sACN source's discovery page (its spans
// valid during the callback only) or synchronisation, a controller's ArtPoll, or why the
// datagram was refused.
using PacketData =
    std::variant<DmxData, PollReplyInfo, SacnDiscoveryPage, SacnSyncPacket, ArtPollInfo, DropReason>;

// One datagram decoded: what the intake hands the monitor's rules.
struct ReceivedPacket {
  UniverseId universe = 0;  // 0 for anything but channel data
  PacketData data;
  std::uint32_t source_ip = 0;  // IPv4, host byte order
  double received_at = 0;       // the receiver's clock, read once per batch of datagrams
  // The protocol whose port the datagram came to, none for any other port: what names the
  // sender of a refused datagram. Channel data says its own protocol (DmxData::protocol).
  std::optional<Protocol> read_as = std::nullopt;
};

}  // namespace lumivane
