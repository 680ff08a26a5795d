// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/name_uuid.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

Cid cid_of(const std::string& identity) {
  return sacn_source_cid({reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size()});
}

TEST(SacnSource, TheCidFollowsTheMachineAndNotItsNewline) {
  const Cid cid = cid_of("4c4d2b8f0e8a4e6f9a1c3b2d5e6f7a8b\n");
  EXPECT_EQ(cid, cid_of("4c4d2b8f0e8a4e6f9a1c3b2d5e6f7a8b"));
  EXPECT_EQ(cid, cid_of(" 4c4d2b8f0e8a4e6f9a1c3b2d5e6f7a8b\r\n"));
  EXPECT_NE(cid, cid_of("4c4d2b8f0e8a4e6f9a1c3b2d5e6f7a8c"));
  EXPECT_EQ(cid[6] >> 4, 5) << "a name-based UUID, version 5";
  // Not the bare name-based UUID any program could derive from the same identity.
  const std::string identity = "4c4d2b8f0e8a4e6f9a1c3b2d5e6f7a8b";
  EXPECT_NE(cid, uuid_v5(UUID_NAMESPACE_DNS, {reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size()}));
}

TEST(SacnSource, NameCarriesTheHost) {
  EXPECT_EQ(sacn_source_name("stage-left"), "Lumivane (stage-left)");
  EXPECT_EQ(sacn_source_name(""), "Lumivane");
}

TEST(SacnSource, EachUniverseCountsItsOwnSequenceAndWraps) {
  auto counters = std::make_unique<SacnSequenceCounters>();
  EXPECT_EQ(counters->next(1), 0);
  EXPECT_EQ(counters->next(1), 1);
  EXPECT_EQ(counters->next(2), 0) << "universe 2 has sent nothing yet";
  EXPECT_EQ(counters->next(65535), 0);
  for (int i = 2; i < 256; ++i) counters->next(1);
  EXPECT_EQ(counters->next(1), 0) << "255 wraps to 0";
  EXPECT_EQ(counters->next(2), 1);
}

// What a generator pass, a highlight's priorities, a pass's sync and a stop put on the wire,
// each packet decoded: every one carries the source's identity, and the sequence counts per
// universe across levels and priorities, with the sync packets counting on their own.
TEST(SacnSource, PacketsInTurnCarryTheSourceAndCountTheirUniverse) {
  auto source = std::make_unique<SacnSource>();
  source->cid = cid_of("machine");
  source->name = sacn_source_name("stage-left");
  source->priority = 150;
  source->sync_address = 5;
  const std::vector<std::uint8_t> levels = {255, 0, 128};
  const std::vector<std::uint8_t> priorities = {200, 0, 200};
  const struct {
    std::string label;
    SacnDataFields fields;
    UniverseId universe;
    std::uint8_t sequence;
  } sent[] = {
      {"levels on 1", source->next_data(1, levels), 1, 0},
      {"levels on 5, the sync address", source->next_data(5, levels), 5, 0},
      {"priorities on 1", source->next_data(1, priorities, DMX_PER_ADDRESS_PRIORITY_START_CODE), 1, 1},
      {"levels on 1 again", source->next_data(1, levels), 1, 2},
      {"terminated on 5", source->next_data(5, {}, DMX_NULL_START_CODE, SACN_OPTION_STREAM_TERMINATED), 5, 1},
  };
  for (const auto& s : sent) {
    SCOPED_TRACE(s.label);
    const auto encoded = encode_sacn_data(s.fields);
    ASSERT_TRUE(encoded);
    const auto decoded = decode_sacn(encoded->view());
    const auto& packet = std::get<SacnDataPacket>(decoded);
    EXPECT_EQ(packet.cid, source->cid);
    EXPECT_EQ(name_field_text(packet.source_name), "Lumivane (stage-left)");
    EXPECT_EQ(packet.priority, 150);
    EXPECT_EQ(packet.sync_address, 5);
    EXPECT_EQ(packet.universe, s.universe);
    EXPECT_EQ(packet.sequence, s.sequence);
  }
  for (const std::uint8_t expected : {std::uint8_t{0}, std::uint8_t{1}}) {
    const auto sync = encode_sacn_sync(source->next_sync());
    ASSERT_TRUE(sync);
    const auto decoded = decode_sacn(sync->view());
    EXPECT_EQ(std::get<SacnSyncPacket>(decoded).sequence, expected);
    EXPECT_EQ(std::get<SacnSyncPacket>(decoded).sync_address, 5);
  }
}

}  // namespace
}  // namespace lumivane
