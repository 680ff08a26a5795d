#include "wire/link_frame.h"

#include "core/byte_reader.h"

namespace lumivane {

LinkFrame encode_link_frame(UniverseId universe, std::span<const std::uint8_t> channels) {
  LinkFrame frame{};
  ByteWriter writer(frame);
  writer.u16_be(LINK_UNIVERSE_OFFSET, universe);
  writer.bytes(LINK_CHANNELS_OFFSET, wire_channels(channels));
  return frame;
}

}  // namespace lumivane
