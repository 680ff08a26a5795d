// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "wire/sacn_codec.h"

namespace lumivane {

// The most bytes of the source name a packet carries: the 64-byte field keeps its last
// byte for the terminating NUL (E1.31-2016 §6.2.2).
inline constexpr std::size_t SACN_SOURCE_NAME_MAX_BYTES = SACN_SOURCE_NAME_SIZE - 1;
inline constexpr std::uint8_t SACN_PRIORITY_DEFAULT = 100;
inline constexpr std::size_t SACN_DATA_MAX_SIZE = SACN_CHANNELS_OFFSET + DMX_CHANNELS;
inline constexpr std::size_t SACN_DISCOVERY_MAX_SIZE = SACN_DISCOVERY_LIST_OFFSET + 2 * SACN_DISCOVERY_MAX_UNIVERSES;

// A datagram built in place, without an allocation per packet: the first `size` bytes count.
template <std::size_t Capacity>
struct EncodedDatagram {
  std::array<std::uint8_t, Capacity> bytes{};
  std::size_t size = 0;

  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

using SacnDataDatagram = EncodedDatagram<SACN_DATA_MAX_SIZE>;
using SacnDiscoveryDatagram = EncodedDatagram<SACN_DISCOVERY_MAX_SIZE>;
using SacnSyncDatagram = EncodedDatagram<SACN_SYNC_PACKET_SIZE>;

// What a source puts in an E1.31 data packet. A name longer than 63 bytes is cut at the last
// whole UTF-8 character that fits, so a receiver never shows half a character.
struct SacnDataFields {
  Cid cid{};
  std::string_view source_name{};
  std::uint8_t priority = SACN_PRIORITY_DEFAULT;  // 1-200
  UniverseId sync_address = 0;                     // 0: not synchronised, else 1-63999
  std::uint8_t sequence = 0;
  std::uint8_t options = 0;  // SACN_OPTION_PREVIEW_DATA, SACN_OPTION_STREAM_TERMINATED
  UniverseId universe = SACN_UNIVERSE_FIRST;  // 1-63999
  std::uint8_t start_code = DMX_NULL_START_CODE;  // levels, or DMX_PER_ADDRESS_PRIORITY_START_CODE
  std::span<const std::uint8_t> dmx_slots{};      // channel 1 first, at most 512
};

// One page of the universes a source sends (E1.31-2016 §8): at most 512 of them, in
// ascending order without repeats, each 1-63999; `page` at most `last_page`.
struct SacnDiscoveryFields {
  Cid cid{};
  std::string_view source_name{};
  std::uint8_t page = 0;
  std::uint8_t last_page = 0;
  std::span<const UniverseId> universes{};
};

struct SacnSyncFields {
  Cid cid{};
  std::uint8_t sequence = 0;
  UniverseId sync_address = SACN_UNIVERSE_FIRST;  // 1-63999
};

// Each encoder refuses (nothing) fields a receiver would drop or misread: a universe or sync
// address outside its range, a priority outside 1-200, a START code other than levels or
// per-address priority, more than 512 slots, or a discovery list that is too long, unsorted,
// repeated or past its last page. A sender must never put such a packet on the wire.
std::optional<SacnDataDatagram> encode_sacn_data(const SacnDataFields& fields);
std::optional<SacnDiscoveryDatagram> encode_sacn_discovery(const SacnDiscoveryFields& fields);
std::optional<SacnSyncDatagram> encode_sacn_sync(const SacnSyncFields& fields);

// The pages that announce a source's universes (ascending, without repeats): 512 to a page,
// and one empty page for a source that sends none yet, so it can still say so. The last
// page's index is the page count less one; 63 999 universes take 125 pages, well under 256.
std::vector<std::span<const UniverseId>> sacn_discovery_pages(std::span<const UniverseId> universes);

}  // namespace lumivane
