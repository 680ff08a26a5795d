// SPDX-License-Identifier: Apache-2.0
// The output tools in an sACN run, or with sACN chosen between runs: E1.31 unicast to a
// loopback listener, read back through the program's decoder.
#include <algorithm>
#include <variant>

#include "display/viewer_text.h"
#include "engine_fixture.h"
#include "monitor/snapshot.h"
#include "network/sacn_sender.h"
#include "wire/sacn_codec.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::Captured;

// What one datagram said, in a form a test compares.
struct Sent {
  enum class Kind { Levels, Priorities, Terminated, Discovery, Sync, Other } kind = Kind::Other;
  UniverseId universe = 0;
  std::uint8_t priority = 0;
  std::uint16_t sync_address = 0;
  std::vector<std::uint8_t> slots;          // levels or per-address priorities
  std::vector<UniverseId> announced;        // discovery
  Cid cid{};
  bool all_zero() const { return std::ranges::all_of(slots, [](std::uint8_t v) { return v == 0; }); }
};

std::vector<Sent> decode_all(const std::vector<Captured>& datagrams) {
  std::vector<Sent> all;
  for (const auto& datagram : datagrams) {
    const auto packet = decode_sacn(datagram.bytes);
    Sent sent;
    if (const auto* data = std::get_if<SacnDataPacket>(&packet)) {
      sent.kind = data->terminated()              ? Sent::Kind::Terminated
                  : data->per_address_priority() ? Sent::Kind::Priorities
                                                 : Sent::Kind::Levels;
      sent.universe = data->universe;
      sent.priority = data->priority;
      sent.sync_address = data->sync_address;
      sent.slots.assign(data->channels.begin(), data->channels.end());
      sent.cid = data->cid;
    } else if (const auto* page = std::get_if<SacnDiscoveryPage>(&packet)) {
      sent.kind = Sent::Kind::Discovery;
      for (std::size_t i = 0; i < page->universe_count(); ++i) sent.announced.push_back(page->universe(i));
      sent.cid = page->cid;
    } else if (const auto* sync = std::get_if<SacnSyncPacket>(&packet)) {
      sent.kind = Sent::Kind::Sync;
      sent.universe = sync->sync_address;
    }
    all.push_back(std::move(sent));
  }
  return all;
}

std::vector<UniverseId> universes_of(const std::vector<Sent>& sent, Sent::Kind kind) {
  std::vector<UniverseId> universes;
  for (const auto& s : sent) {
    if (s.kind == kind) universes.push_back(s.universe);
  }
  return universes;
}

class SacnOutput : public testing::EngineFixture {
 protected:
  SacnOutput() {
    engine_.settings().protocol_mode.store(Protocol::sACN);
    engine_.output_settings().set_sacn_destination("127.0.0.1");
    engine_.output_settings().set_palette_slot(0, Rgb{255, 255, 255});  // pattern frames are never all zero
  }
  std::vector<Sent> drain(std::chrono::milliseconds quiet = 150ms) { return decode_all(wire_.sacn_output.drain(quiet)); }
  // The datagrams until one of `kind` for `universe` arrives (with it), or 5 s pass.
  std::vector<Sent> until(Sent::Kind kind, UniverseId universe) {
    std::vector<Sent> all;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto datagram = wire_.sacn_output.next(500ms);
      if (!datagram) continue;
      all.push_back(decode_all({*datagram}).front());
      if (all.back().kind == kind && all.back().universe == universe) break;
    }
    return all;
  }
};

TEST_F(SacnOutput, GeneratorSendsAtThePriorityAndEndsItsUniversesWhenSwitchedOff) {
  engine_.settings().target_uni.store(15);
  engine_.output_settings().ai_amount.store(3);
  engine_.toggle_ai();
  start("127.0.0.1", Protocol::sACN);
  ASSERT_NE(engine_.sacn_output(), nullptr);
  EXPECT_EQ(engine_.output_sender(), nullptr) << "an sACN run sends no ArtDmx";
  auto sent = until(Sent::Kind::Levels, 17);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().kind, Sent::Kind::Levels);
  EXPECT_EQ(universes_of(sent, Sent::Kind::Levels), (std::vector<UniverseId>{15, 16, 17}));
  const auto discovery = std::ranges::find(sent, Sent::Kind::Discovery, &Sent::kind);
  ASSERT_NE(discovery, sent.end()) << "the first universe is announced with it";
  EXPECT_EQ(discovery->cid, local_sacn_cid());
  for (const auto& s : sent) {
    if (s.kind != Sent::Kind::Levels) continue;
    EXPECT_EQ(s.priority, 100);
    EXPECT_EQ(s.slots.size(), 512u);
    EXPECT_EQ(s.slots[0], 255);
    EXPECT_EQ(s.cid, local_sacn_cid());
  }
  ASSERT_TRUE(host_.pump_until([&] { return engine_.state().cached_frame(17).has_value(); }));

  // A new priority goes with the next pass; a smaller amount ends the universe it leaves out.
  engine_.output_settings().sacn_priority.store(150);
  engine_.output_settings().ai_amount.store(2);
  for (int i = 0; i < SACN_TERMINATION_PACKETS; ++i) {
    sent = until(Sent::Kind::Terminated, 17);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().kind, Sent::Kind::Terminated);
  }
  until(Sent::Kind::Levels, 16);
  sent = until(Sent::Kind::Levels, 16);  // a whole pass after the change
  EXPECT_EQ(universes_of(sent, Sent::Kind::Levels), (std::vector<UniverseId>{15, 16}));
  EXPECT_EQ(sent.back().priority, 150);

  EXPECT_FALSE(engine_.toggle_ai());
  sent = drain();
  // Pattern frames of a pass under way may come first; then one zero frame and three
  // terminating packets for each universe, and nothing after.
  const auto zero_from = std::ranges::find_if(sent, [](const Sent& s) { return s.kind == Sent::Kind::Levels && s.all_zero(); });
  ASSERT_NE(zero_from, sent.end());
  const std::vector<Sent> tail(zero_from, sent.end());
  EXPECT_EQ(universes_of(tail, Sent::Kind::Levels), (std::vector<UniverseId>{15, 16}));
  EXPECT_EQ(universes_of(tail, Sent::Kind::Terminated), (std::vector<UniverseId>{15, 15, 15, 16, 16, 16}));
  EXPECT_EQ(tail.back().kind, Sent::Kind::Terminated);
  EXPECT_TRUE(engine_.sacn_output()->universes().empty());
  engine_.stop_app();
  EXPECT_TRUE(drain(100ms).empty()) << "STOP had nothing left to end";
}

TEST_F(SacnOutput, StopEndsEveryUniverseTheRunSent) {
  engine_.settings().target_uni.store(3);
  engine_.output_settings().ai_amount.store(2);
  engine_.toggle_ai();
  start("127.0.0.1", Protocol::sACN);
  until(Sent::Kind::Levels, 4);
  engine_.stop_app();
  const auto sent = drain();
  auto ended = universes_of(sent, Sent::Kind::Terminated);
  EXPECT_EQ(ended, (std::vector<UniverseId>{3, 3, 3, 4, 4, 4}));
  EXPECT_EQ(sent.back().kind, Sent::Kind::Terminated);
}

TEST_F(SacnOutput, AHoldSendsThroughTheRunsMulticastSource) {
  SKIP_UNLESS_ISOLATED();  // the groups are reached out of loopback
  engine_.output_settings().set_sacn_destination("");
  engine_.state().store_frame(5, DmxFrame(std::vector<std::uint8_t>{1, 2, 3}));
  start("127.0.0.1", Protocol::sACN);
  const std::shared_ptr<SacnSender> source = engine_.sacn_output();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->multicast());

  const UniverseId held[] = {5};
  ASSERT_EQ(engine_.hold(take_snapshot(held, [&](UniverseId u) { return engine_.state().cached_frame(u); }), 150,
                         "127.0.0.1"),
            std::nullopt);
  // One source for the program: the universe's sequence and the discovery list are the run's.
  EXPECT_TRUE(host_.pump_until([&] { return source->universes() == std::vector<UniverseId>{5}; }));
  engine_.release_hold();
  EXPECT_TRUE(host_.pump_until([&] { return source->universes().empty(); })) << "released, the universe is ended";
}

TEST_F(SacnOutput, SynchronisedPassesNameTheSyncAddressAndEndWithASyncPacket) {
  engine_.settings().target_uni.store(1);
  engine_.output_settings().ai_amount.store(2);
  engine_.output_settings().sacn_sync.store(true);
  engine_.output_settings().sacn_sync_address.store(500);
  engine_.toggle_ai();
  start("127.0.0.1", Protocol::sACN);
  until(Sent::Kind::Sync, 500);
  const auto pass = until(Sent::Kind::Sync, 500);
  EXPECT_EQ(universes_of(pass, Sent::Kind::Levels), (std::vector<UniverseId>{1, 2}));
  for (const auto& s : pass) {
    if (s.kind == Sent::Kind::Levels) {
      EXPECT_EQ(s.sync_address, 500);
    }
  }
  engine_.stop_app();
}

TEST_F(SacnOutput, BlackoutWhileStoppedSendsZerosThenEndsTheUniverse) {
  engine_.settings().monitor_net.store(1);
  engine_.output_settings().sacn_priority.store(200);
  engine_.do_uni_blackout(7, "127.0.0.1");
  ASSERT_TRUE(host_.pump_until([&] { return host_.count_lines("Blackout: Done.") == 1; }));
  const auto sent = drain(100ms);
  const auto levels = universes_of(sent, Sent::Kind::Levels);
  ASSERT_GE(levels.size(), 10u);
  for (const auto& s : sent) {
    if (s.kind != Sent::Kind::Levels) continue;
    EXPECT_EQ(s.universe, 7);
    EXPECT_EQ(s.priority, 200);
    EXPECT_TRUE(s.all_zero());
  }
  EXPECT_EQ(universes_of(sent, Sent::Kind::Terminated), (std::vector<UniverseId>{7, 7, 7}));
  EXPECT_EQ(sent.back().kind, Sent::Kind::Terminated);
}

// The highlight takes its pixel's channels only: each frame follows the per-address
// priorities that give those channels the chosen priority and leave the rest to others.
TEST_F(SacnOutput, HighlightSendsPerAddressPriorityForThePixelOnly) {
  engine_.settings().monitor_net.store(1);
  engine_.settings().target_uni.store(2);
  engine_.output_settings().sacn_priority.store(120);
  start("127.0.0.1", Protocol::sACN);
  engine_.highlight(5, 3, "127.0.0.1");
  auto sent = until(Sent::Kind::Terminated, 2);
  std::erase_if(sent, [](const Sent& s) { return s.kind == Sent::Kind::Discovery; });
  ASSERT_GE(sent.size(), 2u);
  ASSERT_EQ(sent[0].kind, Sent::Kind::Priorities);
  EXPECT_EQ(sent[1].kind, Sent::Kind::Levels);
  for (std::size_t channel = 0; channel < 512; ++channel) {
    SCOPED_TRACE(channel);
    const bool lit = channel >= 4 && channel < 7;
    EXPECT_EQ(sent[0].slots[channel], lit ? 120 : 0);
    EXPECT_EQ(sent[1].slots[channel], lit ? 255 : 0);
  }
  // Thirty flashes and three closing frames, each after its priorities, then the end.
  const auto levels = universes_of(sent, Sent::Kind::Levels);
  EXPECT_GE(levels.size(), 30u);
  EXPECT_EQ(universes_of(sent, Sent::Kind::Priorities).size(), levels.size());
  const auto end = std::ranges::find(sent, Sent::Kind::Terminated, &Sent::kind);
  ASSERT_GE(end - sent.begin(), 2);
  EXPECT_TRUE((end - 1)->all_zero()) << "the closing frames come before the end";
  engine_.stop_app();
}

// What the window lets through that no receiver could take is refused with a message, and
// nothing is sent.
TEST_F(SacnOutput, ChoicesOutOfRangeSendNothingAndSayWhy) {
  struct Case {
    const char* what;
    std::function<void(OutputSettings&)> set;
    std::string message;
  };
  const Case cases[] = {
      {"priority 0", [](OutputSettings& s) { s.sacn_priority.store(0); }, "sACN priority must be 1 to 200; nothing sent."},
      {"priority 201", [](OutputSettings& s) { s.sacn_priority.store(201); },
       "sACN priority must be 1 to 200; nothing sent."},
      {"priority unreadable", [](OutputSettings& s) { s.sacn_priority.store(std::nullopt); },
       "sACN priority must be 1 to 200; nothing sent."},
      {"sync address 64000",
       [](OutputSettings& s) {
         s.sacn_sync.store(true);
         s.sacn_sync_address.store(64000);
       },
       "sACN sync address must be 1 to 63999; nothing sent."},
      {"TTL 0", [](OutputSettings& s) { s.sacn_ttl.store(0); }, "sACN TTL must be 1 to 255; nothing sent."},
      {"destination that does not resolve", [](OutputSettings& s) { s.set_sacn_destination("nowhere.invalid"); },
       "sACN destination \"nowhere.invalid\" does not resolve; nothing sent."},
  };
  engine_.settings().monitor_net.store(1);
  engine_.settings().target_uni.store(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputSettings& settings = engine_.output_settings();
    settings.sacn_priority.store(100);
    settings.sacn_ttl.store(1);
    settings.sacn_sync.store(false);
    settings.set_sacn_destination("127.0.0.1");
    c.set(settings);
    const auto before = host_.log_lines().size();
    engine_.do_uni_blackout(1, "127.0.0.1");
    engine_.highlight(1, 3, "127.0.0.1");
    ASSERT_TRUE(host_.pump_until([&] {
      const auto lines = host_.log_lines();
      return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                           [&](const std::string& line) { return line.ends_with(c.message); }) == 2;
    })) << ::testing::PrintToString(host_.log_lines());
    EXPECT_EQ(host_.count_lines("Blackout: Done."), 0u);
    EXPECT_TRUE(wire_.sacn_output.drain(100ms).empty());
  }
  // Universe 0 is no sACN universe.
  engine_.output_settings().set_sacn_destination("127.0.0.1");
  engine_.do_uni_blackout(0, "127.0.0.1");
  EXPECT_EQ(host_.log_lines().back(), "Blackout: Universe 0 does not exist; nothing sent.");

  // The generator checks every pass: it sends nothing until the priority is mended.
  engine_.output_settings().sacn_priority.store(201);
  engine_.toggle_ai();
  start("127.0.0.1", Protocol::sACN);
  ASSERT_TRUE(host_.pump_until(
      [&] { return host_.count_lines("RU Dovuro: sACN priority must be 1 to 200; nothing sent.") == 1; }));
  EXPECT_TRUE(wire_.sacn_output.drain(100ms).empty());
  engine_.output_settings().sacn_priority.store(180);
  const auto sent = until(Sent::Kind::Levels, 1);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().priority, 180);
  engine_.stop_app();
}

// Sent to the run's own receiver, the generator's universe shows this program as a source
// with its own CID, marked as this machine.
TEST(SacnOwnSource, TheMonitorShowsItsOwnOutputAsThisMachine) {
  testing::Wire wire;
  testing::FakeHost host;
  EngineOptions options = wire.options();
  options.sacn_output_port = wire.sacn_port;  // where the run's sACN receiver listens
  LumivaneEngine engine(host, options);
  engine.output_settings().set_sacn_destination("127.0.0.1");
  engine.output_settings().set_palette_slot(0, Rgb{255, 255, 255});
  engine.settings().target_uni.store(1);
  engine.toggle_ai();
  ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::sACN));
  const auto own_source = [&]() -> std::optional<SourceView> {
    const auto detail = engine.state().universe_detail(1);
    if (!detail || detail->sources.empty()) return std::nullopt;
    return detail->sources.front();
  };
  ASSERT_TRUE(host.pump_until([&] { return own_source().has_value(); }, 5000ms));
  const SourceView source = *own_source();
  EXPECT_EQ(source.cid, local_sacn_cid());
  EXPECT_EQ(source.name, local_sacn_source_name());
  EXPECT_TRUE(source.this_machine);
  EXPECT_EQ(source_cell_text(source, SourceColumn::Name, 0), local_sacn_source_name() + " (this machine)");
  engine.stop_app();
}

TEST_F(SacnOutput, ANamedDestinationIsLookedUpAtStart) {
  engine_.output_settings().set_sacn_destination("console.example");
  engine_.settings().target_uni.store(9);
  engine_.toggle_ai();
  start("127.0.0.1", Protocol::sACN);
  EXPECT_FALSE(until(Sent::Kind::Levels, 9).empty());
  engine_.stop_app();
}

}  // namespace
}  // namespace lumivane
