// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
  friend bool operator==(const Decoded&, const Decoded&) = default;
  friend void PrintTo(const Decoded& d, std::ostream* os) {
    *os << "universe " << d.universe << ", " << d.channels.size() << " channels";
  }
};

std::optional<Decoded> decode(const std::vector<std::uint8_t>& datagram) {
  const auto view = decode_sacn(datagram);
  if (!view) return std::nullopt;
  return Decoded{view->universe, {view->channels.begin(), view->channels.end()}};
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
  EXPECT_EQ(decode(peer_packet("e131_universe7_pvc5_10_20_30_40")), (Decoded{7, {10, 20, 30, 40}}));
  // Stream-terminated (options 0x40) with only its START code: handed over, no levels.
  EXPECT_EQ(decode(peer_packet("e131_universe7_stream_terminated")), (Decoded{7, {}}));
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
  std::optional<Decoded> expected;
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
       std::nullopt},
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
      {"root vector 8 (extended packet)",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_ROOT_VECTOR_OFFSET + 3] = 8;
         return d;
       },
       std::nullopt},
      {"framing vector 1 instead of 2",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_FRAMING_VECTOR_OFFSET + 3] = 1;
         return d;
       },
       std::nullopt},
      {"framing vector with a high byte set",
       [] {
         auto d = on_universe(1, {1}).build();
         d[SACN_FRAMING_VECTOR_OFFSET] = 1;
         return d;
       },
       std::nullopt},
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
      {"START code 0xDD (per-address priority) carries no levels",
       [] {
         auto p = on_universe(5, {200, 200});
         p.start_code = 0xDD;
         return p.build();
       },
       std::nullopt},
      {"START code 0x17 (text packet) carries no levels",
       [] {
         auto p = on_universe(5, {'h', 'i'});
         p.start_code = 0x17;
         return p.build();
       },
       std::nullopt},
      {"universe 0 unchanged", [] { return on_universe(0, {1}).build(); }, Decoded{0, {1}}},
      {"universe 65535 unchanged", [] { return on_universe(65535, {1}).build(); }, Decoded{65535, {1}}},
      {"universe bytes are big-endian", [] { return on_universe(0x0102, {1}).build(); }, Decoded{258, {1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.datagram()), c.expected);
  }
}

TEST(SacnDecode, EveryIdentifierByteMatters) {
  const auto good = on_universe(1, {1, 2}).build();
  ASSERT_TRUE(decode(good));
  for (std::size_t i = 0; i < ACN_PACKET_IDENTIFIER.size(); ++i) {
    SCOPED_TRACE("identifier byte " + std::to_string(i));
    auto wrong = good;
    wrong[SACN_PACKET_IDENTIFIER_OFFSET + i] ^= 0x20;
    EXPECT_FALSE(decode(wrong));
  }
}

}  // namespace
}  // namespace lumivane
