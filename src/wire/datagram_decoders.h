// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/frame_pool.h"
#include "core/protocol.h"
#include "wire/artnet_codec.h"
#include "wire/datagram.h"
#include "wire/received_packet.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// One protocol's datagram decoded into what the monitor's rules take: channel data with
// its levels in a frame from `frames`, or any other packet, or why it was refused. The
// source and the time are the caller's to fill in.
ReceivedPacket decode_artnet_datagram(std::span<const std::uint8_t> datagram, FramePool& frames);
ReceivedPacket decode_sacn_datagram(std::span<const std::uint8_t> datagram, FramePool& frames);

// The largest datagram of each protocol that the monitor has a use for. An ArtDmx with
// all 512 channels is the largest Art-Net packet it reads (an ArtPollReply is 239
// bytes); an E1.31 universe discovery page naming 512 universes is the largest sACN one
// (E1.31-2016 §8). Anything longer is refused whole, as too long.
inline constexpr std::size_t ARTNET_LARGEST_DATAGRAM = ARTDMX_SENT_SIZE;                            // 530
inline constexpr std::size_t SACN_LARGEST_DATAGRAM = SACN_DISCOVERY_LIST_OFFSET + 2 * DMX_CHANNELS;  // 1144

// One row of the intake's table: which protocol a datagram is read as, the port it is
// sent to by default, and the decoder that reads it. A new protocol is a decoder and a
// row here (and a Protocol value).
struct ProtocolDecoder {
  Protocol protocol;
  std::uint16_t default_port;
  std::size_t largest_datagram;
  ReceivedPacket (*decode)(std::span<const std::uint8_t> datagram, FramePool& frames);
};

inline constexpr std::array<ProtocolDecoder, 2> PROTOCOL_DECODERS{{
    {Protocol::ArtNet, ARTNET_PORT, ARTNET_LARGEST_DATAGRAM, decode_artnet_datagram},
    {Protocol::sACN, SACN_PORT, SACN_LARGEST_DATAGRAM, decode_sacn_datagram},
}};

const ProtocolDecoder& protocol_decoder(Protocol protocol);

// A datagram read as `decoder`'s protocol, stamped with its source and arrival: refused as
// too long when it is longer than any datagram of the protocol or was cut short by the
// receive buffer, else what the decoder makes of it.
ReceivedPacket decode_datagram(const ProtocolDecoder& decoder, const Datagram& datagram, FramePool& frames);

}  // namespace lumivane
