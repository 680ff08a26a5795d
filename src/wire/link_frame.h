// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/dmx_types.h"

namespace lumivane {

// The external link's datagram: the universe, big-endian, then channels 1-512. No other
// header, length, sequence number or checksum.
inline constexpr std::size_t LINK_UNIVERSE_OFFSET = 0;  // BE, unlike the ArtDmx universe
inline constexpr std::size_t LINK_CHANNELS_OFFSET = 2;
inline constexpr std::size_t LINK_FRAME_SIZE = LINK_CHANNELS_OFFSET + DMX_CHANNELS;  // 514

using LinkFrame = std::array<std::uint8_t, LINK_FRAME_SIZE>;

// The channels are cut or zero-filled to 512 on the way; the caller's values are not touched.
LinkFrame encode_link_frame(UniverseId universe, std::span<const std::uint8_t> channels);

// The same datagram written over `frame`, whatever it held: the link keeps its frames from
// pass to pass and writes each anew.
void encode_link_frame_into(LinkFrame& frame, UniverseId universe, std::span<const std::uint8_t> channels);

}  // namespace lumivane
