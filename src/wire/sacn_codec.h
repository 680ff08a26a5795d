// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "core/dmx_types.h"
#include "core/ipv6_address.h"
#include "wire/drop_reason.h"

namespace lumivane {

inline constexpr std::uint16_t SACN_PORT = 5568;

// ANSI E1.31-2016 §5.3: "ASC-E1.17" followed by three zero bytes.
inline constexpr std::array<std::uint8_t, 12> ACN_PACKET_IDENTIFIER = {'A', 'S', 'C', '-', 'E', '1',
                                                                       '.', '1', '7', 0,   0,   0};
inline constexpr std::uint32_t VECTOR_ROOT_E131_DATA = 0x00000004;                    // §5.5
inline constexpr std::uint32_t VECTOR_ROOT_E131_EXTENDED = 0x00000008;                // §5.5
inline constexpr std::uint32_t VECTOR_E131_DATA_PACKET = 0x00000002;                  // §6.2.1
inline constexpr std::uint32_t VECTOR_E131_EXTENDED_SYNCHRONIZATION = 0x00000001;     // §6.3.1
inline constexpr std::uint32_t VECTOR_E131_EXTENDED_DISCOVERY = 0x00000002;           // §6.4.1
inline constexpr std::uint32_t VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST = 0x00000001;  // §8.2
inline constexpr std::uint8_t VECTOR_DMP_SET_PROPERTY = 0x02;                         // §7.2
inline constexpr std::uint8_t DMP_ADDRESS_AND_DATA_TYPE = 0xA1;                       // §7.3
inline constexpr std::uint8_t SACN_OPTION_PREVIEW_DATA = 0x80;                        // §6.2.6, bit 7
inline constexpr std::uint8_t SACN_OPTION_STREAM_TERMINATED = 0x40;                   // §6.2.6, bit 6
inline constexpr std::uint8_t DMX_NULL_START_CODE = 0x00;
// Per-address priority: one priority per slot, sent beside the levels on the same universe.
inline constexpr std::uint8_t DMX_PER_ADDRESS_PRIORITY_START_CODE = 0xDD;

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

// E1.31 synchronisation packet (§6.3): root vector extended, then a framing layer of its
// own with no source name and no DMP layer.
inline constexpr std::size_t SACN_SYNC_SEQUENCE_OFFSET = 44;
inline constexpr std::size_t SACN_SYNC_PACKET_ADDRESS_OFFSET = 45;  // BE, the sync address
inline constexpr std::size_t SACN_SYNC_RESERVED_OFFSET = 47;        // 2 bytes
inline constexpr std::size_t SACN_SYNC_PACKET_SIZE = 49;

// E1.31 universe discovery packet (§6.4, §8): root vector extended, then the framing layer
// with the source name, then the universe list, all offsets from the payload's start.
inline constexpr std::size_t SACN_DISCOVERY_FLAGS_LENGTH_OFFSET = 112;  // BE
inline constexpr std::size_t SACN_DISCOVERY_VECTOR_OFFSET = 114;        // BE, 4 bytes
inline constexpr std::size_t SACN_DISCOVERY_PAGE_OFFSET = 118;
inline constexpr std::size_t SACN_DISCOVERY_LAST_PAGE_OFFSET = 119;
inline constexpr std::size_t SACN_DISCOVERY_LIST_OFFSET = 120;  // BE universe numbers
// The discovery layer's length counts its own header of 8 bytes before the list.
inline constexpr std::size_t SACN_DISCOVERY_LAYER_HEADER_SIZE =
    SACN_DISCOVERY_LIST_OFFSET - SACN_DISCOVERY_FLAGS_LENGTH_OFFSET;
inline constexpr std::size_t SACN_DISCOVERY_MAX_UNIVERSES = 512;  // per page, §8.5
// Where universe discovery is sent (§9.3.1), and how often a source repeats it (§6.4, Appendix A).
inline constexpr std::uint16_t SACN_DISCOVERY_UNIVERSE = 64214;
inline constexpr double SACN_DISCOVERY_INTERVAL_SECONDS = 10.0;

// The universes E1.31 data may use (§6.2.7); 0 and 64000-65535 are reserved, 64214 being
// discovery's own.
inline constexpr UniverseId SACN_UNIVERSE_FIRST = 1;
inline constexpr UniverseId SACN_UNIVERSE_LAST = 63999;
constexpr bool sacn_universe_valid(UniverseId universe) {
  return universe >= SACN_UNIVERSE_FIRST && universe <= SACN_UNIVERSE_LAST;
}
// The highest universe priority (§6.2.3); receivers treat a higher one as this.
inline constexpr std::uint8_t SACN_PRIORITY_MAX = 200;

using Cid = std::array<std::uint8_t, 16>;

// An E1.31 data packet with the null START code (levels) or per-address priority (0xDD).
// Spans point into the datagram.
struct SacnDataPacket {
  UniverseId universe = 0;  // 1-63999
  Cid cid{};
  std::span<const std::uint8_t> source_name;  // the whole 64-byte field, undecoded
  std::uint8_t priority = 0;                  // as sent, possibly above SACN_PRIORITY_MAX
  std::uint16_t sync_address = 0;             // the universe whose sync packets it waits for; 0: none
  std::uint8_t sequence = 0;
  std::uint8_t options = 0;
  std::uint8_t start_code = DMX_NULL_START_CODE;
  std::span<const std::uint8_t> channels;  // the slot values that arrived, START code excluded

  bool preview() const { return (options & SACN_OPTION_PREVIEW_DATA) != 0; }
  bool terminated() const { return (options & SACN_OPTION_STREAM_TERMINATED) != 0; }
  bool per_address_priority() const { return start_code == DMX_PER_ADDRESS_PRIORITY_START_CODE; }
};

// One page of a source's universe discovery: the universes it sends, in ascending order.
struct SacnDiscoveryPage {
  Cid cid{};
  std::span<const std::uint8_t> source_name;
  std::uint8_t page = 0;
  std::uint8_t last_page = 0;
  std::span<const std::uint8_t> universe_list;  // big-endian pairs

  std::size_t universe_count() const { return universe_list.size() / 2; }
  UniverseId universe(std::size_t i) const {
    return static_cast<UniverseId>(universe_list[2 * i] << 8 | universe_list[2 * i + 1]);
  }
};

// A synchronisation packet: the sources that name `sync_address` in their data packets
// may now act on the data they sent (E1.31-2016 §6.3, §11).
struct SacnSyncPacket {
  Cid cid{};
  std::uint8_t sequence = 0;
  UniverseId sync_address = 0;  // 1-63999
};

// What one datagram on the sACN port means to the monitor, or why it means nothing.
using SacnPacket = std::variant<DropReason, SacnDataPacket, SacnDiscoveryPage, SacnSyncPacket>;

// Data packets carry the levels of the null START code or the per-address priorities of
// 0xDD; any other START code, and data or synchronisation for a universe outside 1-63999,
// are refused with their reason. The property value count is clamped to what arrived and deliberately not
// to 512. A discovery page is taken whole or not at all: one whose lengths reach past the
// datagram is refused.
SacnPacket decode_sacn(std::span<const std::uint8_t> datagram);

// The multicast group of a universe (E1.31-2016 §9.3.1): 239.255.{high byte}.{low byte},
// as a host-order number.
constexpr std::uint32_t sacn_multicast_group(UniverseId universe) { return 0xEFFF0000u | universe; }

// The IPv6 multicast group of a universe (E1.31-2018 §9.3): FF18, zeros, 8300, then the
// universe's high and low byte, ff18::8300:1 for universe 1 and ff18::8300:fad6 for
// discovery's 64214. The standard writes it "FF18::83:00:{high}:{low}", but as IPv6 text
// that names other groups (ff18::83:0:0:1); the bytes are what it means.
constexpr Ipv6Address sacn_ipv6_multicast_group(UniverseId universe) {
  Ipv6Address group;
  group.bytes[0] = 0xFF;
  group.bytes[1] = 0x18;  // flags 1 (transient), scope 8 (organisation-local)
  group.bytes[12] = 0x83;
  group.bytes[13] = 0x00;
  group.bytes[14] = static_cast<std::uint8_t>(universe >> 8);
  group.bytes[15] = static_cast<std::uint8_t>(universe & 0xFF);
  return group;
}

}  // namespace lumivane
