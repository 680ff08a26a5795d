// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_codec.h"

#include <algorithm>

#include "core/byte_reader.h"

namespace lumivane {

namespace {

// The low 12 bits of an ACN flags-and-length field (E1.31-2016 §4.2).
constexpr std::uint16_t PDU_LENGTH_MASK = 0x0FFF;

// The length of the PDU whose flags-and-length field is at `offset`, counted from there.
std::size_t pdu_length(const ByteReader& reader, std::size_t offset) {
  return *reader.u16_be(offset) & PDU_LENGTH_MASK;
}

// Whether the PDU at `offset` lies wholly inside what arrived: one that claims more was
// cut on its way, and what is missing could be anything.
bool pdu_arrived_whole(const ByteReader& reader, std::size_t offset) {
  return reader.has(offset, pdu_length(reader, offset));
}

SacnPacket decode_data(const ByteReader& reader, std::span<const std::uint8_t> datagram) {
  if (reader.size() < SACN_MIN_SIZE) return DropReason::TooShort;
  if (reader.u32_be(SACN_FRAMING_VECTOR_OFFSET) != VECTOR_E131_DATA_PACKET) return DropReason::WrongVector;
  if (reader.u8(SACN_DMP_VECTOR_OFFSET) != VECTOR_DMP_SET_PROPERTY) return DropReason::WrongVector;
  // Only the null START code carries levels, and 0xDD the priorities that rank them.
  // Consoles send other alternate START codes on the same universe beside them, and a
  // DMX512 receiver ignores the START codes it does not use: taken as levels they would flash.
  const std::uint8_t start_code = *reader.u8(SACN_START_CODE_OFFSET);
  if (start_code != DMX_NULL_START_CODE && start_code != DMX_PER_ADDRESS_PRIORITY_START_CODE) {
    return DropReason::AlternateStartCode;
  }
  const UniverseId universe = *reader.u16_be(SACN_UNIVERSE_OFFSET);
  if (!sacn_universe_valid(universe)) return DropReason::UniverseOutOfRange;
  SacnDataPacket packet;
  packet.universe = universe;
  std::copy_n(datagram.begin() + SACN_CID_OFFSET, packet.cid.size(), packet.cid.begin());
  packet.source_name = reader.bytes_up_to(SACN_SOURCE_NAME_OFFSET, SACN_SOURCE_NAME_SIZE);
  packet.priority = *reader.u8(SACN_PRIORITY_OFFSET);
  packet.sync_address = *reader.u16_be(SACN_SYNC_ADDRESS_OFFSET);
  packet.sequence = *reader.u8(SACN_SEQUENCE_OFFSET);
  packet.options = *reader.u8(SACN_OPTIONS_OFFSET);
  packet.start_code = start_code;
  // The count includes the START code.
  const std::uint16_t property_value_count = *reader.u16_be(SACN_PROPERTY_VALUE_COUNT_OFFSET);
  const std::size_t channel_count = property_value_count > 0 ? property_value_count - 1u : 0u;
  packet.channels = reader.bytes_up_to(SACN_CHANNELS_OFFSET, channel_count);
  return packet;
}

SacnPacket decode_sync(const ByteReader& reader, std::span<const std::uint8_t> datagram) {
  if (reader.size() < SACN_SYNC_PACKET_SIZE) return DropReason::TooShort;
  for (const std::size_t layer : {SACN_ROOT_FLAGS_LENGTH_OFFSET, SACN_FRAMING_FLAGS_LENGTH_OFFSET}) {
    if (!pdu_arrived_whole(reader, layer)) return DropReason::BadLength;
  }
  SacnSyncPacket packet;
  packet.sync_address = *reader.u16_be(SACN_SYNC_PACKET_ADDRESS_OFFSET);
  if (!sacn_universe_valid(packet.sync_address)) return DropReason::UniverseOutOfRange;
  std::copy_n(datagram.begin() + SACN_CID_OFFSET, packet.cid.size(), packet.cid.begin());
  packet.sequence = *reader.u8(SACN_SYNC_SEQUENCE_OFFSET);
  return packet;
}

SacnPacket decode_discovery(const ByteReader& reader, std::span<const std::uint8_t> datagram) {
  if (reader.size() < SACN_DISCOVERY_LIST_OFFSET) return DropReason::TooShort;
  if (reader.u32_be(SACN_FRAMING_VECTOR_OFFSET) != VECTOR_E131_EXTENDED_DISCOVERY)
    return DropReason::WrongVector;
  if (reader.u32_be(SACN_DISCOVERY_VECTOR_OFFSET) != VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST) {
    return DropReason::WrongVector;
  }
  SacnDiscoveryPage page;
  std::copy_n(datagram.begin() + SACN_CID_OFFSET, page.cid.size(), page.cid.begin());
  page.source_name = reader.bytes_up_to(SACN_SOURCE_NAME_OFFSET, SACN_SOURCE_NAME_SIZE);
  page.page = *reader.u8(SACN_DISCOVERY_PAGE_OFFSET);
  page.last_page = *reader.u8(SACN_DISCOVERY_LAST_PAGE_OFFSET);
  const std::size_t layer_length = pdu_length(reader, SACN_DISCOVERY_FLAGS_LENGTH_OFFSET);
  if (layer_length < SACN_DISCOVERY_LAYER_HEADER_SIZE || page.page > page.last_page)
    return DropReason::BadLength;
  const std::size_t list_bytes = layer_length - SACN_DISCOVERY_LAYER_HEADER_SIZE;
  if (list_bytes % 2 != 0 || list_bytes / 2 > SACN_DISCOVERY_MAX_UNIVERSES) return DropReason::BadLength;
  // A page is a source's whole word on its universes: a cut one would announce a part of
  // its list as if it were all, and drop the rest from view until the next page.
  for (const std::size_t layer : {SACN_ROOT_FLAGS_LENGTH_OFFSET, SACN_FRAMING_FLAGS_LENGTH_OFFSET,
                                  SACN_DISCOVERY_FLAGS_LENGTH_OFFSET}) {
    if (!pdu_arrived_whole(reader, layer)) return DropReason::BadLength;
  }
  page.universe_list = datagram.subspan(SACN_DISCOVERY_LIST_OFFSET, list_bytes);
  return page;
}

}  // namespace

SacnPacket decode_sacn(std::span<const std::uint8_t> datagram) {
  const ByteReader reader(datagram);
  if (!reader.has(SACN_PACKET_IDENTIFIER_OFFSET, ACN_PACKET_IDENTIFIER.size())) return DropReason::TooShort;
  const auto identifier = datagram.subspan(SACN_PACKET_IDENTIFIER_OFFSET, ACN_PACKET_IDENTIFIER.size());
  if (!std::equal(identifier.begin(), identifier.end(), ACN_PACKET_IDENTIFIER.begin()))
    return DropReason::NotE131;
  const auto root_vector = reader.u32_be(SACN_ROOT_VECTOR_OFFSET);
  if (!root_vector) return DropReason::TooShort;
  if (*root_vector == VECTOR_ROOT_E131_DATA) return decode_data(reader, datagram);
  if (*root_vector == VECTOR_ROOT_E131_EXTENDED) {
    if (reader.u32_be(SACN_FRAMING_VECTOR_OFFSET) == VECTOR_E131_EXTENDED_SYNCHRONIZATION)
      return decode_sync(reader, datagram);
    return decode_discovery(reader, datagram);
  }
  return DropReason::WrongVector;
}

}  // namespace lumivane
