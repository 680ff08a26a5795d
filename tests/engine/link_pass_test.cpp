// SPDX-License-Identifier: Apache-2.0
#include "engine/link_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/udp_capture.h"

namespace lumivane {
namespace {

using testing::Captured;
using testing::UdpCapture;

// The universe of a link frame, and its first channel.
UniverseId universe_of(const Captured& datagram) {
  return static_cast<UniverseId>(datagram.bytes[0] << 8 | datagram.bytes[1]);  // BE
}

class LinkPassTest : public ::testing::Test {
 protected:
  MonitorState state_;
  UdpSocket socket_;
  UdpCapture visualiser_;
  const Ipv4Endpoint target_{*parse_ipv4("127.0.0.1"), visualiser_.port()};

  void store(UniverseId universe, std::uint8_t first_channel) {
    state_.store_frame(universe, DmxFrame(std::vector<std::uint8_t>{first_channel}));
  }

  // One pass: what the visualiser received from it, in order.
  std::vector<Captured> pass(LinkPass& link, bool refresh = true) {
    const LinkPassReport report = link.run(state_, socket_, target_, refresh);
    std::vector<Captured> received;
    for (std::size_t i = 0; i < report.sent; ++i) {
      auto datagram = visualiser_.next();
      if (!datagram) break;
      EXPECT_EQ(datagram->bytes.size(), LINK_FRAME_SIZE);
      received.push_back(std::move(*datagram));
    }
    EXPECT_FALSE(visualiser_.next(std::chrono::milliseconds(0)).has_value())
        << "the report counts every datagram";
    return received;
  }
  static std::vector<UniverseId> universes(const std::vector<Captured>& datagrams) {
    std::vector<UniverseId> ids;
    for (const auto& d : datagrams) ids.push_back(universe_of(d));
    return ids;
  }
};

TEST_F(LinkPassTest, ASmallCacheGoesOutWholeInFirstStoredOrderEveryPass) {
  LinkPass link(4);
  store(5, 1);
  store(3, 1);
  store(12, 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(universes(pass(link)), (std::vector<UniverseId>{5, 3, 12}));
  }
  store(3, 7);  // a new frame for 3 replaces its datagram, not its place
  const auto datagrams = pass(link);
  ASSERT_EQ(universes(datagrams), (std::vector<UniverseId>{5, 3, 12}));
  EXPECT_EQ(datagrams[1].bytes[2], 7);
}

TEST_F(LinkPassTest, ABigCacheSendsChangesAtOnceAndEveryUniverseInTurn) {
  constexpr std::size_t REFRESH = 4;
  LinkPass link(REFRESH);
  for (UniverseId u = 100; u < 110; ++u) store(u, 1);

  EXPECT_EQ(pass(link).size(), 10u) << "the first pass sends the whole cache";
  // With nothing new, the round re-sends at most REFRESH universes a pass, each at least
  // a round's length (ceil(10 / 4) = 3 passes) after it was last sent, so every universe
  // goes out again within twice that.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::multiset<UniverseId> sent;
    for (int i = 0; i < 6; ++i) {
      const auto ids = universes(pass(link));
      EXPECT_LE(ids.size(), REFRESH);
      EXPECT_TRUE(std::ranges::is_sorted(ids)) << "first-stored order within a pass";
      sent.insert(ids.begin(), ids.end());
    }
    for (UniverseId u = 100; u < 110; ++u) {
      EXPECT_GE(sent.count(u), 1u) << u;
      EXPECT_LE(sent.count(u), 2u) << u;
    }
  }

  // A changed universe goes out in the very next pass, with its new values, beside the
  // re-sends, and only once.
  store(109, 42);
  store(100, 43);
  store(110, 44);  // new
  const auto datagrams = pass(link);
  const auto ids = universes(datagrams);
  EXPECT_TRUE(std::ranges::is_sorted(ids));
  EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end()) << "no universe twice in one pass";
  for (const auto& [universe, first_channel] : {std::pair<UniverseId, int>{109, 42}, {100, 43}, {110, 44}}) {
    SCOPED_TRACE(universe);
    const auto found = std::ranges::find(ids, universe);
    ASSERT_NE(found, ids.end());
    EXPECT_EQ(datagrams[static_cast<std::size_t>(found - ids.begin())].bytes[2], first_channel);
  }
  EXPECT_LE(ids.size(), REFRESH + 3);
}

TEST_F(LinkPassTest, UniversesThatChangeOftenAreNotSentASecondTimeByTheRound) {
  LinkPass link(4);
  for (UniverseId u = 100; u < 120; ++u) store(u, 1);
  pass(link);
  // Each universe changes every other pass, well within a round (ceil(20 / 4) = 5
  // passes): a pass carries the changed universes and nothing besides.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    std::vector<UniverseId> changed;
    for (UniverseId u = 100 + static_cast<UniverseId>(i % 2); u < 120; u += 2) {
      store(u, static_cast<std::uint8_t>(i + 2));
      changed.push_back(u);
    }
    EXPECT_EQ(universes(pass(link)), changed);
  }
}

TEST_F(LinkPassTest, APassWithoutTheRoundSendsOnlyWhatChangedAndTheRoundThenGoesOn) {
  constexpr std::size_t REFRESH = 4;
  LinkPass link(REFRESH);
  for (UniverseId u = 100; u < 110; ++u) store(u, 1);
  EXPECT_EQ(pass(link).size(), 10u);
  // Passes that come sooner than the pace (a change, a source's loss) leave the round be,
  // however many there are.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(pass(link, false).empty());
  store(104, 2);
  EXPECT_EQ(universes(pass(link, false)), (std::vector<UniverseId>{104}));
  // The next paced pass goes on with the round.
  EXPECT_EQ(pass(link).size(), REFRESH);
}

}  // namespace
}  // namespace lumivane
