// SPDX-License-Identifier: Apache-2.0
// Whatever frame the program sends, on the ArtDmx output and on the external link: the
// datagram has the fixed layout, and reading it back gives the universe and the frame cut
// or zero-filled to 512 channels. The input is a universe (2 bytes, BE), an ArtDmx
// sequence number (1 byte) and the frame's channel values (the rest, any length).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "core/byte_reader.h"
#include "fuzz_check.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"

using namespace lumivane;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto universe = static_cast<UniverseId>(data[0] << 8 | data[1]);
  const std::uint8_t sequence = data[2];
  const std::span<const std::uint8_t> channels(data + 3, size - 3);
  const std::vector<std::uint8_t> before(channels.begin(), channels.end());

  // The 512 channels that must go on the wire: the frame's first 512, then zeros.
  std::vector<std::uint8_t> expected(DMX_CHANNELS, 0);
  std::copy_n(channels.begin(), std::min(channels.size(), DMX_CHANNELS), expected.begin());

  const auto artdmx = encode_artdmx(sequence, universe, channels);
  const ByteReader header(artdmx);
  require(header.u16_be(ARTNET_PROTVER_OFFSET) == ARTNET_PROTOCOL_VERSION, "ProtVer 14, BE");
  require(header.u8(ARTDMX_SEQUENCE_OFFSET) == sequence, "the sequence number as given");
  require(header.u8(ARTDMX_PHYSICAL_OFFSET) == 0, "Physical 0");
  require(header.u16_be(ARTDMX_LENGTH_OFFSET) == DMX_CHANNELS, "Length 512, BE");
  const ArtNetPacket packet = decode_artnet(artdmx);
  const auto* view = std::get_if<ArtDmxView>(&packet);
  require(view != nullptr, "the ArtDmx sent decodes as ArtDmx");
  require(view->universe == universe, "the universe comes back");
  require(std::ranges::equal(view->channels, expected), "the channels come back, cut or filled to 512");

  const LinkFrame link = encode_link_frame(universe, channels);
  const ByteReader frame(link);
  require(frame.u16_be(LINK_UNIVERSE_OFFSET) == universe, "link universe, BE");
  require(std::ranges::equal(std::span<const std::uint8_t>(link).subspan(LINK_CHANNELS_OFFSET), expected),
          "link channels, cut or filled to 512");

  require(std::ranges::equal(channels, before), "the caller's frame is left as it was");
  return 0;
}
