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
  ByteWriter writer(frame);
  writer.u16_be(LINK_UNIVERSE_OFFSET, universe);
  const auto present = channels.first(std::min(channels.size(), DMX_CHANNELS));
  writer.bytes(LINK_CHANNELS_OFFSET, present);
  std::fill(frame.begin() + static_cast<std::ptrdiff_t>(LINK_CHANNELS_OFFSET + present.size()), frame.end(), 0);
}

}  // namespace lumivane
