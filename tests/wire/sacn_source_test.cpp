// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/name_uuid.h"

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

}  // namespace
}  // namespace lumivane
