// SPDX-License-Identifier: Apache-2.0
// A run recorded from a known sender and replayed into another monitor: the external link
// emits the same universes with the same levels in the same order.
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <thread>

#include "capture/capture_recorder.h"
#include "engine/run_recording.h"
#include "engine_fixture.h"
#include "network/artnet_receiver.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"
#include "support/decoding_sink.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr std::size_t LEVELS = 8;
constexpr int STEPS = 8;
const std::vector<UniverseId> UNIVERSES{1, 2, 5};

// One universe's levels as the link emitted them.
struct Emitted {
  UniverseId universe;
  Bytes levels;
  friend bool operator==(const Emitted&, const Emitted&) = default;
};

void PrintTo(const Emitted& emitted, std::ostream* out) {
  *out << emitted.universe << ":" << ::testing::PrintToString(emitted.levels);
}

Bytes step_levels(int step, UniverseId universe) { return Bytes(LEVELS, static_cast<std::uint8_t>(step * 10 + universe)); }

// What the link sent, each universe's repeats of the same levels left out.
class LinkRecord {
 public:
  explicit LinkRecord(testing::UdpCapture& link) : link_(link) {}
  // Reads the link until `until` holds or nothing comes for a while.
  bool read_until(const std::function<bool()>& until) {
    while (!until()) {
      const auto frame = link_.next(5000ms);
      if (!frame) return false;
      const auto universe = static_cast<UniverseId>(frame->bytes[0] << 8 | frame->bytes[1]);
      Bytes levels(frame->bytes.begin() + LINK_CHANNELS_OFFSET, frame->bytes.begin() + LINK_CHANNELS_OFFSET + LEVELS);
      if (latest_[universe] == levels) continue;
      latest_[universe] = levels;
      emitted_.push_back({universe, levels});
    }
    return true;
  }
  bool shows_step(int step) const {
    return std::ranges::all_of(UNIVERSES, [&](UniverseId universe) {
      const auto found = latest_.find(universe);
      return found != latest_.end() && found->second == step_levels(step, universe);
    });
  }
  const std::vector<Emitted>& emitted() const { return emitted_; }

 private:
  testing::UdpCapture& link_;
  std::map<UniverseId, Bytes> latest_;
  std::vector<Emitted> emitted_;
};

TEST(ReplayRoundTrip, TheLinkEmitsWhatItEmittedLive) {
  const testing::TempFolder folder("round-trip");
  const std::string path = folder.file("run.pcapng");

  // The live run: its link forwards what a receiver reads off loopback, and the receiver
  // shows each datagram to a recording first, as a run's Record does.
  std::vector<Emitted> live;
  std::uint16_t recorded_port = 0;
  {
    testing::Wire wire;
    testing::FakeHost host;
    host.set_link_target({"127.0.0.1", std::to_string(wire.link.port())});
    LumivaneEngine engine(host, wire.options());
    ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::ArtNet));
    ASSERT_TRUE(host.pump_until([&] { return engine.is_running(); }));

    auto started = RunRecording::start(path, RecordingClock{});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RunRecording>>(started));
    RunRecording& recording = *std::get<std::unique_ptr<RunRecording>>(started);
    ArtNetReceiverOptions options;
    options.port = recorded_port = testing::free_udp_ports(1)[0];
    options.diagnostics = [](const std::string&) {};
    ArtNetReceiver receiver(
        "127.0.0.1",
        std::make_shared<testing::DecodingSink>(Protocol::ArtNet,
                                                [&](const ReceivedPacket& packet) { engine.on_packet_received(packet); }),
        options);
    ASSERT_TRUE(receiver.start());
    receiver.set_tap(recording.tap());

    // Each step goes out once the link has shown the one before, at least 50 ms apart.
    LinkRecord link(wire.link);
    for (int step = 0; step < STEPS; ++step) {
      for (const UniverseId universe : UNIVERSES) {
        testing::send_to_loopback(options.port, [&] {
          const auto datagram = encode_artdmx(static_cast<std::uint8_t>(step + 1), universe, step_levels(step, universe));
          return Bytes(datagram.begin(), datagram.end());
        }());
      }
      ASSERT_TRUE(link.read_until([&] { return link.shows_step(step); })) << "step " << step;
      std::this_thread::sleep_for(50ms);
    }
    live = link.emitted();
    receiver.set_tap({});
    receiver.stop();
    const RecordingResult result = recording.finish();
    ASSERT_EQ(result.saved_as, path);
    ASSERT_EQ(result.status.datagrams, STEPS * UNIVERSES.size());
    engine.stop_app();
  }
  ASSERT_EQ(live.size(), STEPS * UNIVERSES.size());

  // The replay, at a quarter of the speed so that the link passes at least as often
  // between steps as it did live.
  testing::Wire wire;
  testing::FakeHost host;
  host.set_link_target({"127.0.0.1", std::to_string(wire.link.port())});
  EngineOptions options = wire.options();
  options.receivers.artnet.port = recorded_port;  // Art-Net went to the live receiver's port
  LumivaneEngine engine(host, options);
  ASSERT_EQ(engine.replay_capture(path), std::nullopt);
  engine.capture_player()->set_speed(ReplayTimeline::MIN_SPEED);
  LinkRecord link(wire.link);
  ASSERT_TRUE(link.read_until([&] { return link.shows_step(STEPS - 1); }));
  EXPECT_EQ(link.emitted(), live);
  engine.stop_app();
}

}  // namespace
}  // namespace lumivane
