// SPDX-License-Identifier: Apache-2.0
#include "wire/link_frame.h"

#include <algorithm>

#include "core/byte_reader.h"

namespace lumivane {

LinkFrame encode_link_frame(UniverseId universe, std::span<const std::uint8_t> channels) {
  LinkFrame frame;
  encode_link_frame_into(frame, universe, channels);
  return frame;
}

void encode_link_frame_into(LinkFrame& frame, UniverseId universe, std::span<const std::uint8_t> channels) {
  ByteWriter(frame).u16_be(LINK_UNIVERSE_OFFSET, universe);
  write_wire_channels(channels, std::span(frame).subspan<LINK_CHANNELS_OFFSET, DMX_CHANNELS>());
}

}  // namespace lumivane
