// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "wire/sacn_codec.h"

namespace lumivane::testing {

// E1.31-2016 §4.1: flags 0x7, and the PDU's length counted from its own flags-and-length
// field to the end of the datagram.
inline std::uint16_t pdu_flags_and_length(const std::vector<std::uint8_t>& datagram, std::size_t from) {
  return static_cast<std::uint16_t>(0x7000 | (datagram.size() - from));
}

inline void write_u32_be(ByteWriter& writer, std::size_t offset, std::uint32_t value) {
  writer.u16_be(offset, static_cast<std::uint16_t>(value >> 16));
  writer.u16_be(offset + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

// What every E1.31 packet begins with, into a datagram sized whole: the root layer (preamble,
// identifier, its flags and length, vector, CID) and the framing layer's flags, length and vector.
inline void write_e131_head(std::vector<std::uint8_t>& datagram, std::uint32_t root_vector,
                            const std::array<std::uint8_t, 16>& cid, std::uint32_t framing_vector) {
  ByteWriter writer(datagram);
  writer.u16_be(SACN_PREAMBLE_SIZE_OFFSET, 0x0010);
  writer.u16_be(SACN_POSTAMBLE_SIZE_OFFSET, 0x0000);
  writer.bytes(SACN_PACKET_IDENTIFIER_OFFSET, ACN_PACKET_IDENTIFIER);
  writer.u16_be(SACN_ROOT_FLAGS_LENGTH_OFFSET, pdu_flags_and_length(datagram, SACN_ROOT_FLAGS_LENGTH_OFFSET));
  write_u32_be(writer, SACN_ROOT_VECTOR_OFFSET, root_vector);
  writer.bytes(SACN_CID_OFFSET, cid);
  writer.u16_be(SACN_FRAMING_FLAGS_LENGTH_OFFSET,
                pdu_flags_and_length(datagram, SACN_FRAMING_FLAGS_LENGTH_OFFSET));
  write_u32_be(writer, SACN_FRAMING_VECTOR_OFFSET, framing_vector);
}

// An E1.31-2016 data packet laid out in full, as a source puts it on the wire: root,
// framing and DMP layers with their flags and lengths, CID, source name and priority.
struct E131Packet {
  std::array<std::uint8_t, 16> cid = {0x6c, 0x75, 0x6d, 0x69, 0x76, 0x61, 0x6e, 0x65,
                                      0x2d, 0x74, 0x65, 0x73, 0x74, 0x00, 0x00, 0x01};
  std::string source_name = "lumivane test source";
  std::uint8_t priority = 100;
  std::uint16_t sync_address = 0;
  std::uint8_t sequence = 0;
  std::uint8_t options = 0;
  UniverseId universe = 1;
  std::uint8_t start_code = DMX_NULL_START_CODE;
  std::vector<std::uint8_t> channels;

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> datagram(SACN_CHANNELS_OFFSET + channels.size());
    write_e131_head(datagram, VECTOR_ROOT_E131_DATA, cid, VECTOR_E131_DATA_PACKET);
    ByteWriter writer(datagram);
    std::array<std::uint8_t, SACN_SOURCE_NAME_SIZE> name{};  // null-terminated, zero-padded
    std::copy_n(source_name.begin(), std::min(source_name.size(), name.size() - 1), name.begin());
    writer.bytes(SACN_SOURCE_NAME_OFFSET, name);
    writer.u8(SACN_PRIORITY_OFFSET, priority);
    writer.u16_be(SACN_SYNC_ADDRESS_OFFSET, sync_address);
    writer.u8(SACN_SEQUENCE_OFFSET, sequence);
    writer.u8(SACN_OPTIONS_OFFSET, options);
    writer.u16_be(SACN_UNIVERSE_OFFSET, universe);

    writer.u16_be(SACN_DMP_FLAGS_LENGTH_OFFSET, pdu_flags_and_length(datagram, SACN_DMP_FLAGS_LENGTH_OFFSET));
    writer.u8(SACN_DMP_VECTOR_OFFSET, VECTOR_DMP_SET_PROPERTY);
    writer.u8(SACN_ADDRESS_DATA_TYPE_OFFSET, DMP_ADDRESS_AND_DATA_TYPE);
    writer.u16_be(SACN_FIRST_PROPERTY_ADDRESS_OFFSET, 0x0000);
    writer.u16_be(SACN_ADDRESS_INCREMENT_OFFSET, 0x0001);
    writer.u16_be(SACN_PROPERTY_VALUE_COUNT_OFFSET, static_cast<std::uint16_t>(channels.size() + 1));
    writer.u8(SACN_START_CODE_OFFSET, start_code);
    writer.bytes(SACN_CHANNELS_OFFSET, channels);
    return datagram;
  }
};

// A universe discovery packet laid out field by field (E1.31-2016 §6.4 and §8): one page
// of the universes a source sends.
struct E131DiscoveryPacket {
  std::array<std::uint8_t, 16> cid = {0x6f, 0x6c, 0x61, 0x70, 0x65, 0x65, 0x72, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  std::string source_name = "Console";
  std::uint8_t page = 0;
  std::uint8_t last_page = 0;
  std::vector<UniverseId> universes;

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> d(SACN_DISCOVERY_LIST_OFFSET + 2 * universes.size());
    write_e131_head(d, VECTOR_ROOT_E131_EXTENDED, cid, VECTOR_E131_EXTENDED_DISCOVERY);
    ByteWriter w(d);
    w.bytes(SACN_SOURCE_NAME_OFFSET,
            std::span(reinterpret_cast<const std::uint8_t*>(source_name.data()),
                      std::min(source_name.size(), SACN_SOURCE_NAME_SIZE - 1)));
    // bytes 108-111: reserved, zero
    w.u16_be(SACN_DISCOVERY_FLAGS_LENGTH_OFFSET, pdu_flags_and_length(d, SACN_DISCOVERY_FLAGS_LENGTH_OFFSET));
    w.u16_be(SACN_DISCOVERY_VECTOR_OFFSET + 2, VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST);  // 00 00 00 01
    w.u8(SACN_DISCOVERY_PAGE_OFFSET, page);
    w.u8(SACN_DISCOVERY_LAST_PAGE_OFFSET, last_page);
    for (std::size_t i = 0; i < universes.size(); ++i)
      w.u16_be(SACN_DISCOVERY_LIST_OFFSET + 2 * i, universes[i]);
    return d;
  }
};

// A synchronisation packet (E1.31-2016 §6.3): 49 bytes, root and framing layer only.
struct E131SyncPacket {
  std::array<std::uint8_t, 16> cid = {0x6c, 0x75, 0x6d, 0x69, 0x76, 0x61, 0x6e, 0x65,
                                      0x2d, 0x74, 0x65, 0x73, 0x74, 0x00, 0x00, 0x01};
  std::uint8_t sequence = 0;
  std::uint16_t sync_address = 7;

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> d(SACN_SYNC_PACKET_SIZE);
    write_e131_head(d, VECTOR_ROOT_E131_EXTENDED, cid, VECTOR_E131_EXTENDED_SYNCHRONIZATION);
    ByteWriter w(d);
    w.u8(SACN_SYNC_SEQUENCE_OFFSET, sequence);
    w.u16_be(SACN_SYNC_PACKET_ADDRESS_OFFSET, sync_address);
    // bytes 47-48: reserved, zero
    return d;
  }
};

// Channel values 1, 2, 3, ... wrapping at 256, so a cut or a shift shows.
inline std::vector<std::uint8_t> ramp(std::size_t count) {
  std::vector<std::uint8_t> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>(i + 1);
  return values;
}

}  // namespace lumivane::testing
