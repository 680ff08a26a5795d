// SPDX-License-Identifier: Apache-2.0
// E1.31 data the monitor must not take at its word, from the datagram to what the viewer
// reads: reserved universes, a DMP vector other than set property, priorities above 200,
// one CID from two addresses, lone per-address priority, cut discovery pages.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_state.h"
#include "monitor/intake.h"
#include "support/e131_packet_builder.h"
#include "support/received_packets.h"

namespace lumivane {
namespace {

using testing::E131DiscoveryPacket;
using testing::E131Packet;
using testing::ip_number;
using Levels = std::vector<std::uint8_t>;

struct SentDatagram {
  std::vector<std::uint8_t> bytes;
  std::string from = "10.0.0.1";
};

E131Packet data_packet(UniverseId universe, Levels channels, std::uint8_t priority = 100,
                       std::uint8_t cid_last = 1) {
  E131Packet packet;
  packet.universe = universe;
  packet.channels = std::move(channels);
  packet.priority = priority;
  packet.cid[15] = cid_last;
  return packet;
}

SentDatagram from(const E131Packet& packet, std::string address = "10.0.0.1") {
  return {packet.build(), std::move(address)};
}

SentDatagram discovery(std::vector<UniverseId> universes, const std::function<void(std::vector<std::uint8_t>&)>& cut = {}) {
  E131DiscoveryPacket packet;
  packet.universes = std::move(universes);
  auto bytes = packet.build();
  if (cut) cut(bytes);
  return {std::move(bytes), "10.0.0.9"};
}

// Bytes from `address` to the sACN port at `now`, as the receiver hands them on.
Datagram sacn_datagram(std::span<const std::uint8_t> bytes, const std::string& address, double now) {
  Datagram datagram;
  datagram.bytes = bytes;
  datagram.source = {*parse_ipv4(address), 5568};
  datagram.destination = {ANY_IPV4, SACN_PORT};
  datagram.received_at = now;
  return datagram;
}

struct ValidityCase {
  std::string name;
  std::vector<SentDatagram> datagrams;
  UniverseId universe;                         // whose shown frame is checked
  std::optional<Levels> shown;                 // nothing: the universe shows no frame
  std::vector<UniverseId> listed;              // the viewer's universe list
  std::map<DropReason, std::uint64_t> drops;   // every other reason stays at 0
  std::function<void(const std::vector<SourceView>&)> sources = {};
};

TEST(SacnValidity, Cases) {
  const auto out_of_range = [](UniverseId universe) {
    return ValidityCase{"data to universe " + std::to_string(universe) + " is refused",
                        {from(data_packet(universe, {9}))},
                        universe,
                        std::nullopt,
                        {},
                        {{DropReason::UniverseOutOfRange, 1}}};
  };
  const std::vector<ValidityCase> cases = {
      out_of_range(0),
      out_of_range(64000),
      out_of_range(64214),
      out_of_range(65535),
      {"universes 1 and 63999 are taken",
       {from(data_packet(1, {1})), from(data_packet(63999, {2}))},
       63999,
       Levels{2},
       {1, 63999},
       {}},
      // E1.31-2016 §7.2: a receiver discards a data packet whose DMP vector is not 0x02
      // (set property); 0x01 is get property, which carries no levels to show.
      {"a DMP vector other than 0x02 is refused as wrong vector, its levels unseen",
       {[] {
          SentDatagram datagram = from(data_packet(11, {200, 100}));
          datagram.bytes[SACN_DMP_VECTOR_OFFSET] = 0x01;
          return datagram;
        }(),
        [] {
          SentDatagram datagram = from(data_packet(11, {50}, 100, 2), "10.0.0.2");
          datagram.bytes[SACN_DMP_VECTOR_OFFSET] = 0x03;
          return datagram;
        }()},
       11,
       std::nullopt,
       {},
       {{DropReason::WrongVector, 2}}},
      {"discovery: reserved universes are left out of the list, the page counted once",
       {discovery({0, 5, 64000, 64214, 65535})},
       5,
       std::nullopt,
       {5},
       {{DropReason::UniverseOutOfRange, 1}}},
      {"discovery: a list cut mid-entry is refused whole",
       {discovery({5, 6, 7}, [](auto& d) { d.resize(d.size() - 1); })},
       5,
       std::nullopt,
       {},
       {{DropReason::BadLength, 1}}},
      {"discovery: a root length beyond the datagram is refused whole",
       {discovery({5, 6},
                  [](auto& d) {
                    ByteWriter(d).u16_be(SACN_ROOT_FLAGS_LENGTH_OFFSET,
                                         static_cast<std::uint16_t>(0x7000 | (d.size() - SACN_ROOT_FLAGS_LENGTH_OFFSET + 8)));
                  })},
       5,
       std::nullopt,
       {},
       {{DropReason::BadLength, 1}}},
      {"priority 201 merges as 200: HTP with a source at 200, shown as sent",
       {from(data_packet(7, {10, 90}, 200, 1), "10.0.0.1"), from(data_packet(7, {50, 20}, 201, 2), "10.0.0.2")},
       7,
       Levels{50, 90},
       {7},
       {},
       [](const std::vector<SourceView>& sources) {
         ASSERT_EQ(sources.size(), 2u);
         EXPECT_EQ(sources[0].priority, 200);
         EXPECT_FALSE(sources[0].priority_out_of_range);
         EXPECT_EQ(sources[1].priority, 201);
         EXPECT_TRUE(sources[1].priority_out_of_range);
       }},
      {"priority 255 does not beat 200",
       {from(data_packet(7, {10, 90}, 200, 1), "10.0.0.1"), from(data_packet(7, {0, 0}, 255, 2), "10.0.0.2")},
       7,
       Levels{10, 90},
       {7},
       {},
       [](const std::vector<SourceView>& sources) {
         ASSERT_EQ(sources.size(), 2u);
         EXPECT_EQ(sources[1].priority, 255);
         EXPECT_TRUE(sources[1].priority_out_of_range);
       }},
      {"priority 199 still loses to 200",
       {from(data_packet(7, {10}, 200, 1), "10.0.0.1"), from(data_packet(7, {99}, 199, 2), "10.0.0.2")},
       7,
       Levels{10},
       {7},
       {}},
      {"one CID from two addresses: two sources, each with its levels and sequence, both marked",
       {from(data_packet(8, {10, 0}), "10.0.0.1"), from(data_packet(8, {0, 20}), "10.0.0.2"),
        from([] {
          auto p = data_packet(8, {11, 0});
          p.sequence = 1;
          return p;
        }(), "10.0.0.1")},
       8,
       Levels{11, 20},
       {8},
       {},
       [](const std::vector<SourceView>& sources) {
         ASSERT_EQ(sources.size(), 2u);
         EXPECT_EQ(sources[0].ip, ip_number("10.0.0.1"));
         EXPECT_EQ(sources[1].ip, ip_number("10.0.0.2"));
         for (const SourceView& source : sources) {
           EXPECT_TRUE(source.cid_conflict);
           EXPECT_EQ(source.sequence_errors, 0u);
           EXPECT_EQ(source.status, SourceStatus::Live);
         }
       }},
      {"two CIDs from one address are no conflict",
       {from(data_packet(8, {10}, 100, 1)), from(data_packet(8, {20}, 100, 2))},
       8,
       Levels{20},
       {8},
       {},
       [](const std::vector<SourceView>& sources) {
         ASSERT_EQ(sources.size(), 2u);
         EXPECT_FALSE(sources[0].cid_conflict);
         EXPECT_FALSE(sources[1].cid_conflict);
       }},
      {"a lone source's 0xDD priority 0 leaves its slots unsourced: 0",
       {from(data_packet(9, {10, 20, 30})), from([] {
          auto p = data_packet(9, {100, 0, 100});
          p.start_code = DMX_PER_ADDRESS_PRIORITY_START_CODE;
          p.sequence = 1;
          return p;
        }())},
       9,
       Levels{10, 0, 30},
       {9},
       {}},
      {"0xDD above 200 ranks as 200: HTP against another source at 200",
       {from(data_packet(9, {10, 10}, 100, 1), "10.0.0.1"), from([] {
          auto p = data_packet(9, {250, 200}, 100, 1);
          p.start_code = DMX_PER_ADDRESS_PRIORITY_START_CODE;
          p.sequence = 1;
          return p;
        }(), "10.0.0.1"),
        from([] {
          auto p = data_packet(9, {200, 250}, 100, 2);
          p.start_code = DMX_PER_ADDRESS_PRIORITY_START_CODE;
          return p;
        }(), "10.0.0.2"),
        from([] {
          auto p = data_packet(9, {20, 20}, 100, 2);
          p.sequence = 1;
          return p;
        }(), "10.0.0.2")},
       9,
       Levels{20, 20},
       {9},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorState state([] { return 50.0; });
    Intake intake(state);
    for (const SentDatagram& sent : c.datagrams) {
      intake.take(sacn_datagram(sent.bytes, sent.from, 50.0));
    }
    EXPECT_EQ(state.cached_frame(c.universe), c.shown ? std::optional(DmxFrame(*c.shown)) : std::nullopt);
    std::vector<UniverseId> listed;
    for (const auto& row : state.universe_summaries()) listed.push_back(row.universe);
    EXPECT_EQ(listed, c.listed);
    DropCounts expected{};
    for (const auto& [reason, count] : c.drops) expected[static_cast<std::size_t>(reason)] = count;
    EXPECT_EQ(state.drop_counts(), expected);
    if (c.sources) {
      const auto detail = state.universe_detail(c.universe);
      ASSERT_TRUE(detail.has_value());
      c.sources(detail->sources);
    }
  }
}

// Sync packets are counted per sync address, and a universe whose sources name one shows it
// and whether its sync packets come; none of them is a refusal.
TEST(SacnSynchronisation, CountedPerAddressAndShownOnTheUniverseAndItsSources) {
  double now = 50.0;
  MonitorState state([&now] { return now; });
  Intake intake(state);
  const auto receive = [&](const std::vector<std::uint8_t>& bytes, const std::string& address) {
    intake.take(sacn_datagram(bytes, address, now));
  };
  E131Packet synchronised = data_packet(5, {1, 2});
  synchronised.sync_address = 300;
  E131Packet free_running = data_packet(5, {3}, 100, 2);
  testing::E131SyncPacket sync;
  sync.sync_address = 300;
  for (std::uint8_t i = 0; i < 3; ++i) {
    synchronised.sequence = free_running.sequence = sync.sequence = i;
    receive(synchronised.build(), "10.0.0.1");
    receive(free_running.build(), "10.0.0.2");
    receive(sync.build(), "10.0.0.1");
    now += 0.5;
  }
  sync.sync_address = 301;  // nobody waits for it: counted all the same
  receive(sync.build(), "10.0.0.3");
  EXPECT_EQ(state.drop_counts(), DropCounts{}) << "sync packets are no refusals";

  auto detail = state.universe_detail(5);
  ASSERT_TRUE(detail.has_value());
  ASSERT_EQ(detail->syncs.size(), 1u);
  EXPECT_EQ(detail->syncs[0].address, 300);
  EXPECT_EQ(detail->syncs[0].packets, 3u);
  EXPECT_TRUE(detail->syncs[0].arriving);
  ASSERT_EQ(detail->sources.size(), 2u);
  EXPECT_EQ(detail->sources[0].sync_address, 300);
  EXPECT_TRUE(detail->sources[0].sync_arriving);
  EXPECT_EQ(detail->sources[1].sync_address, 0) << "this one does not wait for sync";
  EXPECT_FALSE(detail->sources[1].sync_arriving);

  // The sync packets stop while the data goes on.
  for (std::uint8_t i = 3; i < 10; ++i) {
    now += 0.5;
    synchronised.sequence = i;
    receive(synchronised.build(), "10.0.0.1");
  }
  detail = state.universe_detail(5);
  ASSERT_EQ(detail->syncs.size(), 1u);
  EXPECT_FALSE(detail->syncs[0].arriving);
  EXPECT_EQ(detail->syncs[0].packets, 3u);
  EXPECT_FALSE(detail->sources[0].sync_arriving);
  EXPECT_EQ(state.cached_frame(5), DmxFrame(Levels{1, 2})) << "levels do not wait for sync";
}

// The sync addresses received data names, whose groups the run joins: named while data
// names them, let go 2.5 s after the last that did; refused data and sync packets name none.
TEST(SacnSynchronisation, NamedSyncAddressesFollowTheDataThatNamesThem) {
  double now = 50.0;
  MonitorState state([&now] { return now; });
  Intake intake(state);
  const auto receive = [&](const std::vector<std::uint8_t>& bytes, const std::string& address) {
    intake.take(sacn_datagram(bytes, address, now));
  };
  E131Packet to_7000 = data_packet(2, {1});
  to_7000.sync_address = 7000;
  E131Packet to_300 = data_packet(3, {1}, 100, 2);
  to_300.sync_address = 300;
  E131Packet refused = data_packet(4, {1}, 100, 3);
  refused.sync_address = 9;
  auto refused_bytes = refused.build();
  refused_bytes[SACN_DMP_VECTOR_OFFSET] = 0x01;
  testing::E131SyncPacket sync;
  sync.sync_address = 500;

  receive(to_7000.build(), "10.0.0.1");
  receive(to_300.build(), "10.0.0.2");
  receive(refused_bytes, "10.0.0.3");
  receive(sync.build(), "10.0.0.4");
  receive(data_packet(5, {1}, 100, 5).build(), "10.0.0.5");  // free running: names none
  EXPECT_EQ(state.named_sync_addresses(), (std::vector<UniverseId>{300, 7000}));

  now += 2.0;
  to_7000.sequence = 1;
  receive(to_7000.build(), "10.0.0.1");
  now += 0.6;  // 2.6 s after universe 3's only packet, 0.6 s after universe 2's latest
  EXPECT_EQ(state.named_sync_addresses(), (std::vector<UniverseId>{7000}));
  now += 2.0;
  EXPECT_EQ(state.named_sync_addresses(), std::vector<UniverseId>{});
}

// Art-Net numbers its universes from 0: the first Port-Address is as valid as any.
TEST(SacnValidity, ArtNetUniverseZeroStaysValid) {
  MonitorState state([] { return 50.0; });
  state.record_packet(testing::artdmx_packet(0, {7}, "2.0.0.1", 50.0));
  EXPECT_EQ(state.cached_frame(0), DmxFrame(Levels{7}));
  EXPECT_EQ(state.drop_counts(), DropCounts{});
}

}  // namespace
}  // namespace lumivane
