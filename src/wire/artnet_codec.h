// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "core/dmx_types.h"
#include "wire/artnet_poll_reply.h"
#include "wire/drop_reason.h"

namespace lumivane {

inline constexpr std::uint16_t ARTNET_PORT = 6454;

// Art-Net 4: every datagram opens with the 8-byte ID and a little-endian OpCode.
inline constexpr std::array<std::uint8_t, 8> ARTNET_ID = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
inline constexpr std::uint16_t ARTNET_PROTOCOL_VERSION = 14;
inline constexpr std::uint16_t OP_POLL = 0x2000;
inline constexpr std::uint16_t OP_POLL_REPLY = 0x2100;
inline constexpr std::uint16_t OP_DMX = 0x5000;

// Field offsets shared by ArtDmx and ArtPoll.
inline constexpr std::size_t ARTNET_ID_OFFSET = 0;
inline constexpr std::size_t ARTNET_OPCODE_OFFSET = 8;    // LE
inline constexpr std::size_t ARTNET_PROTVER_OFFSET = 10;  // BE
inline constexpr std::size_t ARTNET_HEADER_SIZE = 10;     // ID + OpCode

// ArtDmx.
inline constexpr std::size_t ARTDMX_SEQUENCE_OFFSET = 12;
inline constexpr std::size_t ARTDMX_PHYSICAL_OFFSET = 13;
inline constexpr std::size_t ARTDMX_UNIVERSE_OFFSET = 14;  // LE: SubUni, then Net
inline constexpr std::size_t ARTDMX_LENGTH_OFFSET = 16;    // BE
inline constexpr std::size_t ARTDMX_DATA_OFFSET = 18;
inline constexpr std::size_t ARTDMX_SENT_SIZE = ARTDMX_DATA_OFFSET + DMX_CHANNELS;  // 530

// ArtPoll.
inline constexpr std::size_t ARTPOLL_TALKTOME_OFFSET = 12;
inline constexpr std::size_t ARTPOLL_PRIORITY_OFFSET = 13;
inline constexpr std::size_t ARTPOLL_SIZE = 14;

// A received ArtDmx: the universe field (all 16 bits), the sequence (0: the sender does
// not number its packets) and the channel bytes present, as a view into the datagram.
struct ArtDmxView {
  UniverseId universe = 0;
  std::uint8_t sequence = 0;
  std::span<const std::uint8_t> channels;
};

// A received ArtPoll: a controller asking the nodes to reply (this program's own polls
// included, as the network delivers broadcasts back to their sender).
struct ArtPollInfo {
  std::uint8_t flags = 0;          // TalkToMe
  std::uint8_t diag_priority = 0;  // lowest diagnostic priority wanted
  friend bool operator==(const ArtPollInfo&, const ArtPollInfo&) = default;
};

// What one datagram on the Art-Net port means to the monitor: ArtDmx, ArtPoll,
// ArtPollReply, or why it means nothing (short, foreign, malformed, or an OpCode the
// monitor does not use).
using ArtNetPacket = std::variant<DropReason, ArtDmxView, PollReplyInfo, ArtPollInfo>;

ArtNetPacket decode_artnet(std::span<const std::uint8_t> datagram);

// The 530-byte ArtDmx the senders put on the wire.
std::array<std::uint8_t, ARTDMX_SENT_SIZE> encode_artdmx(std::uint8_t sequence, UniverseId universe,
                                                         std::span<const std::uint8_t> channels);

std::array<std::uint8_t, ARTPOLL_SIZE> encode_artpoll();

// Bytes of a fixed-size name field: cut before the first zero byte, decoded as UTF-8 with
// invalid byte sequences dropped.
std::string name_field_text(std::span<const std::uint8_t> field);

std::string format_oem(std::uint16_t oem);

}  // namespace lumivane
