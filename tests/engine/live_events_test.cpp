// SPDX-License-Identifier: Apache-2.0
// A live run finds its events as it receives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture/capture_file_reader.h"
#include "engine_fixture.h"
#include "events/event_store.h"
#include "support/artnet_test_packets.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

class LiveEvents : public ::testing::Test {
 protected:
  testing::Wire wire_;
  testing::FakeHost host_;
  testing::TempFolder folder_{"live-clips"};
  std::unique_ptr<LumivaneEngine> engine_;

  LiveEvents() {
    EngineOptions options = wire_.options();
    options.clips = {(folder_.path() / "clips").string(), 0.3, 0.3, 30, 10};
    options.recent_bytes = 4u << 20;
    engine_ = std::make_unique<LumivaneEngine>(host_, options);
    host_.set_link_target({"127.0.0.1", std::to_string(wire_.link.port())});
  }

  std::vector<Event> events(EventKind kind) const {
    std::vector<Event> found;
    for (const Event& event : engine_->event_store()->read(0).events) {
      if (event.kind == kind) found.push_back(event);
    }
    return found;
  }

  // A glitch on universe 3 among steady frames, once the receiver takes them.
  void send_a_glitch() {
    const auto frame = [](std::uint8_t channel_1) {
      std::vector<std::uint8_t> levels(512, 30);
      levels[0] = channel_1;
      return testing::artdmx_datagram(3, 512, levels);
    };
    for (int i = 0; i < 200 && !engine_->state().cached_frame(3); ++i) {
      testing::send_to_loopback(wire_.artnet_port, frame(200));
      host_.pump_until([&] { return engine_->state().cached_frame(3).has_value(); }, 10ms);
    }
    for (int f = 0; f < 30; ++f) {
      testing::send_to_loopback(wire_.artnet_port, frame(f == 15 ? 0 : 200));
      std::this_thread::sleep_for(2ms);
    }
  }

  std::size_t log_lines_starting(const std::string& start) {
    return static_cast<std::size_t>(
        std::ranges::count_if(host_.log_lines(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
  }
};

TEST_F(LiveEvents, AGlitchInALiveRunIsAnEventWithItsSourceAndChannel) {
  ASSERT_TRUE(engine_->start_app("127.0.0.1", Protocol::ArtNet));
  ASSERT_TRUE(host_.pump_until([&] { return engine_->is_running(); }));
  send_a_glitch();
  ASSERT_TRUE(host_.pump_until([&] { return !events(EventKind::Glitch).empty(); }));
  const Event glitch = events(EventKind::Glitch).front();
  EXPECT_EQ(glitch.universe, 3);
  EXPECT_EQ(glitch.channel, 1);
  EXPECT_EQ(engine_->event_store()->source(glitch.source)->ip, 0x7F000001u);
  EXPECT_EQ(events(EventKind::SourceAppeared).size(), 1u);
  engine_->stop_app();
  EXPECT_EQ(events(EventKind::Glitch).size(), 1u) << "the store outlives the run";
}

// Every datagram a live run takes is kept in its ring; the glitch's clip holds its
// universe's datagrams around it and opens as a capture, and replaying that clip finds
// the glitch again without clipping the replay.
TEST_F(LiveEvents, AnEventOfALiveRunIsClippedFromTheRingAndTheClipReplays) {
  ASSERT_TRUE(engine_->start_app("127.0.0.1", Protocol::ArtNet));
  ASSERT_TRUE(host_.pump_until([&] { return engine_->is_running(); }));
  send_a_glitch();
  ASSERT_TRUE(host_.pump_until([&] { return !events(EventKind::Glitch).empty(); }));
  const auto ring = engine_->live_clips().ring();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->capacity(), 4u << 20);
  EXPECT_GE(ring->datagrams(), 30u);

  const Event glitch = events(EventKind::Glitch).front();
  ASSERT_TRUE(host_.pump_until([&] { return engine_->live_clips().index()->clip_for(glitch).has_value(); }, 3s));
  const std::string clip = *engine_->live_clips().index()->clip_for(glitch);
  EXPECT_EQ(std::filesystem::path(clip).parent_path(), folder_.path() / "clips");
  EXPECT_EQ(log_lines_starting("Clip saved: " + clip), 1u);
  auto opened = CaptureFileReader::open(clip, {wire_.artnet_port});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CaptureFileReader>>(opened));
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  int datagrams = 0;
  while (const auto datagram = reader.next()) {
    EXPECT_EQ(ClipSaver::data_universe(*datagram), 3);
    EXPECT_EQ(datagram->endpoints.source_ip, 0x7F000001u);
    EXPECT_EQ(datagram->endpoints.destination_port, wire_.artnet_port);
    ++datagrams;
  }
  EXPECT_GE(datagrams, 30);

  engine_->stop_app();
  // Counted: within a second of the first, the replay's glitch is that event again.
  const auto glitches = [&] {
    std::uint32_t count = 0;
    for (const Event& event : events(EventKind::Glitch)) count += event.count;
    return count;
  };
  const std::uint32_t live_glitches = glitches();
  ASSERT_EQ(engine_->replay_capture(clip), std::nullopt);
  ASSERT_TRUE(host_.pump_until([&] { return glitches() > live_glitches; }, 5s))
      << "the replayed clip holds the glitch";
  host_.pump_until([] { return false; }, 1s);  // past the replayed glitch's clip time
  EXPECT_EQ(log_lines_starting("Clip saved: "), 1u) << "a replay's events are not clipped";
  EXPECT_EQ(engine_->live_clips().index()->size(), 1u);
}

// The next START keeps the ring while its size is unchanged (its pages are already the
// process's), and makes one of the new size once it is changed.
TEST_F(LiveEvents, TheNextStartKeepsTheRingUnlessItsSizeChanged) {
  const auto run = [&] {
    EXPECT_TRUE(engine_->start_app("127.0.0.1", Protocol::ArtNet));
    EXPECT_TRUE(host_.pump_until([&] { return engine_->is_running(); }));
    auto ring = engine_->live_clips().ring();
    engine_->stop_app();
    return ring;
  };
  const auto first = run();
  EXPECT_EQ(run(), first);
  engine_->live_clips().set_recent_bytes(8u << 20);
  const auto resized = run();
  EXPECT_NE(resized, first);
  EXPECT_EQ(resized->capacity(), 8u << 20);
}

}  // namespace
}  // namespace lumivane
