// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/dmx_types.h"

namespace lumivane {

inline constexpr std::uint16_t SACN_PORT = 5568;

// ANSI E1.31-2016 §5.3: "ASC-E1.17" followed by three zero bytes.
inline constexpr std::array<std::uint8_t, 12> ACN_PACKET_IDENTIFIER = {'A', 'S', 'C', '-', 'E', '1',
                                                                       '.', '1', '7', 0,   0,   0};
inline constexpr std::uint32_t VECTOR_ROOT_E131_DATA = 0x00000004;    // §5.5
inline constexpr std::uint32_t VECTOR_E131_DATA_PACKET = 0x00000002;  // §6.2.1
inline constexpr std::uint8_t VECTOR_DMP_SET_PROPERTY = 0x02;         // §7.2
inline constexpr std::uint8_t DMP_ADDRESS_AND_DATA_TYPE = 0xA1;       // §7.3
inline constexpr std::uint8_t SACN_OPTION_PREVIEW_DATA = 0x80;        // §6.2.6, bit 7
inline constexpr std::uint8_t SACN_OPTION_STREAM_TERMINATED = 0x40;   // §6.2.6, bit 6
inline constexpr std::uint8_t DMX_NULL_START_CODE = 0x00;

// E1.31 data packet field offsets from the start of the UDP payload; every multi-byte
// field is big-endian (network order). Root layer:
inline constexpr std::size_t SACN_PREAMBLE_SIZE_OFFSET = 0;       // BE, 0x0010
inline constexpr std::size_t SACN_POSTAMBLE_SIZE_OFFSET = 2;      // BE, 0x0000
inline constexpr std::size_t SACN_PACKET_IDENTIFIER_OFFSET = 4;   // 12 bytes
inline constexpr std::size_t SACN_ROOT_FLAGS_LENGTH_OFFSET = 16;  // BE
inline constexpr std::size_t SACN_ROOT_VECTOR_OFFSET = 18;        // BE, 4 bytes
inline constexpr std::size_t SACN_CID_OFFSET = 22;                // 16 bytes
// Framing layer:
inline constexpr std::size_t SACN_FRAMING_FLAGS_LENGTH_OFFSET = 38;  // BE
inline constexpr std::size_t SACN_FRAMING_VECTOR_OFFSET = 40;        // BE, 4 bytes
inline constexpr std::size_t SACN_SOURCE_NAME_OFFSET = 44;           // 64 bytes, UTF-8
inline constexpr std::size_t SACN_SOURCE_NAME_SIZE = 64;
inline constexpr std::size_t SACN_PRIORITY_OFFSET = 108;
inline constexpr std::size_t SACN_SYNC_ADDRESS_OFFSET = 109;  // BE
inline constexpr std::size_t SACN_SEQUENCE_OFFSET = 111;
inline constexpr std::size_t SACN_OPTIONS_OFFSET = 112;
inline constexpr std::size_t SACN_UNIVERSE_OFFSET = 113;  // BE
// DMP layer:
inline constexpr std::size_t SACN_DMP_FLAGS_LENGTH_OFFSET = 115;  // BE
inline constexpr std::size_t SACN_DMP_VECTOR_OFFSET = 117;
inline constexpr std::size_t SACN_ADDRESS_DATA_TYPE_OFFSET = 118;
inline constexpr std::size_t SACN_FIRST_PROPERTY_ADDRESS_OFFSET = 119;  // BE
inline constexpr std::size_t SACN_ADDRESS_INCREMENT_OFFSET = 121;       // BE
inline constexpr std::size_t SACN_PROPERTY_VALUE_COUNT_OFFSET = 123;    // BE, START code included
inline constexpr std::size_t SACN_START_CODE_OFFSET = 125;
inline constexpr std::size_t SACN_CHANNELS_OFFSET = 126;
// A data packet that carries its START code and no channel values.
inline constexpr std::size_t SACN_MIN_SIZE = SACN_CHANNELS_OFFSET;

// An accepted E1.31 data packet: its universe (any 16-bit value) and the channel bytes
// present, as a view into the datagram.
struct SacnDmxView {
  UniverseId universe = 0;
  std::span<const std::uint8_t> channels;
};

// The levels an E1.31 datagram carries, or nothing when it is not a data packet with the
// null START code. Preview and stream-terminated packets are decoded like any other;
// priority, sequence and synchronisation are not looked at.
std::optional<SacnDmxView> decode_sacn(std::span<const std::uint8_t> datagram);

}  // namespace lumivane
