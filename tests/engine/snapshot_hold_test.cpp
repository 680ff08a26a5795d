// SPDX-License-Identifier: Apache-2.0
// The hold thread on loopback: an sACN sender unicast to a listener of the test's own, every
// datagram read back through the program's decoder.
#include "engine/snapshot_hold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "engine/worker_threads.h"
#include "network/sacn_sender.h"
#include "support/udp_capture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Levels = std::vector<std::uint8_t>;

const Cid OWN = {0x4c, 0x76, 0x68, 0x6f, 0x6c, 0x64};
const Cid CONSOLE = {0xc0, 0x50};

struct Heard {
  UniverseId universe = 0;
  Levels levels;
  int priority = 0;
  bool terminated = false;
  Cid cid{};
};

LevelSnapshot snapshot_of(std::map<UniverseId, Levels> universes) {
  LevelSnapshot snapshot;
  for (const auto& [universe, levels] : universes) snapshot.universes.push_back({universe, DmxFrame(levels)});
  return snapshot;
}

class SnapshotHoldTest : public ::testing::Test {
 protected:
  std::shared_ptr<SacnSender> sender() {
    return std::make_shared<SacnSender>(SacnSenderSetup{.interface_ip = "127.0.0.1",
                                                        .destination = parse_ipv4("127.0.0.1"),
                                                        .port = capture_.port(),
                                                        .cid = OWN,
                                                        .source_name = "Lumivane (hold)"});
  }

  // The data packets that come until `enough` says so (or 5 s pass), discovery left out.
  std::vector<Heard> listen_until(const std::function<bool(const std::vector<Heard>&)>& enough) {
    std::vector<Heard> heard;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!enough(heard) && std::chrono::steady_clock::now() < deadline) {
      const auto datagram = capture_.next(500ms);
      if (!datagram) continue;
      const SacnPacket packet = decode_sacn(datagram->bytes);
      const auto* data = std::get_if<SacnDataPacket>(&packet);
      if (!data) continue;
      heard.push_back({data->universe, Levels(data->channels.begin(), data->channels.end()), data->priority,
                       data->terminated(), data->cid});
    }
    return heard;
  }

  static std::size_t count(const std::vector<Heard>& heard, UniverseId universe, bool terminated) {
    return static_cast<std::size_t>(std::ranges::count_if(
        heard, [&](const Heard& h) { return h.universe == universe && h.terminated == terminated; }));
  }

  testing::UdpCapture capture_;
};

TEST_F(SnapshotHoldTest, SendsTheSnapshotExactlyUntilReleasedThenTerminatesEachUniverseThreeTimes) {
  const Levels full(512, 255);
  SnapshotHolder holder;
  holder.start({.sender = sender(), .sources_of = [](UniverseId) { return std::vector<SourceView>{}; }},
               snapshot_of({{1, {10, 20, 30}}, {40000, full}}), 150);
  ASSERT_TRUE(holder.board()->holding());

  // Three passes: the cadence goes on with the same levels every time.
  const auto before = listen_until([](const std::vector<Heard>& heard) {
    return count(heard, 1, false) >= 3 && count(heard, 40000, false) >= 3;
  });
  for (const Heard& h : before) {
    SCOPED_TRACE(h.universe);
    EXPECT_FALSE(h.terminated);
    EXPECT_EQ(h.priority, 150);
    EXPECT_EQ(h.cid, OWN);
    EXPECT_EQ(h.levels, h.universe == 1 ? Levels({10, 20, 30}) : full);
  }

  holder.release();
  const auto after = listen_until([](const std::vector<Heard>& heard) {
    return count(heard, 1, true) >= SACN_TERMINATION_PACKETS && count(heard, 40000, true) >= SACN_TERMINATION_PACKETS;
  });
  EXPECT_EQ(count(after, 1, true), std::size_t{SACN_TERMINATION_PACKETS});
  EXPECT_EQ(count(after, 40000, true), std::size_t{SACN_TERMINATION_PACKETS});
  holder.join();
  EXPECT_FALSE(holder.board()->holding());
  EXPECT_TRUE(holder.board()->marks().universes.empty());
  // Nothing follows the termination.
  EXPECT_FALSE(capture_.next(300ms).has_value());
}

TEST_F(SnapshotHoldTest, ComparesTheOtherSourcesWithTheSnapshotAsTheyChange) {
  std::mutex mutex;
  Levels console = {10, 20, 30};
  const auto sources_of = [&](UniverseId universe) {
    std::vector<SourceView> sources;
    SourceView own;
    own.protocol = Protocol::sACN;
    own.cid = OWN;
    own.priority = 150;
    own.levels = DmxFrame(Levels{10, 20, 30});
    sources.push_back(own);
    if (universe == 1) {
      SourceView desk = own;
      desk.cid = CONSOLE;
      desk.priority = 100;
      const std::lock_guard lock(mutex);
      desk.levels = DmxFrame(console);
      sources.push_back(desk);
    }
    return sources;
  };
  SnapshotHolder holder;
  holder.start({.sender = sender(), .sources_of = sources_of}, snapshot_of({{1, {10, 20, 30}}, {2, {10, 20, 30}}}),
               150);
  const auto marks_become = [&](const std::vector<HoldMark>& expected) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (holder.board()->marks().universes == expected) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  EXPECT_TRUE(marks_become({{1, HoldComparison::Same}, {2, HoldComparison::NoOtherSource}}));
  EXPECT_EQ(holder.board()->marks().priority, 150);
  {
    const std::lock_guard lock(mutex);
    console[1] = 21;  // the console moves a fader while the hold covers it
  }
  EXPECT_TRUE(marks_become({{1, HoldComparison::Differs}, {2, HoldComparison::NoOtherSource}}));
  holder.release();
  holder.join();
}

TEST_F(SnapshotHoldTest, EndsWithItsRunAndTerminates) {
  std::atomic<bool> run_current{true};
  SnapshotHolder holder;
  holder.start(
               {.sender = sender(),
                .sources_of = [](UniverseId) { return std::vector<SourceView>{}; },
                .run_current = [&] { return run_current.load(); }},
               snapshot_of({{5, {1}}}), 100);
  listen_until([](const std::vector<Heard>& heard) { return count(heard, 5, false) >= 1; });
  run_current = false;  // STOP: its next pass finds the run over
  const auto after = listen_until(
      [](const std::vector<Heard>& heard) { return count(heard, 5, true) >= SACN_TERMINATION_PACKETS; });
  EXPECT_EQ(count(after, 5, true), std::size_t{SACN_TERMINATION_PACKETS});
  holder.join();
  EXPECT_FALSE(holder.board()->holding());
}

TEST(HoldBoard, AHoldEndingLateLeavesTheNextOneAlone) {
  HoldBoard board;
  const std::vector<UniverseId> first = {1};
  const std::vector<UniverseId> second = {2, 3};
  const std::uint64_t old_hold = board.begin(first, 100);
  const std::uint64_t new_hold = board.begin(second, 120);
  const std::vector<HoldComparison> stale = {HoldComparison::Differs};
  board.publish(old_hold, stale);
  board.end(old_hold);
  EXPECT_TRUE(board.holding());
  EXPECT_EQ(board.marks().universes,
            (std::vector<HoldMark>{{2, HoldComparison::NoOtherSource}, {3, HoldComparison::NoOtherSource}}));
  board.end(new_hold);
  EXPECT_FALSE(board.holding());
}

}  // namespace
}  // namespace lumivane
