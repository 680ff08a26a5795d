// SPDX-License-Identifier: Apache-2.0
// A live run finds its events as it receives them.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "events/event_store.h"
#include "support/artnet_test_packets.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

class LiveEvents : public ::testing::Test {
 protected:
  testing::Wire wire_;
  testing::FakeHost host_;
  std::unique_ptr<LumivaneEngine> engine_;

  LiveEvents() {
    engine_ = std::make_unique<LumivaneEngine>(host_, wire_.options());
    host_.set_link_target({"127.0.0.1", std::to_string(wire_.link.port())});
  }

  std::vector<Event> events(EventKind kind) const {
    std::vector<Event> found;
    for (const Event& event : engine_->event_store()->read(0).events) {
      if (event.kind == kind) found.push_back(event);
    }
    return found;
  }
};

TEST_F(LiveEvents, AGlitchInALiveRunIsAnEventWithItsSourceAndChannel) {
  ASSERT_TRUE(engine_->start_app("127.0.0.1", Protocol::ArtNet));
  ASSERT_TRUE(host_.pump_until([&] { return engine_->is_running(); }));
  const auto frame = [](std::uint8_t channel_1) {
    std::vector<std::uint8_t> levels(512, 30);
    levels[0] = channel_1;
    return testing::artdmx_datagram(3, 512, levels);
  };
  // The receiver may still be on its way: the first frame is sent until it is seen.
  for (int i = 0; i < 200 && !engine_->state().cached_frame(3); ++i) {
    testing::send_to_loopback(wire_.artnet_port, frame(200));
    host_.pump_until([&] { return engine_->state().cached_frame(3).has_value(); }, 10ms);
  }
  for (int f = 0; f < 30; ++f) {
    testing::send_to_loopback(wire_.artnet_port, frame(f == 15 ? 0 : 200));
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(host_.pump_until([&] { return !events(EventKind::Glitch).empty(); }));
  const Event glitch = events(EventKind::Glitch).front();
  EXPECT_EQ(glitch.universe, 3);
  EXPECT_EQ(glitch.channel, 1);
  EXPECT_EQ(engine_->event_store()->source(glitch.source)->ip, 0x7F000001u);
  EXPECT_EQ(events(EventKind::SourceAppeared).size(), 1u);
  engine_->stop_app();
  EXPECT_EQ(events(EventKind::Glitch).size(), 1u) << "the store outlives the run";
}

}  // namespace
}  // namespace lumivane
