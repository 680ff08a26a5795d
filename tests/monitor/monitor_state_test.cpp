// SPDX-License-Identifier: Apache-2.0
#include "monitor/monitor_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/received_packets.h"

namespace lumivane {
namespace {

using testing::artdmx_packet;
using testing::reply_packet;

// A clock the test sets by hand.
struct ManualClock {
  double now = 1000.0;
  SecondsClock clock() {
    return [this] { return now; };
  }
};

class MonitorStateTest : public ::testing::Test {
 protected:
  ManualClock time_;
  MonitorState state_{time_.clock()};

  void dmx(UniverseId universe, std::vector<std::uint8_t> values = {1},
           const std::string& source = "2.0.0.9") {
    state_.record_packet(artdmx_packet(universe, std::move(values), source, time_.now));
  }
};

TEST_F(MonitorStateTest, ActivityWindowIsStrictlyUnderTwoSeconds) {
  struct Case {
    double age;
    bool active;
  };
  for (const Case c : {Case{1.9, true}, Case{2.0, false}, Case{0.0, true}}) {
    SCOPED_TRACE(c.age);
    MonitorState state(time_.clock());
    time_.now = 1000.0;
    state.record_packet(artdmx_packet(17, {0, 0, 0}, "2.0.0.9", time_.now));  // Net 1, Sub-Net 1, Universe 1
    time_.now = 1000.0 + c.age;
    const auto snapshot = state.snapshot(0, 1, 17);
    EXPECT_EQ(snapshot.active_subnets.test(1), c.active);
    EXPECT_EQ(snapshot.active_universes.test(1), c.active);
  }
}

TEST_F(MonitorStateTest, SubNetActivitySpansTheSelectedNetOnly) {
  dmx(17);   // Net 1, Sub-Net 1
  dmx(300);  // Net 2, Sub-Net 2, Universe 12
  const auto net2_sub0 = state_.snapshot(1, 0, 256);
  EXPECT_EQ(net2_sub0.active_subnets, std::bitset<16>(1u << 2)) << "universe 17 lights nothing on Net 2";
  EXPECT_TRUE(net2_sub0.active_universes.none());
  const auto net2_sub2 = state_.snapshot(1, 2, 300);
  EXPECT_TRUE(net2_sub2.active_universes.test(12));
  EXPECT_EQ(net2_sub2.frame, DmxFrame(std::vector<std::uint8_t>{1}));
}

TEST_F(MonitorStateTest, UncachedOrUncomputableSelectionShowsZeros) {
  EXPECT_EQ(state_.snapshot(0, 0, 5).frame, DmxFrame::zeros(512));
  EXPECT_EQ(state_.snapshot(0, 0, std::nullopt).frame, DmxFrame::zeros(512));
  EXPECT_EQ(state_.snapshot(1000, 0, 256000).frame, DmxFrame::zeros(512)) << "beyond 16 bits";
}

TEST_F(MonitorStateTest, CacheKeepsFirstStoredOrderAndLaterFramesWin) {
  dmx(5, {1}, "2.0.0.1");
  dmx(3);
  state_.store_frame(12, DmxFrame::zeros(2));
  dmx(5, {9}, "2.0.0.2");  // a second Art-Net source on the same universe: the higher level wins
  const auto cache = state_.cache_snapshot();
  ASSERT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache[0].universe, 5);
  EXPECT_EQ(cache[1].universe, 3);
  EXPECT_EQ(cache[2].universe, 12);
  EXPECT_EQ(cache[0].frame, DmxFrame(std::vector<std::uint8_t>{9}));
  EXPECT_FALSE(state_.last_seen(12).has_value()) << "the program's own frames are not traffic";
  const auto devices = state_.devices();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[1].ip, "2.0.0.9");
  EXPECT_EQ(devices[2].info, (DeviceInfo{"Unknown Controller", "???", true}));
}

TEST_F(MonitorStateTest, DeviceRecordsFollowRepliesAndData) {
  const PollReplyInfo reply{"short", "Console", "0x00A5"};
  EXPECT_EQ(state_.record_packet(reply_packet(reply, "2.0.0.5")), DeviceNews::NewDevice) << "new: announce it";
  EXPECT_TRUE(state_.take_dev_update_request());
  EXPECT_FALSE(state_.take_dev_update_request()) << "taking clears the request";
  EXPECT_EQ(state_.record_packet(reply_packet(PollReplyInfo{"", "", "0x0001"}, "2.0.0.5")), DeviceNews::None);
  EXPECT_TRUE(state_.take_dev_update_request()) << "a known address's reply asks for a redraw too";
  EXPECT_EQ(state_.devices()[0].info.name, "") << "no names: an empty name";
  EXPECT_EQ(state_.devices()[0].info.mfg, "OEM 0x0001") << "no ESTA code: the OEM code";
  dmx(1, {1}, "2.0.0.5");
  EXPECT_FALSE(state_.take_dev_update_request());
  EXPECT_TRUE(state_.devices()[0].info.is_sender);
  EXPECT_EQ(state_.devices().size(), 1u);
}

TEST_F(MonitorStateTest, ViewerReadsUniversesInOrderWithTheirSenders) {
  dmx(300, {7, 8}, "2.0.0.9");
  time_.now += 1.0;
  dmx(17, {1}, "10.1.2.3");
  state_.store_frame(40, DmxFrame::zeros(2));  // the program's own frame is no traffic
  const auto rows = state_.universe_summaries();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].universe, 17);
  EXPECT_EQ(rows[0].last_seen, 1001.0);
  EXPECT_EQ(rows[0].live_sources, 1u);
  EXPECT_EQ(rows[1].universe, 300);
  EXPECT_EQ(rows[1].protocol, Protocol::ArtNet);

  EXPECT_FALSE(state_.universe_detail(40).has_value());
  const auto detail = state_.universe_detail(17);
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->frame, DmxFrame(std::vector<std::uint8_t>{1}));
  ASSERT_EQ(detail->sources.size(), 1u);
  EXPECT_EQ(detail->sources[0].ip, 0x0A010203u) << "host byte order";
  EXPECT_EQ(detail->sources[0].status, SourceStatus::Live);
  EXPECT_EQ(detail->owners[0].source, 0);
  EXPECT_EQ(detail->owners[1].reason, SlotReason::None) << "a slot the frame does not reach";

  time_.now += MonitorState::SOURCE_LOSS_SECONDS;
  EXPECT_EQ(state_.universe_detail(17)->sources[0].status, SourceStatus::Live) << "an Art-Net sender lasts longer";
  time_.now += UniverseSources::ARTNET_LOSS_SECONDS - MonitorState::SOURCE_LOSS_SECONDS;
  EXPECT_EQ(state_.universe_detail(17)->sources[0].status, SourceStatus::Lost);
  EXPECT_EQ(state_.universe_summaries()[0].live_sources, 0u);
  EXPECT_EQ(state_.drop_counts(), DropCounts{});
}

ReceivedPacket sacn_packet(UniverseId universe, std::uint8_t sequence, std::vector<std::uint8_t> values,
                           double at) {
  DmxData data;
  data.frame = DmxFrame(values);
  data.sequence = sequence;
  data.priority = 100;
  data.cid[0] = 0x42;
  return testing::dmx_packet(Protocol::sACN, universe, std::move(data), "10.0.0.7", at);
}

TEST_F(MonitorStateTest, RefusalsAreCountedByReasonUntilTheNextRun) {
  state_.record_packet({0, DropReason::UnhandledOpCode, 0, time_.now});
  state_.record_packet({0, DropReason::NotE131, 0, time_.now});
  state_.record_packet({0, DropReason::NotE131, 0, time_.now});
  state_.record_packet(sacn_packet(9, 5, {1}, time_.now));
  state_.record_packet(sacn_packet(9, 5, {2}, time_.now));  // a repeat: discarded
  DropCounts expected{};
  expected[static_cast<std::size_t>(DropReason::UnhandledOpCode)] = 1;
  expected[static_cast<std::size_t>(DropReason::NotE131)] = 2;
  expected[static_cast<std::size_t>(DropReason::OutOfSequence)] = 1;
  EXPECT_EQ(state_.drop_counts(), expected);
  EXPECT_EQ(state_.cached_frame(9), DmxFrame(std::vector<std::uint8_t>{1}))
      << "the discarded packet left no trace";
  state_.reset_run_counts();
  EXPECT_EQ(state_.drop_counts(), DropCounts{});
}

TEST_F(MonitorStateTest, ArtPollsAreCountedAsPollsNotRefusalsUntilTheNextRun) {
  const auto own = testing::ip_number("2.0.0.1");
  state_.record_packet({0, ArtPollInfo{0x02, 0}, own, time_.now});
  state_.record_packet({0, ArtPollInfo{0x00, 0x10}, testing::ip_number("2.0.0.9"), time_.now});
  EXPECT_EQ(state_.polls_heard(), 2u);
  EXPECT_EQ(state_.drop_counts(), DropCounts{});
  EXPECT_TRUE(state_.devices().empty()) << "a poll names no device";
  EXPECT_FALSE(state_.cached_frame(0).has_value());
  state_.reset_run_counts();
  EXPECT_EQ(state_.polls_heard(), 0u);
}

TEST_F(MonitorStateTest, AnnouncedUniversesAreListedWithoutALastSeenTime) {
  std::vector<std::uint8_t> list = {0x00, 0x09, 0x01, 0x2C};  // universes 9 and 300
  std::vector<std::uint8_t> name(SACN_SOURCE_NAME_SIZE, 0);
  SacnDiscoveryPage page;
  page.cid[0] = 0x42;
  page.source_name = name;
  page.universe_list = list;
  state_.record_packet({0, page, testing::ip_number("10.0.0.7"), time_.now});
  state_.record_packet(sacn_packet(9, 1, {1}, time_.now));
  const auto rows = state_.universe_summaries();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].universe, 9);
  EXPECT_TRUE(rows[0].last_seen.has_value());
  EXPECT_EQ(rows[0].protocol, Protocol::sACN);
  EXPECT_EQ(rows[1].universe, 300);
  EXPECT_FALSE(rows[1].last_seen.has_value()) << "announced, never received";
  ASSERT_EQ(rows[1].announced_by.size(), 1u);
  EXPECT_EQ(rows[1].announced_by[0].ip, testing::ip_number("10.0.0.7"));
  EXPECT_EQ(rows[0].announced_by.size(), 1u) << "a received universe keeps its announcer too";
  ASSERT_TRUE(state_.universe_detail(300).has_value());
  EXPECT_TRUE(state_.universe_detail(300)->sources.empty());

  time_.now += SacnDiscovery::EXPIRY_SECONDS;
  EXPECT_EQ(state_.universe_summaries().size(), 1u) << "the announcement expired";
}

ReceivedPacket desk_packet(std::uint8_t desk, std::uint8_t priority, std::uint8_t sequence,
                           std::vector<std::uint8_t> values, double at) {
  DmxData data;
  data.frame = DmxFrame(values);
  data.sequence = sequence;
  data.priority = priority;
  data.cid[15] = desk;
  return testing::dmx_packet(Protocol::sACN, 1, std::move(data), "10.0.0." + std::to_string(desk), at);
}

// Desk 1 at priority 150 stops; desk 2 at 100 goes on with a keep-alive each second. What
// universe 1 shows changes 2.5 s after desk 1's last packet, before desk 2's next one,
// whichever reader asks first: the window's refresh, the link, the viewer.
TEST(MonitorStateOnTheClock, ASilentSourceLeavesTheMergeAfterTheLossTimeWhateverArrives) {
  using Reader = std::function<std::optional<DmxFrame>(const MonitorState&)>;
  const std::vector<std::pair<std::string, Reader>> readers = {
      {"refresh snapshot", [](const MonitorState& s) { return std::optional(s.snapshot(0, 0, 1).frame); }},
      {"cached frame", [](const MonitorState& s) { return s.cached_frame(1); }},
      {"link reading",
       [](const MonitorState& s) -> std::optional<DmxFrame> {
         std::optional<DmxFrame> frame;
         s.read_cache([&](std::span<const CachedUniverse> cache) { frame = cache[0].frame; });
         return frame;
       }},
      {"cache snapshot", [](const MonitorState& s) { return std::optional(s.cache_snapshot().at(0).frame); }},
      {"viewer detail", [](const MonitorState& s) { return std::optional(s.universe_detail(1)->frame); }},
  };
  const DmxFrame desk_1(std::vector<std::uint8_t>{200});
  const DmxFrame desk_2(std::vector<std::uint8_t>{10});
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    ManualClock time;
    MonitorState state(time.clock());
    state.record_packet(desk_packet(1, 150, 0, {200}, 1000.0));
    state.record_packet(desk_packet(2, 100, 0, {10}, 1000.0));
    state.record_packet(desk_packet(2, 100, 1, {10}, 1001.0));
    state.record_packet(desk_packet(2, 100, 2, {10}, 1002.0));
    time.now = 1002.49;
    EXPECT_EQ(read(state), desk_1);
    time.now = 1002.5;
    EXPECT_EQ(read(state), desk_2) << "desk 1 is lost: only desk 2 is shown";
    time.now = 1010.0;  // desk 2 is lost too: the last frame is held
    EXPECT_EQ(read(state), desk_2);
  }
}

// The link learns of the change like any other: the universe's version moves once.
TEST(MonitorStateOnTheClock, TheLinkForwardsTheTakeoverOnce) {
  ManualClock time;
  MonitorState state(time.clock());
  const auto read = [&] {
    CachedUniverse seen;
    state.read_cache([&](std::span<const CachedUniverse> cache) { seen = cache[0]; });
    return seen;
  };
  state.record_packet(desk_packet(1, 150, 0, {200}, 1000.0));
  state.record_packet(desk_packet(2, 100, 0, {10}, 1000.0));
  const std::uint64_t before = read().version;
  state.record_packet(desk_packet(2, 100, 1, {10}, 1001.0));
  state.record_packet(desk_packet(2, 100, 2, {10}, 1002.0));
  time.now = 1002.0;
  EXPECT_EQ(read().version, before) << "desk 1 still wins";
  time.now = 1002.5;
  const CachedUniverse taken_over = read();
  EXPECT_EQ(taken_over.version, before + 1);
  EXPECT_EQ(taken_over.frame, DmxFrame(std::vector<std::uint8_t>{10}));
  time.now = 1003.0;
  EXPECT_EQ(read().version, before + 1) << "nothing more fell due";
}

}  // namespace
}  // namespace lumivane
