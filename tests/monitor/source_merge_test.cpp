// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "monitor/dmx_merge.h"
#include "monitor/universe_sources.h"

namespace lumivane {
namespace {

using Levels = std::vector<std::uint8_t>;

DmxFrame frame(const Levels& values) { return DmxFrame(values); }

Levels values_of(const DmxFrame& f) { return {f.values().begin(), f.values().end()}; }

// One merge input, described by value.
struct Input {
  Input(Levels levels, int priority, std::optional<Levels> slot_priorities = std::nullopt)
      : levels(std::move(levels)), priority(priority), slot_priorities(std::move(slot_priorities)) {}
  Levels levels;
  int priority;
  std::optional<Levels> slot_priorities;
};

struct MergeCase {
  std::string name;
  std::vector<Input> inputs;
  Levels expected;
  std::vector<SlotOwner> owners;
};

TEST(DmxMerge, Cases) {
  using R = SlotReason;
  const std::vector<MergeCase> cases = {
      {"the higher priority wins every slot, even with lower levels",
       {{{10, 200, 0}, 120}, {{90, 90, 90}, 100}},
       {10, 200, 0},
       {{0, R::Priority, 120}, {0, R::Priority, 120}, {0, R::Priority, 120}}},
      {"equal priority: highest level per slot (HTP)",
       {{{10, 200, 0}, 100}, {{90, 90, 0}, 100}},
       {90, 200, 0},
       {{1, R::Htp, 100}, {0, R::Htp, 100}, {0, R::Htp, 100}}},
      {"a shorter frame drives only the slots it reaches",
       {{{5}, 150}, {{1, 2, 3}, 100}},
       {5, 2, 3},
       {{0, R::Priority, 150}, {1, R::Single, 100}, {1, R::Single, 100}}},
      {"0xDD ranks slot by slot; 0 means the source does not drive the slot",
       {{{10, 20, 30}, 100, Levels{200, 0, 50}}, {{1, 2, 3}, 100}},
       {10, 2, 3},
       {{0, R::Priority, 200, true}, {1, R::Single, 100}, {1, R::Priority, 100}}},
      {"0xDD shorter than the levels leaves the rest undriven",
       {{{10, 20}, 100, Levels{100}}, {{1, 2}, 50}},
       {10, 2},
       {{0, R::Priority, 100, true}, {1, R::Single, 50}}},
      {"equal 0xDD priorities fall back to HTP",
       {{{10, 20}, 100, Levels{150, 150}}, {{30, 5}, 100, Levels{150, 150}}},
       {30, 20},
       {{1, R::Htp, 150, true}, {0, R::Htp, 150, true}}},
      {"0xDD above 200 merges as 200 and ties with a universe priority of 200",
       {{{30, 10}, 100, Levels{250, 250}}, {{20, 20}, 200}},
       {30, 20},
       {{0, R::Htp, 200, true}, {1, R::Htp, 200, false}}},
      {"nobody drives a slot: zero, no owner",
       {{{10, 20}, 100, Levels{0, 100}}},
       {0, 20},
       {{-1, R::None}, {0, R::Single, 100, true}}},
      {"Art-Net: every source at priority 0, so plain HTP",
       {{{0, 255, 7}, 0}, {{128, 1}, 0}, {{3, 3, 9}, 0}},
       {128, 255, 9},
       {{1, R::Htp}, {0, R::Htp}, {2, R::Htp}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DmxFrame> levels, priorities;
    levels.reserve(c.inputs.size());
    priorities.reserve(c.inputs.size());
    std::vector<MergeInput> inputs;
    for (const auto& in : c.inputs) {
      levels.push_back(frame(in.levels));
      priorities.push_back(in.slot_priorities ? frame(*in.slot_priorities) : DmxFrame());
      inputs.push_back({&levels.back(), in.slot_priorities ? &priorities.back() : nullptr,
                        static_cast<std::uint8_t>(in.priority)});
    }
    ASSERT_EQ(merged_length(inputs), c.expected.size());
    Levels out(c.expected.size());
    std::vector<SlotOwner> owners(out.size());
    merge_levels(inputs, out, owners);
    EXPECT_EQ(out, c.expected);
    Levels without_owners(out.size());
    merge_levels(inputs, without_owners);
    EXPECT_EQ(without_owners, c.expected);
    for (std::size_t slot = 0; slot < owners.size(); ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot + 1));
      EXPECT_EQ(owners[slot].source, c.owners[slot].source);
      EXPECT_EQ(owners[slot].reason, c.owners[slot].reason);
      EXPECT_EQ(owners[slot].priority, c.owners[slot].priority) << "the priority it won at";
      EXPECT_EQ(owners[slot].per_address, c.owners[slot].per_address);
    }
  }
}

// The shortcuts taken without per-address priority (one source wins outright; HTP among
// the top priority) give what the slot-by-slot merge gives, on many random sets of inputs:
// priorities that tie or not, frames of different lengths, some with 0xDD.
TEST(DmxMerge, ShortcutsAgreeWithTheSlotBySlotMerge) {
  std::mt19937 random(2026);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  int shortcuts = 0;
  for (int round = 0; round < 5000; ++round) {
    const auto count = static_cast<std::size_t>(pick(1, 4));
    std::vector<DmxFrame> levels, priorities;
    levels.reserve(count);
    priorities.reserve(count);
    std::vector<MergeInput> inputs;
    for (std::size_t i = 0; i < count; ++i) {
      Levels values(static_cast<std::size_t>(pick(1, 24)));
      for (auto& value : values) value = static_cast<std::uint8_t>(pick(0, 255));
      levels.push_back(frame(values));
      const bool per_address = pick(0, 9) == 0;
      Levels slot_priorities(values.size());
      for (auto& value : slot_priorities) value = static_cast<std::uint8_t>(pick(0, 2) * 100);
      priorities.push_back(per_address ? frame(slot_priorities) : DmxFrame());
      inputs.push_back({&levels.back(), per_address ? &priorities.back() : nullptr,
                        static_cast<std::uint8_t>(pick(0, 2) * 50)});
    }
    Levels general(merged_length(inputs));
    std::vector<SlotOwner> owners(general.size());
    merge_levels(inputs, general, owners);  // owners wanted: slot by slot
    Levels quick(general.size());
    merge_levels(inputs, quick);
    ASSERT_EQ(quick, general) << "round " << round;
    if (const auto winner = sole_winner(inputs)) {
      ++shortcuts;
      ASSERT_EQ(values_of(*inputs[*winner].levels), general) << "round " << round;
    }
  }
  EXPECT_GT(shortcuts, 500);  // the outright winner was exercised, not only the HTP path
}

// A universe's sources on a clock the test sets.
class UniverseSourcesTest : public ::testing::Test {
 protected:
  UniverseSources sources_;
  FramePool pool_;
  double now_ = 100.0;

  static Cid cid(std::uint8_t last) {
    Cid id{};
    id[15] = last;
    return id;
  }

  UniverseSources::Result sacn(std::uint8_t source, std::uint8_t sequence, const Levels& levels,
                               std::uint8_t priority = 100, std::uint8_t options = 0) {
    DmxData data;
    data.frame = frame(levels);
    data.sequence = sequence;
    data.priority = priority;
    data.options = options;
    data.cid = cid(source);
    return sources_.receive(Protocol::sACN, data, 0x0A000000u + source, now_, pool_);
  }
  UniverseSources::Result slot_priorities(std::uint8_t source, std::uint8_t sequence,
                                          const Levels& priorities) {
    DmxData data;
    data.frame = frame(priorities);
    data.sequence = sequence;
    data.per_address_priority = true;
    data.priority = 100;
    data.cid = cid(source);
    return sources_.receive(Protocol::sACN, data, 0x0A000000u + source, now_, pool_);
  }
  UniverseSources::Result artnet(std::uint32_t ip, const Levels& levels, std::uint8_t sequence = 0) {
    DmxData data;
    data.frame = frame(levels);
    data.sequence = sequence;
    return sources_.receive(Protocol::ArtNet, data, ip, now_, pool_);
  }
  Levels shown() const { return values_of(sources_.shown()); }
};

TEST_F(UniverseSourcesTest, OneLiveSourceShowsItsOwnFrameUncopied) {
  DmxData data;
  data.frame = frame({1, 2, 3});
  data.cid = cid(1);
  sources_.receive(Protocol::sACN, data, 1, now_, pool_);
  EXPECT_TRUE(sources_.shown().same_buffer(data.frame)) << "no copy per datagram for a single source";
  EXPECT_EQ(pool_.buffers(), 0u);
}

TEST_F(UniverseSourcesTest, PriorityThenHtpAndLossLeavesTheMergeAtOnce) {
  sacn(1, 1, {10, 10}, 100);
  sacn(2, 1, {50, 0}, 150);
  EXPECT_EQ(shown(), (Levels{50, 0})) << "priority 150 wins";
  sacn(3, 1, {0, 90}, 150);
  EXPECT_EQ(shown(), (Levels{50, 90})) << "HTP between the two at 150";
  EXPECT_EQ(sources_.live_sources(now_), 3u);

  now_ += 2.0;
  sacn(1, 2, {10, 10}, 100);  // sources 2 and 3 fall silent
  EXPECT_EQ(shown(), (Levels{50, 90}));
  now_ += 0.6;  // 2.6 s since 2 and 3 last sent: lost
  sacn(1, 3, {11, 12}, 100);
  EXPECT_EQ(shown(), (Levels{11, 12})) << "only the remaining source";
  EXPECT_EQ(sources_.live_sources(now_), 1u);
  const auto views = sources_.views(now_);
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[1].status, SourceStatus::Lost);
  EXPECT_EQ(views[0].status, SourceStatus::Live);
}

TEST_F(UniverseSourcesTest, TerminationLeavesAtOnceAndItsValuesAreIgnored) {
  sacn(1, 1, {10}, 100);
  sacn(2, 1, {50}, 200);
  EXPECT_EQ(shown(), (Levels{50}));
  const auto result = sacn(2, 2, {99}, 200, SACN_OPTION_STREAM_TERMINATED);
  EXPECT_EQ(result.outcome, UniverseSources::Outcome::Shown);
  EXPECT_EQ(shown(), (Levels{10}));
  EXPECT_EQ(sources_.views(now_)[1].status, SourceStatus::Terminated);
  sacn(2, 7, {60}, 200);  // the source starts again, with a fresh sequence
  EXPECT_EQ(shown(), (Levels{60}));
  EXPECT_EQ(sources_.views(now_)[1].jumps, 0u);
}

// A source that ends its stream sends nothing more: its rate and the universe's fall to 0
// with the terminating packet, not when the rate's window runs out.
TEST_F(UniverseSourcesTest, ATerminatedSourceShowsNoRateFromItsTerminateOn) {
  for (std::uint8_t sequence = 0; sequence < 30; ++sequence) {
    sacn(1, sequence, {10});
    now_ += 0.05;
  }
  ASSERT_GT(sources_.views(now_)[0].packets_per_second, 15.0);
  ASSERT_GT(sources_.packets_per_second(now_), 15.0);
  sacn(1, 30, {10}, 100, SACN_OPTION_STREAM_TERMINATED);
  EXPECT_EQ(sources_.views(now_)[0].packets_per_second, 0.0);
  EXPECT_EQ(sources_.packets_per_second(now_), 0.0);
}

// The time from which the merge may change without a packet: the first live contender's
// loss, or the end of a per-address priority.
TEST_F(UniverseSourcesTest, NextExpiryIsTheFirstLossStillAhead) {
  EXPECT_EQ(sources_.next_expiry(now_), std::numeric_limits<double>::infinity());
  sacn(1, 1, {10, 5});
  now_ += 1.0;
  sacn(2, 1, {20});
  EXPECT_EQ(sources_.next_expiry(now_), 100.0 + UniverseSources::LOSS_SECONDS);
  EXPECT_EQ(sources_.next_expiry(102.5), 101.0 + UniverseSources::LOSS_SECONDS) << "a loss passed is no longer due";
  EXPECT_EQ(shown(), (Levels{20, 5}));
  EXPECT_FALSE(sources_.expire(102.4, pool_));
  EXPECT_TRUE(sources_.expire(102.5, pool_));
  EXPECT_EQ(shown(), (Levels{20})) << "source 1 left: source 2 alone";
  sacn(2, 2, {20}, 100, SACN_OPTION_STREAM_TERMINATED);
  EXPECT_EQ(sources_.next_expiry(now_), 100.0 + UniverseSources::LOSS_SECONDS)
      << "a terminated source left at once; only source 1 is still due";
}

TEST_F(UniverseSourcesTest, PreviewCountsOnlyWithoutAFinalSource) {
  sacn(1, 1, {77}, 200, SACN_OPTION_PREVIEW_DATA);
  EXPECT_EQ(shown(), (Levels{77})) << "alone, preview data shows";
  sacn(2, 1, {5}, 100);
  EXPECT_EQ(shown(), (Levels{5})) << "a final source at lower priority still wins over preview";
  EXPECT_EQ(sources_.views(now_)[0].status, SourceStatus::Preview);
}

TEST_F(UniverseSourcesTest, PerAddressPriorityRanksSlotsAndExpiresWithTheSource) {
  sacn(1, 1, {10, 10, 10}, 100);
  sacn(2, 1, {20, 20, 20}, 100);
  slot_priorities(1, 2, {200, 0, 100});
  EXPECT_EQ(shown(), (Levels{10, 20, 20}));
  std::array<SlotOwner, DMX_CHANNELS> owners{};
  sources_.owners(now_, owners);
  EXPECT_EQ(owners[0].source, 0);
  EXPECT_EQ(owners[0].reason, SlotReason::Priority);
  EXPECT_EQ(owners[1].reason, SlotReason::Single);
  EXPECT_EQ(owners[2].reason, SlotReason::Htp);
  // The viewer's hover reads the winning priority, its origin and each source's part.
  EXPECT_EQ(owners[0].priority, 200);
  EXPECT_TRUE(owners[0].per_address);
  EXPECT_EQ(owners[2].priority, 100);
  EXPECT_FALSE(owners[2].per_address) << "the other source won the tie at its universe priority";
  const std::vector<SourceView> views = sources_.views(now_);
  EXPECT_TRUE(views[0].per_address_priority);
  EXPECT_EQ(values_of(views[0].slot_priorities), (Levels{200, 0, 100}));
  EXPECT_EQ(values_of(views[1].levels), (Levels{20, 20, 20}));
  EXPECT_TRUE(views[1].slot_priorities.empty());

  now_ += 2.6;  // 0xDD stops; levels keep coming from both
  sacn(1, 3, {10, 10, 10}, 100);
  sacn(2, 2, {20, 20, 20}, 100);
  EXPECT_EQ(shown(), (Levels{20, 20, 20})) << "back to the universe priority: HTP";
  EXPECT_TRUE(sources_.views(now_)[0].slot_priorities.empty()) << "priorities that stopped no longer show";
}

TEST_F(UniverseSourcesTest, SequenceRuleDiscardsLateSacnButCountsArtNet) {
  sacn(1, 50, {1});
  EXPECT_EQ(sacn(1, 50, {2}).outcome, UniverseSources::Outcome::OutOfSequence) << "a repeat";
  EXPECT_EQ(sacn(1, 31, {3}).outcome, UniverseSources::Outcome::OutOfSequence) << "19 behind";
  EXPECT_EQ(shown(), (Levels{1}));
  EXPECT_EQ(sacn(1, 30, {4}).outcome, UniverseSources::Outcome::Shown) << "20 behind: taken as a restart";
  EXPECT_EQ(sacn(1, 40, {5}).outcome, UniverseSources::Outcome::Shown);
  const auto view = sources_.views(now_)[0];
  EXPECT_EQ(view.sequence_errors, 2u);
  EXPECT_EQ(view.jumps, 2u);

  artnet(0x02000001, {1}, 9);
  EXPECT_EQ(artnet(0x02000001, {8}, 8).outcome, UniverseSources::Outcome::Shown) << "Art-Net is still shown";
  EXPECT_EQ(sources_.views(now_)[1].sequence_errors, 1u);
}

TEST_F(UniverseSourcesTest, ArtNetSourcesByAddressMergeHtp) {
  const auto first = artnet(0x02000001, {10, 200});
  EXPECT_TRUE(first.new_source);
  EXPECT_FALSE(artnet(0x02000001, {10, 200}).new_source);
  artnet(0x02000002, {100, 0, 7});
  EXPECT_EQ(shown(), (Levels{100, 200, 7}));
}

// Art-Net nodes hold a sender in their merge for 10 s after it stops; sACN's 2.5 s would
// drop it while a node still shows its levels.
TEST_F(UniverseSourcesTest, ArtNetSendersStayInTheMergeTenSeconds) {
  artnet(0x02000001, {100, 0});
  artnet(0x02000002, {0, 50});
  const double stopped = now_;
  for (const double after : {1.0, 2.6, 5.0, 9.99}) {
    SCOPED_TRACE(after);
    now_ = stopped + after;
    artnet(0x02000002, {0, 50});  // the other sender goes on
    EXPECT_EQ(shown(), (Levels{100, 50}));
    EXPECT_EQ(sources_.views(now_)[0].status, SourceStatus::Live);
    EXPECT_EQ(sources_.live_sources(now_), 2u);
  }
  EXPECT_EQ(sources_.next_expiry(now_), stopped + UniverseSources::ARTNET_LOSS_SECONDS);
  now_ = stopped + 10.0;
  artnet(0x02000002, {0, 50});
  EXPECT_EQ(shown(), (Levels{0, 50}));
  EXPECT_EQ(sources_.views(now_)[0].status, SourceStatus::Lost);
}

// A node merges two senders: a third is still shown and merged here, and marked so the
// technician knows a node would ignore it, until one of the first two is lost.
TEST_F(UniverseSourcesTest, AThirdArtNetSenderIsMarkedBeyondANodesMerge) {
  artnet(0x02000001, {10});
  now_ += 0.1;
  artnet(0x02000002, {20});
  now_ += 0.1;
  artnet(0x02000003, {30});
  now_ += 0.1;
  sacn(1, 0, {40});  // sACN sources are not counted among the Art-Net senders
  auto views = sources_.views(now_);
  ASSERT_EQ(views.size(), 4u);
  EXPECT_FALSE(views[0].beyond_node_merge);
  EXPECT_FALSE(views[1].beyond_node_merge);
  EXPECT_TRUE(views[2].beyond_node_merge);
  EXPECT_FALSE(views[3].beyond_node_merge);
  artnet(0x02000002, {20});
  artnet(0x02000003, {30});
  EXPECT_EQ(shown(), (Levels{30})) << "kept in the monitor's own merge";

  for (int second = 1; second <= 10; ++second) {  // the first sender stops
    now_ += 1.0;
    artnet(0x02000002, {20});
    artnet(0x02000003, {30});
  }
  views = sources_.views(now_);
  EXPECT_EQ(views[0].status, SourceStatus::Lost);
  EXPECT_FALSE(views[2].beyond_node_merge) << "one of the two left: the third is merged by nodes now";
  artnet(0x02000001, {10});  // and the first comes back, now the third
  views = sources_.views(now_);
  EXPECT_TRUE(views[0].beyond_node_merge);
  EXPECT_FALSE(views[2].beyond_node_merge);
}

TEST_F(UniverseSourcesTest, SourcesBeyondTheLimitAreRefusedWhileAllAreLive) {
  for (std::uint8_t s = 1; s <= UniverseSources::MAX_SOURCES; ++s) sacn(s, 1, {s});
  EXPECT_EQ(sacn(100, 1, {1}).outcome, UniverseSources::Outcome::TooManySources);
  now_ += 1.0;
  sacn(1, 2, {1});  // the others fall silent
  now_ += 2.0;
  EXPECT_TRUE(sacn(100, 1, {1}).new_source) << "a lost source makes room";
  EXPECT_EQ(sources_.views(now_).size(), UniverseSources::MAX_SOURCES);
}

TEST(FramePool, RefillsOnlyBuffersNobodyHolds) {
  FramePool pool;
  const Levels a = {1, 2, 3};
  DmxFrame held = pool.make(a);
  DmxFrame released = pool.make(Levels{4, 5});
  EXPECT_EQ(pool.buffers(), 2u);
  released = DmxFrame();
  DmxFrame again = pool.make(Levels{6});
  EXPECT_EQ(pool.buffers(), 2u) << "the released buffer was used again";
  EXPECT_EQ(values_of(held), a) << "a held frame never changes";
  EXPECT_EQ(values_of(again), (Levels{6}));
  const Levels long_frame(600, 9);
  EXPECT_EQ(values_of(pool.make(long_frame)), long_frame) << "longer than a pooled buffer: allocated";
}

}  // namespace
}  // namespace lumivane
