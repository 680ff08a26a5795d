// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "support/received_packets.h"
#include "support/udp_capture.h"
#include "engine_fixture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// The engine on an injected clock, its timers fired by the test: polls go to a capture on
// loopback, and replies are handed to the engine as its receiver would.
class NodePolling : public ::testing::Test {
 protected:
  testing::Wire wire_;
  testing::FakeHost host_;
  std::shared_ptr<std::atomic<double>> clock_ = std::make_shared<std::atomic<double>>(1000.0);
  LumivaneEngine engine_{host_, options()};

  EngineOptions options() {
    EngineOptions options = wire_.options();
    options.clock = [clock = clock_] { return clock->load(); };
    return options;
  }
  void start() {
    ASSERT_TRUE(engine_.start_app("127.0.0.1", Protocol::ArtNet));
    ASSERT_TRUE(host_.pump_until([&] { return engine_.is_running() && host_.count_lines("Starting ArtNet Monitor on 127.0.0.1...") == 1; }));
    // The receiver is built on the start worker, and polls go out only once it is there:
    // wait until it has counted a datagram it does not use (the peer's ArtTodRequest).
    const auto counted = [&] {
      const DropCounts drops = engine_.state().drop_counts();
      return std::ranges::any_of(drops, [](std::uint64_t n) { return n > 0; });
    };
    for (int i = 0; i < 200 && !counted(); ++i) {
      testing::send_to_loopback(wire_.artnet_port, testing::peer_packet("arttodrequest"));
      host_.pump_until(counted, 10ms);
    }
    ASSERT_TRUE(counted());
  }
  // Advances the clock to `at` and fires what is due: the poll timer among the others.
  void at(double seconds) {
    clock_->store(seconds);
    host_.fire_timers();
  }
  bool poll_timer_armed() {
    const auto delays = host_.timer_delays();
    return std::ranges::find(delays, 3000ms) != delays.end();
  }
  void reply(const std::string& ip, const std::string& name) {
    PollReplyInfo info{"short", name, "0x0001"};
    engine_.on_packet_received(testing::reply_packet(info, ip, clock_->load()));
  }
  bool gone(const std::string& ip) {
    for (const auto& row : engine_.state().devices()) {
      if (row.ip == ip) return row.info.gone;
    }
    ADD_FAILURE() << ip << " is not listed";
    return false;
  }
};

TEST_F(NodePolling, PollsEveryThreeSecondsWhileTheRunLastsAndLogsOnlyTheFirst) {
  start();
  at(1000.5);  // START's poll
  ASSERT_TRUE(wire_.polls.next().has_value());
  for (const double seconds : {1003.5, 1006.5, 1009.5}) {
    SCOPED_TRACE(seconds);
    ASSERT_TRUE(poll_timer_armed());
    at(seconds);
    EXPECT_TRUE(wire_.polls.next().has_value());
  }
  EXPECT_EQ(host_.count_lines("Sending ArtPoll..."), 1u) << "the periodic polls write no line each";
  engine_.stop_app();
  ASSERT_TRUE(poll_timer_armed()) << "armed before STOP";
  at(1012.5);
  EXPECT_FALSE(poll_timer_armed()) << "a stopped run polls no more";
}

TEST_F(NodePolling, ANodeThatMissesThreePollsIsGoneAndBackWithItsNextReply) {
  start();
  reply("10.0.0.1", "Stays");
  reply("10.0.0.2", "Falls silent");
  // START's poll, then one every 3 s; the silent node's last reply came before the first.
  at(1000.5);
  ASSERT_TRUE(wire_.polls.next().has_value());
  struct Step {
    double at;
    bool silent_gone;
  };
  for (const Step step : {Step{1003.5, false}, Step{1006.5, false}, Step{1009.5, true}}) {
    SCOPED_TRACE(step.at);
    reply("10.0.0.1", "Stays");
    at(step.at);
    ASSERT_TRUE(wire_.polls.next().has_value());
    EXPECT_EQ(gone("10.0.0.2"), step.silent_gone);
    EXPECT_FALSE(gone("10.0.0.1"));
  }
  reply("10.0.0.2", "Falls silent");
  EXPECT_FALSE(gone("10.0.0.2")) << "back with its reply";
  EXPECT_EQ(engine_.state().devices().size(), 2u);
}

TEST_F(NodePolling, TheMachinesOwnDataIsListedAsThisMachine) {
  start();
  engine_.on_packet_received(testing::artdmx_packet(1, {0, 0}, "127.0.0.1", clock_->load()));
  const auto devices = engine_.state().devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(devices[0].info.this_machine);
  EXPECT_EQ(devices[0].info.name, "This machine") << "not an unknown controller";
}

}  // namespace
}  // namespace lumivane
