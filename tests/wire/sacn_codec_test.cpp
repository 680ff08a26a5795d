// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "core/byte_reader.h"
#include "support/e131_packet_builder.h"
#include "support/peer_fixtures.h"

namespace lumivane {
namespace {

using testing::E131Packet;
using testing::peer_packet;
using testing::ramp;

struct Decoded {
  UniverseId universe;
  std::vector<std::uint8_t> channels;
  std::uint8_t start_code = DMX_NULL_START_CODE;
  friend bool operator==(const Decoded&, const Decoded&) = default;
  friend void PrintTo(const Decoded& d, std::ostream* os) {
    *os << "universe " << d.universe << ", " << d.channels.size() << " channels, START code "
        << int{d.start_code};
  }
};

// A data packet's universe and slots, or why the datagram was refused.
using Outcome = std::variant<DropReason, Decoded>;


Outcome decode(const std::vector<std::uint8_t>& datagram) {
  const auto packet = decode_sacn(datagram);
  if (const auto* reason = std::get_if<DropReason>(&packet)) return *reason;
  const auto* data = std::get_if<SacnDataPacket>(&packet);
  if (data == nullptr) return DropReason::Count;  // a discovery page: not expected here
  return Decoded{data->universe, {data->channels.begin(), data->channels.end()}, data->start_code};
}

void set_u16_be(std::vector<std::uint8_t>& datagram, std::size_t offset, std::uint16_t value) {
  datagram[offset] = static_cast<std::uint8_t>(value >> 8);
  datagram[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

E131Packet on_universe(UniverseId universe, std::vector<std::uint8_t> channels) {
  E131Packet packet;
  packet.universe = universe;
  packet.channels = std::move(channels);
  return packet;
}

const std::array<std::uint8_t, 16> PEER_CID = {0x6f, 0x6c, 0x61, 0x70, 0x65, 0x65, 0x72, 0x00,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

TEST(SacnPeerPackets, DecodeLevelsAndStreamTerminated) {
  EXPECT_EQ(decode(peer_packet("e131_universe7_pvc5_10_20_30_40")), Outcome(Decoded{7, {10, 20, 30, 40}}));
  // Stream-terminated (options 0x40) with only its START code: handed over, no levels.
  EXPECT_EQ(decode(peer_packet("e131_universe7_stream_terminated")), Outcome(Decoded{7, {}}));
}

// The builder the other tests rely on lays out every field as an independent source does.
TEST(SacnPeerPackets, TestBuilderReproducesThePeersBytes) {
  E131Packet levels = on_universe(7, {10, 20, 30, 40});
  levels.cid = PEER_CID;
  levels.source_name = "harness OLA peer";
  EXPECT_EQ(levels.build(), peer_packet("e131_universe7_pvc5_10_20_30_40"));

  E131Packet terminated = on_universe(7, {});
  terminated.cid = PEER_CID;
  terminated.source_name = "harness OLA peer";
  terminated.sequence = 1;
  terminated.options = SACN_OPTION_STREAM_TERMINATED;
  EXPECT_EQ(terminated.build(), peer_packet("e131_universe7_stream_terminated"));
}

struct DecodeCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> datagram;
  Outcome expected;
};

TEST(SacnDecode, Cases) {
  const auto values_512 = ramp(512);
  const auto values_600 = ramp(600);
  const std::vector<DecodeCase> cases = {
      {"three channels",
       [] {
         return on_universe(1, {255, 128, 0}).build();
       },
       Decoded{1, {255, 128, 0}}},
      {"125 bytes: one short of the START code",
       [] {
         auto d = on_universe(1, {}).build();
         d.resize(125);
         return d;
       },
       DropReason::TooShort},
      {"15 bytes: not even the identifier",
       [] {
         auto d = on_universe(1, {}).build();
         d.resize(15);
         return d;
       },
       DropReason::TooShort},
      {"DMP vector other than set property",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_DMP_VECTOR_OFFSET] = 0x01;
         return d;
       },
       DropReason::WrongVector},
      {"root vector 5 (neither data nor extended)",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_ROOT_VECTOR_OFFSET + 3] = 5;
         return d;
       },
       DropReason::WrongVector},
      {"126 bytes, property value count 1: no channels", [] { return on_universe(3, {}).build(); },
       Decoded{3, {}}},
      {"property value count 0 yields no channels, not an error",
       [] {
         auto d = on_universe(3, {}).build();
         set_u16_be(d, SACN_PROPERTY_VALUE_COUNT_OFFSET, 0);
         return d;
       },
       Decoded{3, {}}},
      {"count 513 in 638 bytes: 512 channels", [&] { return on_universe(9, values_512).build(); },
       Decoded{9, values_512}},
      {"count 513 in only 226 bytes: the 100 channels present",
       [&] {
         auto d = on_universe(9, values_512).build();
         d.resize(226);
         return d;
       },
       Decoded{9, {values_512.begin(), values_512.begin() + 100}}},
      {"count 601 in 726 bytes: 600 channels, no cap at 512",
       [&] { return on_universe(9, values_600).build(); }, Decoded{9, values_600}},
      {"bytes past the announced count are not channels",
       [] {
         auto d = on_universe(9, {1, 2, 3, 4}).build();
         d.resize(200, 0xEE);
         return d;
       },
       Decoded{9, {1, 2, 3, 4}}},
      {"root vector 8 on a data layout: no discovery vector",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_ROOT_VECTOR_OFFSET + 3] = 8;
         return d;
       },
       DropReason::WrongVector},
      {"framing vector 1 instead of 2",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_FRAMING_VECTOR_OFFSET + 3] = 1;
         return d;
       },
       DropReason::WrongVector},
      {"framing vector with a high byte set",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_FRAMING_VECTOR_OFFSET] = 1;
         return d;
       },
       DropReason::WrongVector},
      {"preview data is handed over",
       [] {
         auto p = on_universe(5, {42});
         p.options = SACN_OPTION_PREVIEW_DATA;
         return p.build();
       },
       Decoded{5, {42}}},
      {"stream terminated is handed over",
       [] {
         auto p = on_universe(5, {42});
         p.options = SACN_OPTION_STREAM_TERMINATED;
         return p.build();
       },
       Decoded{5, {42}}},
      {"START code 0xDD is handed over as per-address priority",
       [] {
         auto p = on_universe(5, {200, 0});
         p.start_code = 0xDD;
         return p.build();
       },
       Decoded{5, {200, 0}, 0xDD}},
      {"START code 0x17 (text packet) carries no levels",
       [] {
         auto p = on_universe(5, {'h', 'i'});
         p.start_code = 0x17;
         return p.build();
       },
       DropReason::AlternateStartCode},
      {"universe 1, the first there is", [] { return on_universe(1, {1}).build(); }, Decoded{1, {1}}},
      {"universe 63999, the last there is", [] { return on_universe(63999, {1}).build(); },
       Decoded{63999, {1}}},
      {"universe 0 is reserved", [] { return on_universe(0, {1}).build(); }, DropReason::UniverseOutOfRange},
      {"universe 64000 is reserved", [] { return on_universe(64000, {1}).build(); },
       DropReason::UniverseOutOfRange},
      {"universe 64214 is discovery's", [] { return on_universe(64214, {1}).build(); },
       DropReason::UniverseOutOfRange},
      {"universe 65535 is reserved", [] { return on_universe(65535, {1}).build(); },
       DropReason::UniverseOutOfRange},
      {"universe bytes are big-endian", [] { return on_universe(0x0102, {1}).build(); }, Decoded{258, {1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.datagram()), c.expected);
  }
}

TEST(SacnDecode, EveryIdentifierByteMatters) {
  const auto good = on_universe(1, {1, 2}).build();
  ASSERT_EQ(decode(good), Outcome(Decoded{1, {1, 2}}));
  for (std::size_t i = 0; i < ACN_PACKET_IDENTIFIER.size(); ++i) {
    SCOPED_TRACE("identifier byte " + std::to_string(i));
    auto wrong = good;
    wrong[SACN_PACKET_IDENTIFIER_OFFSET + i] ^= 0x20;
    EXPECT_EQ(decode(wrong), Outcome(DropReason::NotE131));
  }
}

// The fields a source is tracked by, each at its offset.
TEST(SacnDecode, ExposesSourceFields) {
  E131Packet p = on_universe(300, {1});
  p.cid = PEER_CID;
  p.source_name = "Desk A";
  p.priority = 150;
  p.sequence = 201;
  p.options = SACN_OPTION_PREVIEW_DATA;
  const auto datagram = p.build();
  const auto packet = decode_sacn(datagram);
  const auto* data = std::get_if<SacnDataPacket>(&packet);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->cid, PEER_CID);
  EXPECT_EQ(data->priority, 150);
  EXPECT_EQ(data->sequence, 201);
  EXPECT_TRUE(data->preview());
  EXPECT_FALSE(data->terminated());
  ASSERT_EQ(data->source_name.size(), SACN_SOURCE_NAME_SIZE);
  EXPECT_EQ(std::string(data->source_name.begin(), data->source_name.begin() + 6), "Desk A");
  EXPECT_EQ(data->source_name[6], 0);
}

std::vector<std::uint8_t> discovery_packet(std::uint8_t page, std::uint8_t last_page,
                                           const std::vector<UniverseId>& universes) {
  testing::E131DiscoveryPacket packet;
  packet.cid = PEER_CID;
  packet.page = page;
  packet.last_page = last_page;
  packet.universes = universes;
  return packet.build();
}

// The decoded packet of kind T, after checking the refusal a case expects instead, if any:
// nothing then, or when the datagram was not what the case expected.
template <typename T, typename Expected>
const T* expect_decoded(const SacnPacket& packet, const Expected& expected) {
  if (const auto* reason = std::get_if<DropReason>(&expected)) {
    EXPECT_TRUE(std::holds_alternative<DropReason>(packet));
    if (const auto* refused = std::get_if<DropReason>(&packet)) {
      EXPECT_EQ(*refused, *reason);
    }
    return nullptr;
  }
  const T* decoded = std::get_if<T>(&packet);
  EXPECT_NE(decoded, nullptr);
  return decoded;
}

struct DiscoveryCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> datagram;
  std::variant<DropReason, std::vector<UniverseId>> expected;
};

TEST(SacnDiscoveryDecode, Cases) {
  const std::vector<DiscoveryCase> cases = {
      {"three universes",
       [] {
         return discovery_packet(0, 0, {1, 300, 63999});
       },
       std::vector<UniverseId>{1, 300, 63999}},
      {"an empty list", [] { return discovery_packet(0, 0, {}); }, std::vector<UniverseId>{}},
      {"119 bytes: one short of the list",
       [] {
         auto d = discovery_packet(0, 0, {});
         d.resize(119);
         return d;
       },
       DropReason::TooShort},
      {"a list cut mid-entry is refused whole",
       [] {
         auto d = discovery_packet(0, 0, {7, 8, 9});
         d.resize(d.size() - 3);
         return d;
       },
       DropReason::BadLength},
      {"a list cut between entries is refused whole",
       [] {
         auto d = discovery_packet(0, 0, {7, 8, 9});
         d.resize(d.size() - 2);
         return d;
       },
       DropReason::BadLength},
      {"a root length beyond the datagram",
       [] {
         auto d = discovery_packet(0, 0, {7, 8});
         ByteWriter(d).u16_be(SACN_ROOT_FLAGS_LENGTH_OFFSET,
                              static_cast<std::uint16_t>(0x7000 | (d.size() - SACN_ROOT_FLAGS_LENGTH_OFFSET + 2)));
         return d;
       },
       DropReason::BadLength},
      {"a framing length beyond the datagram",
       [] {
         auto d = discovery_packet(0, 0, {7, 8});
         ByteWriter(d).u16_be(SACN_FRAMING_FLAGS_LENGTH_OFFSET,
                              static_cast<std::uint16_t>(0x7000 | (d.size() - SACN_FRAMING_FLAGS_LENGTH_OFFSET + 1)));
         return d;
       },
       DropReason::BadLength},
      {"bytes after the list are not universes",
       [] {
         auto d = discovery_packet(0, 0, {7, 8});
         d.resize(d.size() + 4, 0x01);
         return d;
       },
       std::vector<UniverseId>{7, 8}},
      {"an odd list length",
       [] {
         auto d = discovery_packet(0, 0, {7, 8});
         ByteWriter(d).u16_be(SACN_DISCOVERY_FLAGS_LENGTH_OFFSET, 0x7000 | 11);
         return d;
       },
       DropReason::BadLength},
      {"a layer shorter than its own header",
       [] {
         auto d = discovery_packet(0, 0, {7});
         ByteWriter(d).u16_be(SACN_DISCOVERY_FLAGS_LENGTH_OFFSET, 0x7000 | 7);
         return d;
       },
       DropReason::BadLength},
      {"page beyond the last page", [] { return discovery_packet(2, 1, {7}); }, DropReason::BadLength},
      {"framing vector 3: neither discovery nor synchronisation",
       [] {
         auto d = discovery_packet(0, 0, {7});
         d[SACN_FRAMING_VECTOR_OFFSET + 3] = 3;
         return d;
       },
       DropReason::WrongVector},
      {"discovery vector other than the universe list",
       [] {
         auto d = discovery_packet(0, 0, {7});
         d[SACN_DISCOVERY_VECTOR_OFFSET + 3] = 2;
         return d;
       },
       DropReason::WrongVector},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto datagram = c.datagram();
    const auto packet = decode_sacn(datagram);
    const auto* page = expect_decoded<SacnDiscoveryPage>(packet, c.expected);
    if (page == nullptr) continue;
    std::vector<UniverseId> universes;
    for (std::size_t i = 0; i < page->universe_count(); ++i) universes.push_back(page->universe(i));
    EXPECT_EQ(universes, std::get<std::vector<UniverseId>>(c.expected));
    EXPECT_EQ(page->cid, PEER_CID);
    EXPECT_EQ(std::string(page->source_name.begin(), page->source_name.begin() + 7), "Console");
  }
}

// A synchronisation packet as a console sends it, byte for byte.
const std::vector<std::uint8_t> SYNC_PACKET = {
    0x00, 0x10, 0x00, 0x00,                                                  // preamble, postamble size
    'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0x00, 0x00, 0x00,           // ACN packet identifier
    0x70, 0x21,                                                              // root flags and length: 33
    0x00, 0x00, 0x00, 0x08,                                                  // VECTOR_ROOT_E131_EXTENDED
    0x6f, 0x6c, 0x61, 0x70, 0x65, 0x65, 0x72, 0x00,                          // CID
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,                          //
    0x70, 0x0B,                                                              // framing flags and length: 11
    0x00, 0x00, 0x00, 0x01,                                                  // VECTOR_E131_EXTENDED_SYNCHRONIZATION
    0xC8,                                                                    // sequence 200
    0x01, 0x2C,                                                              // sync address 300
    0x00, 0x00,                                                              // reserved
};

struct SyncCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> datagram;
  std::variant<DropReason, UniverseId> expected;  // a reason, or the sync address decoded
};

TEST(SacnSyncDecode, Cases) {
  const auto with_address = [](std::uint16_t address) {
    testing::E131SyncPacket packet;
    packet.sync_address = address;
    return packet.build();
  };
  const std::vector<SyncCase> cases = {
      {"the console's packet", [] { return SYNC_PACKET; }, UniverseId{300}},
      {"the test builder's packet", [&] { return with_address(7); }, UniverseId{7}},
      {"sync address 63999", [&] { return with_address(63999); }, UniverseId{63999}},
      {"bytes after the packet are ignored",
       [] {
         auto d = SYNC_PACKET;
         d.resize(60, 0xEE);
         return d;
       },
       UniverseId{300}},
      {"48 bytes: one short of the reserved field",
       [] {
         auto d = SYNC_PACKET;
         d.resize(48);
         return d;
       },
       DropReason::TooShort},
      {"sync address 0", [&] { return with_address(0); }, DropReason::UniverseOutOfRange},
      {"sync address 64214", [&] { return with_address(64214); }, DropReason::UniverseOutOfRange},
      {"a framing length beyond the datagram",
       [] {
         auto d = SYNC_PACKET;
         d[SACN_FRAMING_FLAGS_LENGTH_OFFSET + 1] = 0x0C;
         return d;
       },
       DropReason::BadLength},
      {"a root length beyond the datagram",
       [] {
         auto d = SYNC_PACKET;
         d[SACN_ROOT_FLAGS_LENGTH_OFFSET + 1] = 0x30;
         return d;
       },
       DropReason::BadLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto datagram = c.datagram();
    const auto packet = decode_sacn(datagram);
    const auto* sync = expect_decoded<SacnSyncPacket>(packet, c.expected);
    if (sync == nullptr) continue;
    EXPECT_EQ(sync->sync_address, std::get<UniverseId>(c.expected));
  }
  const auto console = std::get<SacnSyncPacket>(decode_sacn(SYNC_PACKET));
  EXPECT_EQ(console.cid, PEER_CID);
  EXPECT_EQ(console.sequence, 200);
}

// A data packet names the universe whose sync packets it waits for.
TEST(SacnDecode, ExposesTheSynchronizationAddress) {
  E131Packet p = on_universe(5, {1});
  p.sync_address = 300;
  const auto datagram = p.build();
  const auto packet = decode_sacn(datagram);
  ASSERT_TRUE(std::holds_alternative<SacnDataPacket>(packet));
  EXPECT_EQ(std::get<SacnDataPacket>(packet).sync_address, 300);
}

TEST(SacnDiscoveryDecode, PagesAndTheGroupAddress) {
  const auto datagram = discovery_packet(1, 3, {5});
  const auto packet = decode_sacn(datagram);
  const auto& page = std::get<SacnDiscoveryPage>(packet);
  EXPECT_EQ(page.page, 1);
  EXPECT_EQ(page.last_page, 3);
  EXPECT_EQ(sacn_multicast_group(SACN_DISCOVERY_UNIVERSE), 0xEFFFFAD6u) << "239.255.250.214";
  EXPECT_EQ(sacn_multicast_group(300), 0xEFFF012Cu) << "239.255.1.44";
}

TEST(SacnIpv6Groups, AreFf18ThenZerosThen8300AndTheUniverse) {
  using Bytes = std::array<std::uint8_t, 16>;
  const struct {
    UniverseId universe;
    Bytes bytes;
    const char* text;
  } cases[] = {
      {1, {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0x00, 0x01}, "ff18::8300:1"},
      {300, {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0x01, 0x2C}, "ff18::8300:12c"},
      {7000, {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0x1B, 0x58}, "ff18::8300:1b58"},
      {63999, {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0xF9, 0xFF}, "ff18::8300:f9ff"},
      {SACN_DISCOVERY_UNIVERSE, {0xFF, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x83, 0x00, 0xFA, 0xD6}, "ff18::8300:fad6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Ipv6Address group = sacn_ipv6_multicast_group(c.universe);
    EXPECT_EQ(group.bytes, c.bytes);
    EXPECT_EQ(group.scope_id, 0u);
    EXPECT_EQ(format_ipv6(group), c.text);
    EXPECT_TRUE(group.is_multicast());
  }
  EXPECT_NE(sacn_ipv6_multicast_group(1), *parse_ipv6("FF18::83:00:00:01")) << "the standard's text, read as IPv6";
}

}  // namespace
}  // namespace lumivane
