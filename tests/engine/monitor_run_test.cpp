// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <thread>

#include "engine_fixture.h"
#include "support/received_packets.h"
#include "support/wine.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::peer_packet;
using testing::send_to_loopback;

using MonitorRun = testing::EngineFixture;

TEST_F(MonitorRun, StartRecordsArtNetTrafficPollsAndStops) {
  start();
  EXPECT_TRUE(host_.shown_running());
  EXPECT_EQ(host_.refresh_starts(), 1);

  deliver_until(peer_packet("artpollreply_oem0431"), wire_.artnet_port,
                [&] { return host_.count_lines("New Device: 127.0.0.1") == 1; });
  deliver_until(peer_packet("artdmx_len4_255_128_0"), wire_.artnet_port,
                [&] { return engine_.state().cached_frame(3).has_value(); });
  // The receive thread marks the sender in the device list just after it caches the frame.
  EXPECT_TRUE(host_.pump_until([&] {
    const auto devices = engine_.state().devices();
    return devices.size() == 1 && devices[0].info.is_sender;
  })) << "the reply named it, then it sent DMX";

  const auto devices = engine_.state().devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].ip, "127.0.0.1");
  EXPECT_EQ(devices[0].info.mfg, "Open Lighting") << "the peer's ESTA code";
  EXPECT_EQ(*engine_.state().cached_frame(3), DmxFrame(std::vector<std::uint8_t>{255, 128, 0, 0}));

  wait_for_run_receiver();
  host_.fire_timers();  // START's poll, 500 ms later
  EXPECT_EQ(host_.count_lines("Sending ArtPoll..."), 1u);
  const auto poll = wire_.polls.next();
  ASSERT_TRUE(poll.has_value());
  EXPECT_EQ(poll->bytes.size(), 14u);

  engine_.stop_app();
  EXPECT_FALSE(engine_.is_running());
  EXPECT_FALSE(host_.shown_running());
  EXPECT_EQ(host_.log_lines().front(), "Starting ArtNet Monitor on 127.0.0.1...");
  EXPECT_EQ(host_.log_lines().back(), "Stopped.");
  engine_.send_poll();  // after STOP the poll does nothing and logs nothing
  EXPECT_EQ(host_.count_lines("Sending ArtPoll..."), 1u);
  EXPECT_TRUE(engine_.state().cached_frame(3).has_value()) << "the cache outlives the run";
}

TEST_F(MonitorRun, StartPressedTwiceMakesOneRun) {
  EXPECT_TRUE(engine_.start_app("127.0.0.1", Protocol::ArtNet));
  EXPECT_FALSE(engine_.start_app("127.0.0.1", Protocol::ArtNet));
  ASSERT_TRUE(host_.pump_until([&] { return engine_.is_running(); }));
  EXPECT_FALSE(engine_.start_app("127.0.0.1", Protocol::ArtNet));
  host_.pump_until([] { return false; }, 100ms);
  EXPECT_EQ(host_.count_lines("Starting ArtNet Monitor on 127.0.0.1..."), 1u);
  EXPECT_EQ(host_.refresh_starts(), 1);
}

TEST_F(MonitorRun, StopBeforeTheStartWorkerFinishedStillStopsItsReceiver) {
  ASSERT_TRUE(engine_.start_app("127.0.0.1", Protocol::ArtNet));
  engine_.stop_app();  // before the user-interface part ran, as closing the window can
  host_.pump_until([&] { return host_.count_lines("Starting ArtNet Monitor on 127.0.0.1...") == 1; });
  host_.pump_until([] { return false; }, 100ms);
  EXPECT_FALSE(engine_.is_running()) << "the late user-interface part must not start a run";

  // Whatever the worker built was stopped: nothing reaches the state.
  for (int i = 0; i < 5; ++i) send_to_loopback(wire_.artnet_port, peer_packet("artdmx_len4_255_128_0"));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(engine_.state().cached_frame(3).has_value());
  // And a new START works.
  start();
  deliver_until(peer_packet("artdmx_len4_255_128_0"), wire_.artnet_port,
                [&] { return engine_.state().cached_frame(3).has_value(); });
}

TEST_F(MonitorRun, BindFailureLeavesARunningMonitorWithoutTraffic) {
  SKIP_UNDER_WINE("wine binds a socket to an address the machine does not have");
  start("192.0.2.1");  // an address this machine does not have
  // The link forwarder reports from its own thread, so the bind error need not come first.
  EXPECT_TRUE(host_.pump_until([&] {
    const std::lock_guard lock(wire_.mutex);
    return std::ranges::count(wire_.diagnostics, "[ArtNet] Bind Error: Cannot assign requested address") == 1;
  }));
  EXPECT_TRUE(engine_.is_running());
  wait_for_run_receiver();
  host_.fire_timers();
  EXPECT_EQ(host_.count_lines("Sending ArtPoll..."), 1u) << "logged, though no poll can go out";
  engine_.stop_app();
  EXPECT_EQ(host_.log_lines().back(), "Stopped.");
}

TEST_F(MonitorRun, NewDeviceIsAnnouncedOnceAndDataKeepsTheSenderFlag) {
  const std::string source = "127.0.0.1";
  const PollReplyInfo reply{"short", "Long Name", "0x00A5"};
  engine_.on_packet_received(testing::reply_packet(reply, source));
  engine_.on_packet_received(testing::reply_packet(PollReplyInfo{"s", "Renamed", "0x1234"}, source));
  EXPECT_EQ(host_.count_lines("New Device: 127.0.0.1"), 1u);
  EXPECT_TRUE(engine_.state().take_dev_update_request());

  engine_.on_packet_received(testing::artdmx_packet(1, {0, 0, 0}, source, engine_.state().now()));
  EXPECT_FALSE(engine_.state().take_dev_update_request()) << "a known address sending DMX asks for no redraw";
  const auto devices = engine_.state().devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].info.name, "Renamed");
  EXPECT_EQ(devices[0].info.mfg, "OEM 0x1234");
  EXPECT_TRUE(devices[0].info.is_sender);
}

}  // namespace
}  // namespace lumivane
