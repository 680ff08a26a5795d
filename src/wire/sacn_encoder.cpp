// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_encoder.h"

#include <algorithm>
#include <functional>

#include "core/byte_reader.h"

namespace lumivane {

namespace {

// Every ACN PDU's flags-and-length field: the flags 0x7 (E1.31-2016 §4.2) and the length
// counted from the field itself to the end of the datagram, as each layer here runs to it.
constexpr std::uint16_t PDU_FLAGS = 0x7000;
constexpr std::uint16_t ROOT_PREAMBLE_SIZE = 0x0010;
constexpr std::uint16_t DMP_FIRST_PROPERTY_ADDRESS = 0x0000;
constexpr std::uint16_t DMP_ADDRESS_INCREMENT = 0x0001;

void write_flags_and_length(ByteWriter& writer, std::size_t offset, std::size_t datagram_size) {
  writer.u16_be(offset, static_cast<std::uint16_t>(PDU_FLAGS | (datagram_size - offset)));
}

// The root layer and the framing layer's flags, length and vector, which every E1.31
// packet begins with.
void write_head(ByteWriter& writer, std::size_t datagram_size, std::uint32_t root_vector, const Cid& cid,
                std::uint32_t framing_vector) {
  writer.u16_be(SACN_PREAMBLE_SIZE_OFFSET, ROOT_PREAMBLE_SIZE);
  writer.u16_be(SACN_POSTAMBLE_SIZE_OFFSET, 0x0000);
  writer.bytes(SACN_PACKET_IDENTIFIER_OFFSET, ACN_PACKET_IDENTIFIER);
  write_flags_and_length(writer, SACN_ROOT_FLAGS_LENGTH_OFFSET, datagram_size);
  writer.u32_be(SACN_ROOT_VECTOR_OFFSET, root_vector);
  writer.bytes(SACN_CID_OFFSET, cid);
  write_flags_and_length(writer, SACN_FRAMING_FLAGS_LENGTH_OFFSET, datagram_size);
  writer.u32_be(SACN_FRAMING_VECTOR_OFFSET, framing_vector);
}

bool utf8_continuation(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

// The name up to 63 bytes, cut before the character that does not fit whole; the rest of the
// field stays zero, which also terminates it. A character has at most three continuation
// bytes, so the cut moves back no further: a longer run is not UTF-8, and taking it for one
// could cut a name down to nothing.
void write_source_name(ByteWriter& writer, std::string_view name) {
  constexpr std::size_t MAX_CONTINUATION_BYTES = 3;
  const std::size_t fit = std::min(name.size(), SACN_SOURCE_NAME_MAX_BYTES);
  std::size_t length = fit;
  while (length > 0 && length < name.size() && fit - length < MAX_CONTINUATION_BYTES &&
         utf8_continuation(name[length]))
    --length;
  if (length < name.size() && utf8_continuation(name[length])) length = fit;
  const auto* first = reinterpret_cast<const std::uint8_t*>(name.data());
  writer.bytes(SACN_SOURCE_NAME_OFFSET, {first, length});
}

bool priority_valid(std::uint8_t priority) { return priority >= 1 && priority <= SACN_PRIORITY_MAX; }

bool discovery_list_valid(std::span<const UniverseId> universes) {
  if (universes.size() > SACN_DISCOVERY_MAX_UNIVERSES) return false;
  if (!std::all_of(universes.begin(), universes.end(), sacn_universe_valid)) return false;
  return std::adjacent_find(universes.begin(), universes.end(), std::greater_equal<>()) == universes.end();
}

}  // namespace

std::optional<SacnDataDatagram> encode_sacn_data(const SacnDataFields& fields) {
  if (!sacn_universe_valid(fields.universe) || !priority_valid(fields.priority)) return std::nullopt;
  if (fields.sync_address != 0 && !sacn_universe_valid(fields.sync_address)) return std::nullopt;
  if (fields.start_code != DMX_NULL_START_CODE && fields.start_code != DMX_PER_ADDRESS_PRIORITY_START_CODE)
    return std::nullopt;
  if (fields.dmx_slots.size() > DMX_CHANNELS) return std::nullopt;

  SacnDataDatagram datagram;
  datagram.size = SACN_CHANNELS_OFFSET + fields.dmx_slots.size();
  ByteWriter writer(datagram.bytes);
  write_head(writer, datagram.size, VECTOR_ROOT_E131_DATA, fields.cid, VECTOR_E131_DATA_PACKET);
  write_source_name(writer, fields.source_name);
  writer.u8(SACN_PRIORITY_OFFSET, fields.priority);
  writer.u16_be(SACN_SYNC_ADDRESS_OFFSET, fields.sync_address);
  writer.u8(SACN_SEQUENCE_OFFSET, fields.sequence);
  writer.u8(SACN_OPTIONS_OFFSET, fields.options);
  writer.u16_be(SACN_UNIVERSE_OFFSET, fields.universe);
  write_flags_and_length(writer, SACN_DMP_FLAGS_LENGTH_OFFSET, datagram.size);
  writer.u8(SACN_DMP_VECTOR_OFFSET, VECTOR_DMP_SET_PROPERTY);
  writer.u8(SACN_ADDRESS_DATA_TYPE_OFFSET, DMP_ADDRESS_AND_DATA_TYPE);
  writer.u16_be(SACN_FIRST_PROPERTY_ADDRESS_OFFSET, DMP_FIRST_PROPERTY_ADDRESS);
  writer.u16_be(SACN_ADDRESS_INCREMENT_OFFSET, DMP_ADDRESS_INCREMENT);
  // The count includes the START code (E1.31-2016 §7.6).
  writer.u16_be(SACN_PROPERTY_VALUE_COUNT_OFFSET, static_cast<std::uint16_t>(fields.dmx_slots.size() + 1));
  writer.u8(SACN_START_CODE_OFFSET, fields.start_code);
  writer.bytes(SACN_CHANNELS_OFFSET, fields.dmx_slots);
  return datagram;
}

std::optional<SacnDiscoveryDatagram> encode_sacn_discovery(const SacnDiscoveryFields& fields) {
  if (fields.page > fields.last_page || !discovery_list_valid(fields.universes)) return std::nullopt;

  SacnDiscoveryDatagram datagram;
  datagram.size = SACN_DISCOVERY_LIST_OFFSET + 2 * fields.universes.size();
  ByteWriter writer(datagram.bytes);
  write_head(writer, datagram.size, VECTOR_ROOT_E131_EXTENDED, fields.cid, VECTOR_E131_EXTENDED_DISCOVERY);
  write_source_name(writer, fields.source_name);
  // The four reserved bytes after the name stay zero (E1.31-2016 §6.4).
  write_flags_and_length(writer, SACN_DISCOVERY_FLAGS_LENGTH_OFFSET, datagram.size);
  writer.u32_be(SACN_DISCOVERY_VECTOR_OFFSET, VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST);
  writer.u8(SACN_DISCOVERY_PAGE_OFFSET, fields.page);
  writer.u8(SACN_DISCOVERY_LAST_PAGE_OFFSET, fields.last_page);
  for (std::size_t i = 0; i < fields.universes.size(); ++i)
    writer.u16_be(SACN_DISCOVERY_LIST_OFFSET + 2 * i, fields.universes[i]);
  return datagram;
}

std::optional<SacnSyncDatagram> encode_sacn_sync(const SacnSyncFields& fields) {
  if (!sacn_universe_valid(fields.sync_address)) return std::nullopt;

  SacnSyncDatagram datagram;
  datagram.size = SACN_SYNC_PACKET_SIZE;
  ByteWriter writer(datagram.bytes);
  write_head(writer, datagram.size, VECTOR_ROOT_E131_EXTENDED, fields.cid, VECTOR_E131_EXTENDED_SYNCHRONIZATION);
  writer.u8(SACN_SYNC_SEQUENCE_OFFSET, fields.sequence);
  writer.u16_be(SACN_SYNC_PACKET_ADDRESS_OFFSET, fields.sync_address);
  // The two reserved bytes stay zero (E1.31-2016 §6.3.4).
  return datagram;
}

std::vector<std::span<const UniverseId>> sacn_discovery_pages(std::span<const UniverseId> universes) {
  std::vector<std::span<const UniverseId>> pages;
  do {
    const std::size_t taken = std::min(universes.size(), SACN_DISCOVERY_MAX_UNIVERSES);
    pages.push_back(universes.first(taken));
    universes = universes.subspan(taken);
  } while (!universes.empty());
  return pages;
}

}  // namespace lumivane
