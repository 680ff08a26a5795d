// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_codec.h"

#include <algorithm>

#include "core/byte_reader.h"

namespace lumivane {

std::optional<SacnDmxView> decode_sacn(std::span<const std::uint8_t> datagram) {
  const ByteReader reader(datagram);
  if (reader.size() < SACN_MIN_SIZE) return std::nullopt;
  const auto identifier = datagram.subspan(SACN_PACKET_IDENTIFIER_OFFSET, ACN_PACKET_IDENTIFIER.size());
  if (!std::equal(identifier.begin(), identifier.end(), ACN_PACKET_IDENTIFIER.begin())) return std::nullopt;
  if (reader.u32_be(SACN_ROOT_VECTOR_OFFSET) != VECTOR_ROOT_E131_DATA) return std::nullopt;
  if (reader.u32_be(SACN_FRAMING_VECTOR_OFFSET) != VECTOR_E131_DATA_PACKET) return std::nullopt;
  // Only null START code packets carry levels. Consoles send per-address priority (0xDD)
  // and other alternate START codes on the same universe beside them, and a DMX512
  // receiver ignores the START codes it does not use: taken as levels they would flash.
  if (reader.u8(SACN_START_CODE_OFFSET) != DMX_NULL_START_CODE) return std::nullopt;

  const auto universe = reader.u16_be(SACN_UNIVERSE_OFFSET);
  const auto property_value_count = reader.u16_be(SACN_PROPERTY_VALUE_COUNT_OFFSET);
  if (!universe || !property_value_count) return std::nullopt;
  // The count includes the START code; the channel count it announces is clamped to what
  // arrived and deliberately not to 512.
  const std::size_t channel_count = *property_value_count > 0 ? *property_value_count - 1u : 0u;
  return SacnDmxView{*universe, reader.bytes_up_to(SACN_CHANNELS_OFFSET, channel_count)};
}

}  // namespace lumivane
