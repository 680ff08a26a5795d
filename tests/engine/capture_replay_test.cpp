// SPDX-License-Identifier: Apache-2.0
// A capture replayed into the monitor: the receivers' decoders, the panels' state, the
// Device List and the link see it as a live run, and the monitor's time rules run on the
// capture's time, not on how long the replay took.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "engine_fixture.h"
#include "support/capture_builder.h"
#include "wire/link_frame.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::peer_packet;
namespace fs = std::filesystem;

constexpr std::int64_t START_NS = 1'765'000'000'000'000'000;
constexpr std::int64_t SECOND_NS = 1'000'000'000;
constexpr std::uint32_t CONSOLE = 0x0A000002;  // 10.0.0.2
constexpr std::uint32_t NODE = 0x0A000003;     // 10.0.0.3

class CaptureReplay : public testing::EngineFixture {
 protected:
  std::string write_capture(const std::string& name, const std::vector<testing::CaptureEntry>& entries) {
    const std::string path = (folder_ / name).string();
    testing::write_bytes(path, testing::pcapng_bytes(entries));
    return path;
  }
  // Replays as fast as possible and waits for the end of the capture.
  void replay_to_the_end(const std::string& path) {
    ASSERT_EQ(engine_.replay_capture(path), std::nullopt);
    ASSERT_NE(engine_.capture_player(), nullptr);
    engine_.capture_player()->set_fastest(true);
    ASSERT_TRUE(host_.pump_until([&] { return engine_.capture_player()->status().at_end; }, 10000ms))
        << ::testing::PrintToString(host_.log_lines());
  }

  testing::TempFolder temp_{"replay"};
  const fs::path& folder_ = temp_.path();
};

TEST_F(CaptureReplay, FeedsEveryPanelAsALiveRunWouldOnTheCapturesClock) {
  const std::string path = write_capture(
      "show.pcapng",
      {
          {START_NS, {CONSOLE, NODE, 6454, wire_.artnet_port}, peer_packet("artdmx_len4_255_128_0")},
          {START_NS + SECOND_NS, {NODE, CONSOLE, 6454, wire_.artnet_port}, peer_packet("artpollreply_oem0431")},
          {START_NS + 2 * SECOND_NS, {CONSOLE, 0xEFFF0007, 50000, wire_.sacn_port},
           peer_packet("e131_universe7_pvc5_10_20_30_40")},
          {START_NS + 3 * SECOND_NS, {CONSOLE, NODE, 6454, 53}, Bytes{1, 2, 3}},  // not a lighting port
          {START_NS + 5 * SECOND_NS, {CONSOLE, NODE, 6454, wire_.artnet_port}, Bytes{'n', 'o', 'p', 'e'}},
      });
  replay_to_the_end(path);
  EXPECT_TRUE(engine_.is_running());
  EXPECT_TRUE(host_.shown_running());
  EXPECT_EQ(host_.refresh_starts(), 1);

  MonitorState& state = engine_.state();
  const auto artnet = state.cached_frame(3);
  ASSERT_TRUE(artnet);
  EXPECT_EQ(Bytes(artnet->values().begin(), artnet->values().end()), (Bytes{255, 128, 0, 0}));
  const auto sacn = state.cached_frame(7);
  ASSERT_TRUE(sacn);
  EXPECT_EQ(Bytes(sacn->values().begin(), sacn->values().begin() + 4), (Bytes{10, 20, 30, 40}));
  const auto devices = state.devices();
  EXPECT_TRUE(std::ranges::any_of(devices, [](const DeviceRow& row) { return row.ip == "10.0.0.3"; }));
  EXPECT_EQ(host_.count_lines("New Device: 10.0.0.3"), 1u);
  EXPECT_EQ(state.drop_counts()[static_cast<std::size_t>(DropReason::NotArtNet)], 1u);  // the last one

  // Five seconds of capture went by between the first datagram and the last, whatever
  // the replay took: universe 3 is no longer active, universe 7 (three seconds ago) either.
  // (A datagram is stamped when it is handed on, as a live one when it is read: a paced
  // replay hands it on a moment after its time has come.)
  EXPECT_NEAR(state.now() - *state.last_seen(3), 5.0, 0.05);
  EXPECT_NEAR(state.now() - *state.last_seen(7), 3.0, 0.05);
  const ActivitySnapshot activity = state.snapshot(0, 0, 3);
  EXPECT_FALSE(activity.active_universes.test(3));

  // The link forwarded both, as in a live run.
  std::vector<UniverseId> linked;
  while (linked.size() < 2) {
    const auto frame = wire_.link.next();
    ASSERT_TRUE(frame);
    const auto universe = static_cast<UniverseId>(frame->bytes[0] << 8 | frame->bytes[1]);
    if (std::ranges::find(linked, universe) == linked.end()) linked.push_back(universe);
  }
  EXPECT_EQ(linked, (std::vector<UniverseId>{3, 7}));

  // STOP ends the replay; the monitor's clock goes on from the capture's time.
  const double replayed_until = state.now();
  engine_.stop_app();
  EXPECT_EQ(engine_.capture_player(), nullptr);
  EXPECT_FALSE(engine_.is_running());
  EXPECT_FALSE(host_.shown_running());
  EXPECT_GE(state.now(), replayed_until);
  EXPECT_LT(state.now() - replayed_until, 60.0);
}

TEST_F(CaptureReplay, LoopingNeverTurnsTheMonitorsClockBack) {
  const std::string path =
      write_capture("loop.pcapng", {
                                       {START_NS, {CONSOLE, NODE, 6454, wire_.artnet_port}, peer_packet("artdmx_len4_255_128_0")},
                                       {START_NS + 4 * SECOND_NS, {CONSOLE, NODE, 6454, wire_.artnet_port},
                                        peer_packet("artdmx_530_ramp")},
                                   });
  ASSERT_EQ(engine_.replay_capture(path), std::nullopt);
  CapturePlayer& player = *engine_.capture_player();
  // Loop, and the clock read, before going as fast as possible: the two datagrams may
  // otherwise be through before a later set_loop (a replay that has ended stays ended),
  // or many passes before the first reading.
  player.set_loop(true);
  const double began = engine_.state().now();
  double previous = began;
  player.set_fastest(true);
  ASSERT_TRUE(host_.pump_until(
      [&] {
        const double now = engine_.state().now();
        EXPECT_GE(now, previous);
        previous = now;
        return player.status().handed_on >= 20;  // ten times through
      },
      10000ms));
  // Each pass adds its four seconds (the last may still be under way), and a universe's
  // stamp is never in the future of a later reading.
  const double seen = *engine_.state().last_seen(3);
  const double now = engine_.state().now();
  EXPECT_GE(now - began, 4.0 * 9);
  EXPECT_LE(seen, now);
}

TEST_F(CaptureReplay, AFileThatIsNotACaptureIsRefusedInWords) {
  const std::string path = (folder_ / "notes.txt").string();
  testing::write_bytes(path, Bytes(100, 'x'));
  const auto refusal = engine_.replay_capture(path);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rfind(path + ": not a capture this program can read", 0), 0u) << *refusal;
  EXPECT_EQ(host_.count_lines("Replay: " + *refusal), 1u);
  EXPECT_FALSE(engine_.is_running());
  EXPECT_EQ(engine_.capture_player(), nullptr);
}

TEST_F(CaptureReplay, OpeningACaptureEndsTheLiveRunFirst) {
  start();
  const std::string path =
      write_capture("one.pcapng", {{START_NS, {CONSOLE, NODE, 6454, wire_.artnet_port}, peer_packet("artdmx_len4_255_128_0")}});
  replay_to_the_end(path);
  EXPECT_EQ(host_.count_lines("Stopped."), 1u);
  EXPECT_TRUE(engine_.is_running());
  ASSERT_TRUE(engine_.state().cached_frame(3));
}

// What the replay finds in the file is said after "Replaying …", in the order it happens:
// a capture with nothing to play, and one whose end is damaged.
TEST_F(CaptureReplay, WhatTheFileHoldsIsSaidAfterTheReplayIsSaidToStart) {
  const std::string empty = write_capture("empty.pcapng", {{START_NS, {CONSOLE, NODE, 6454, 53}, Bytes{1}}});
  Bytes torn = testing::pcapng_bytes(
      {{START_NS, {CONSOLE, NODE, 6454, wire_.artnet_port}, peer_packet("artdmx_len4_255_128_0")}});
  torn.resize(torn.size() + 9, 0x06);
  const std::string damaged = (folder_ / "damaged.pcapng").string();
  testing::write_bytes(damaged, torn);
  for (const auto& [path, finding] : {std::pair{empty, empty + " holds no Art-Net or sACN datagrams"},
                                      std::pair{damaged, damaged + " is damaged"}}) {
    SCOPED_TRACE(path);
    const std::size_t before = host_.log_lines().size();
    ASSERT_EQ(engine_.replay_capture(path), std::nullopt);
    ASSERT_TRUE(host_.pump_until([&] { return !engine_.capture_player()->status().scanning; }, 10000ms));
    std::vector<std::string> lines = host_.log_lines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    const auto starts = std::ranges::find(lines, "Replaying " + path + " into the monitor...");
    const auto found = std::ranges::find_if(lines, [&](const std::string& line) {
      return line.rfind("Replay: " + finding, 0) == 0;
    });
    ASSERT_NE(starts, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_NE(found, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_LT(starts - lines.begin(), found - lines.begin()) << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace lumivane
