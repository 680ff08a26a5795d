// SPDX-License-Identifier: Apache-2.0
#include "core/universe_address.h"

#include <gtest/gtest.h>

#include "core/spin_value.h"

namespace lumivane {
namespace {

TEST(UniverseNumber, FollowsThePortAddressRule) {
  struct Case {
    std::int64_t net, sub, uni, number;
  };
  const Case cases[] = {
      {1, 0, 0, 0},
      {2, 3, 4, 308},
      {128, 15, 15, 32767},  // largest 15-bit
      {0, 2, 3, 35},
      {-5, 2, 3, 35},  // Net below 1 counts as 1
      {3, 2, 15, 559},
      {1, 0, 15, 15},
      {3000000000LL, 0, 0, 2999999999LL * 256},  // a Net typed beyond 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.net << ":" << c.sub << ":" << c.uni);
    EXPECT_EQ(universe_number(c.net, c.sub, c.uni), c.number);
  }
}

// Evaluated by the compiler, where an overflow does not compile: the largest readings the
// spin boxes give keep the rule exact.
static_assert(universe_number(READING_LIMIT, READING_LIMIT, READING_LIMIT) > 0);
static_assert(universe_number(-READING_LIMIT, -READING_LIMIT, -READING_LIMIT) < 0);

TEST(UniverseNumber, OnlySixteenBitNumbersBecomeWireUniverses) {
  EXPECT_EQ(to_universe_id(0), UniverseId{0});
  EXPECT_EQ(to_universe_id(65535), UniverseId{65535});
  EXPECT_EQ(to_universe_id(65536), std::nullopt);
  EXPECT_EQ(to_universe_id(-1), std::nullopt);
}

TEST(UniverseNumber, ArtNetSendsOnlyToFifteenBitPortAddresses) {
  EXPECT_EQ(to_port_address(0), UniverseId{0});
  EXPECT_EQ(to_port_address(32767), UniverseId{32767});  // Net 128, Sub-Net 15, Universe 15
  EXPECT_EQ(to_port_address(32768), std::nullopt);       // Net 129: a node would read universe 0
  EXPECT_EQ(to_port_address(65280), std::nullopt);       // Net 256
  EXPECT_EQ(to_port_address(-1), std::nullopt);
}

TEST(UniverseNumber, ARunOfUniversesStopsAtTheLastPortAddress) {
  struct Case {
    std::int64_t first, amount, driven;
  };
  const Case cases[] = {
      {0, 1, 1},
      {15, 3, 3},
      {0, 3000000000LL, 32768},  // a typo in Amount drives every Port-Address, no more
      {32760, 16, 8},
      {32767, 2, 1},
      {32768, 1, 0},  // starts beyond the last
      {5, 0, 0},
      {5, -4, 0},
      {-1, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " from " << c.first);
    EXPECT_EQ(port_addresses_from(c.first, c.amount), c.driven);
  }
}

}  // namespace
}  // namespace lumivane
