// SPDX-License-Identifier: Apache-2.0
#include "wire/link_frame.h"

#include <algorithm>

#include "core/byte_reader.h"

namespace lumivane {

LinkFrame encode_link_frame(UniverseId universe, std::span<const std::uint8_t> channels) {
  LinkFrame frame{};
  ByteWriter writer(frame);
  writer.u16_be(LINK_UNIVERSE_OFFSET, universe);
  writer.bytes(LINK_CHANNELS_OFFSET, wire_channels(channels));
  return frame;
}

LinkFrameParts link_frame_parts(UniverseId universe, std::span<const std::uint8_t> channels) {
  LinkFrameParts parts;
  ByteWriter(parts.universe_field).u16_be(LINK_UNIVERSE_OFFSET, universe);
  parts.channels = channels.first(std::min(channels.size(), DMX_CHANNELS));
  parts.zero_fill = DMX_CHANNELS - parts.channels.size();
  return parts;
}

}  // namespace lumivane
