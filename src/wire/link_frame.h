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

// The same datagram as three pieces that, one after the other, make its 514 bytes: the
// universe field, the channels the frame has (at most 512, the caller's own bytes) and
// how many zeros fill up to 512. The link sends these without copying the channels.
struct LinkFrameParts {
  std::array<std::uint8_t, LINK_CHANNELS_OFFSET> universe_field{};
  std::span<const std::uint8_t> channels;
  std::size_t zero_fill = 0;
};
LinkFrameParts link_frame_parts(UniverseId universe, std::span<const std::uint8_t> channels);

}  // namespace lumivane
