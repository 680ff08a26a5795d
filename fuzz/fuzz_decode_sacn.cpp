// SPDX-License-Identifier: Apache-2.0
// Any datagram on the sACN port: the decoder reads nothing outside it, accepts exactly
// the E1.31 data packets with levels, and hands over the channels that arrived.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "wire/sacn_codec.h"

using namespace lumivane;
using fuzz::require;

namespace {

std::uint32_t be(std::span<const std::uint8_t> d, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | d[at + i];
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  const auto packet = decode_sacn(datagram);

  const bool data_packet = size >= SACN_MIN_SIZE &&
                           std::equal(ACN_PACKET_IDENTIFIER.begin(), ACN_PACKET_IDENTIFIER.end(),
                                      data + SACN_PACKET_IDENTIFIER_OFFSET) &&
                           be(datagram, SACN_ROOT_VECTOR_OFFSET, 4) == VECTOR_ROOT_E131_DATA &&
                           be(datagram, SACN_FRAMING_VECTOR_OFFSET, 4) == VECTOR_E131_DATA_PACKET &&
                           datagram[SACN_START_CODE_OFFSET] == DMX_NULL_START_CODE;

  if (!packet) {
    require(!data_packet, "a data packet with levels was dropped");
    return 0;
  }
  require(data_packet, "accepted only with identifier, both vectors, 126 bytes and START code 0");
  require(packet->universe == be(datagram, SACN_UNIVERSE_OFFSET, 2),
          "universe is bytes 113-114, BE, unchanged");
  require(packet->channels.empty() || packet->channels.data() == data + SACN_CHANNELS_OFFSET,
          "channels are the datagram's own bytes from byte 126 on");
  // The property value count includes the START code.
  const std::uint32_t count = be(datagram, SACN_PROPERTY_VALUE_COUNT_OFFSET, 2);
  const std::size_t announced = count > 0 ? count - 1 : 0;
  require(packet->channels.size() == std::min(announced, size - SACN_CHANNELS_OFFSET),
          "channel count, cut at the end of the datagram");
  return 0;
}
