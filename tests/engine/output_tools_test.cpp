// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <map>

#include "engine_fixture.h"
#include "network/broadcast_artnet_sender.h"
#include "support/wine.h"
#include "wire/artnet_codec.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::Captured;

using OutputTools = testing::EngineFixture;

struct SentDmx {
  std::uint8_t sequence;
  UniverseId universe;
  std::vector<std::uint8_t> channels;
  std::uint16_t source_port;
  bool all_zero() const {
    return std::ranges::all_of(channels, [](std::uint8_t v) { return v == 0; });
  }
};

std::vector<SentDmx> decode_all(const std::vector<Captured>& datagrams) {
  std::vector<SentDmx> sent;
  for (const auto& datagram : datagrams) {
    EXPECT_EQ(datagram.bytes.size(), ARTDMX_SENT_SIZE);
    const auto packet = decode_artnet(datagram.bytes);
    const auto* dmx = std::get_if<ArtDmxView>(&packet);
    if (dmx == nullptr) continue;
    sent.push_back({datagram.bytes[ARTDMX_SEQUENCE_OFFSET], dmx->universe,
                    std::vector<std::uint8_t>(dmx->channels.begin(), dmx->channels.end()),
                    datagram.source.port});
  }
  return sent;
}

TEST_F(OutputTools, StopWithTheGeneratorOnSendsZeroFramesToEachUniverse) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> amount;
    std::vector<UniverseId> zeroed;
  };
  const Case cases[] = {
      {"amount 3", 3, {5, 6, 7}}, {"amount emptied", std::nullopt, {5}}, {"amount 0", 0, {}}};
  engine_.output_settings().set_palette_slot(0, Rgb{255, 255, 255});  // pattern frames are never all zero
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.settings().target_uni.store(5);
    engine_.output_settings().ai_amount.store(c.amount);
    engine_.output_settings().ai_mode.store(true);
    start();
    host_.pump_until([] { return false; }, 60ms);
    engine_.stop_app();
    const auto after_stop = decode_all(wire_.output.drain(100ms));
    std::vector<UniverseId> zeroed;
    for (const auto& sent : after_stop) {
      if (sent.all_zero()) zeroed.push_back(sent.universe);
    }
    // The pattern frames of a pass already under way may precede them, never follow them.
    ASSERT_GE(after_stop.size(), zeroed.size());
    EXPECT_EQ(zeroed, c.zeroed);
    if (!zeroed.empty()) {
      EXPECT_TRUE(after_stop.back().all_zero());
    }
  }
}

TEST_F(OutputTools, GeneratorSendsAndCachesTheBandsToConsecutiveUniverses) {
  engine_.settings().target_uni.store(15);  // Net 1, Sub-Net 0: 15, then Sub-Net 1's 0 and 1 as 16, 17
  engine_.output_settings().ai_amount.store(3);
  engine_.output_settings().set_palette_slot(2, Rgb{255, 0, 0});
  engine_.toggle_ai();
  EXPECT_EQ(host_.log_lines().back(), "RU Dovuro: STARTED");
  start();
  ASSERT_TRUE(host_.pump_until([&] { return engine_.state().cached_frame(17).has_value(); }));
  std::vector<Captured> first_pass;
  for (int i = 0; i < 3; ++i) first_pass.push_back(*wire_.output.next());
  const auto sent = decode_all(first_pass);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].universe, 15);
  EXPECT_EQ(sent[1].universe, 16);
  EXPECT_EQ(sent[2].universe, 17);
  EXPECT_EQ(sent[0].channels[0], 255);
  EXPECT_EQ(sent[0].channels[1], 0);
  EXPECT_EQ(sent[0].channels[510], 0);
  const auto cached = *engine_.state().cached_frame(16);
  EXPECT_EQ(cached[0], 255);
  EXPECT_FALSE(engine_.state().last_seen(16).has_value()) << "its own frames are not traffic";

  engine_.output_settings().ai_amount.store(4);
  EXPECT_FALSE(engine_.toggle_ai());
  EXPECT_EQ(host_.log_lines().back(), "RU Dovuro: STOPPING...");
  // The switch-off's zero frames go out at once; no pattern frame follows them.
  const auto after = decode_all(wire_.output.drain(150ms));
  ASSERT_GE(after.size(), 4u);
  std::vector<UniverseId> last_four;
  for (auto it = after.end() - 4; it != after.end(); ++it) {
    EXPECT_TRUE(it->all_zero());
    last_four.push_back(it->universe);
  }
  EXPECT_EQ(last_four, (std::vector<UniverseId>{15, 16, 17, 18}));
}

// Each universe numbers its own ArtDmx, 1 to 255 and never 0 ("not sequenced"): with one
// counter for all, four universes would each step by 4 and pass through 0.
TEST_F(OutputTools, GeneratorNumbersEachUniverseOnItsOwnFromOne) {
  engine_.settings().target_uni.store(3);
  engine_.output_settings().ai_amount.store(4);
  engine_.output_settings().set_palette_slot(0, Rgb{255, 255, 255});
  engine_.toggle_ai();
  start();
  std::vector<Captured> passes;
  for (int i = 0; i < 4 * 6; ++i) {
    auto next = wire_.output.next();
    ASSERT_TRUE(next.has_value()) << "datagram " << i;
    passes.push_back(std::move(*next));
  }
  std::map<UniverseId, std::vector<std::uint8_t>> sequences;
  for (const SentDmx& sent : decode_all(passes)) sequences[sent.universe].push_back(sent.sequence);
  const std::vector<std::uint8_t> one_to_six = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(sequences.size(), 4u);
  for (const auto& [universe, numbers] : sequences) {
    SCOPED_TRACE("universe " + std::to_string(universe));
    EXPECT_EQ(numbers, one_to_six);
  }
}

TEST_F(OutputTools, QuickOffOnLeavesExactlyOneGenerator) {
  engine_.toggle_ai();
  start();
  const auto steady = [&] { return engine_.background_threads() == 2; };  // the link and one generator
  ASSERT_TRUE(host_.pump_until(steady));
  engine_.toggle_ai();
  engine_.toggle_ai();
  engine_.stop_app();
  start();  // STOP and START during the generator's pause
  engine_.toggle_ai();
  engine_.toggle_ai();
  ASSERT_TRUE(host_.pump_until(steady));
  host_.pump_until([] { return false; }, 100ms);
  EXPECT_TRUE(steady());
}

TEST_F(OutputTools, SwitchingOffWhileStoppedSendsNothing) {
  engine_.toggle_ai();
  engine_.toggle_ai();
  EXPECT_FALSE(wire_.output.next(100ms).has_value());
  EXPECT_EQ(host_.log_lines(), (std::vector<std::string>{"RU Dovuro: STARTED", "RU Dovuro: STOPPING..."}));
}

TEST_F(OutputTools, BlackoutWhileStoppedUsesAShortLivedSender) {
  engine_.settings().monitor_net.store(3);
  engine_.settings().monitor_sub.store(2);
  engine_.do_uni_blackout(15, "127.0.0.1");
  ASSERT_TRUE(host_.pump_until([&] { return host_.count_lines("Blackout: Done.") == 1; }));
  EXPECT_EQ(host_.log_lines().front(), "Blackout: Sending ALL 0 to Universe 559 (0.5s)...");
  const auto sent = decode_all(wire_.output.drain(50ms));
  ASSERT_GE(sent.size(), 10u);
  EXPECT_LE(sent.size(), 13u);
  EXPECT_EQ(sent.front().sequence, 1) << "a sender of its own counts from 1";
  for (const auto& frame : sent) {
    EXPECT_EQ(frame.universe, 559);
    EXPECT_TRUE(frame.all_zero());
  }
  EXPECT_EQ(engine_.settings().target_uni.load(), 0) << "the selection stays";
}

TEST_F(OutputTools, BlackoutWhileRunningUsesTheRunsSender) {
  start();
  engine_.do_uni_blackout(5, "127.0.0.1");
  ASSERT_TRUE(host_.pump_until([&] { return host_.count_lines("Blackout: Done.") == 1; }));
  engine_.do_uni_blackout(5, "127.0.0.1");
  ASSERT_TRUE(host_.pump_until([&] { return host_.count_lines("Blackout: Done.") == 2; }));
  const auto sent = decode_all(wire_.output.drain(50ms));
  ASSERT_GE(sent.size(), 2u);
  for (std::size_t i = 1; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].source_port, sent[0].source_port) << "one sender for the run";
    EXPECT_EQ(sent[i].sequence, static_cast<std::uint8_t>(sent[i - 1].sequence + 1)) << "its counter runs on";
  }
}

// Art-Net 4 expects ArtDmx from port 6454: an Art-Net run sends from its listening socket.
TEST_F(OutputTools, TheRunsArtDmxLeavesFromTheArtNetListeningPort) {
  start("127.0.0.1", Protocol::ArtNet);
  engine_.do_uni_blackout(1, "127.0.0.1");
  ASSERT_TRUE(host_.pump_until([&] { return host_.count_lines("Blackout: Done.") == 1; }));
  const auto sent = decode_all(wire_.output.drain(50ms));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().source_port, wire_.artnet_port);
  engine_.stop_app();
}

TEST_F(OutputTools, HighlightFlashesOnePixelAndStopEndsIt) {
  struct Case {
    int start_ch;
    std::vector<std::size_t> lit;  // 0-based channel indices at 255
  };
  const Case cases[] = {{509, {508, 509, 510, 511}},  // RGBW pixel 127: channels 509-512
                        {513, {}}};                   // RGBW pixel 128: nothing within 512
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start_ch);
    start();
    engine_.highlight(c.start_ch, 4, "127.0.0.1");
    // Counted, not taken as the last line: the start worker's own line may still come after it.
    EXPECT_EQ(host_.count_lines("Highlight: Flashing Ch " + std::to_string(c.start_ch) + " (3s)"), 1u);
    ASSERT_TRUE(wire_.output.next().has_value());
    host_.pump_until([] { return false; }, 250ms);
    engine_.stop_app();
    const auto sent = decode_all(wire_.output.drain(150ms));
    ASSERT_FALSE(sent.empty());
    for (const auto& frame : sent) {
      for (std::size_t ch = 0; ch < DMX_CHANNELS; ++ch) {
        const bool lit = std::ranges::find(c.lit, ch) != c.lit.end();
        ASSERT_EQ(frame.channels[ch], lit ? 255 : 0)
            << "channel index " << ch << ": no closing zero frames after STOP";
      }
    }
    EXPECT_FALSE(wire_.output.next(150ms).has_value());
  }
}

// Net 129 and above name universes 32768-65535, beyond the 15-bit Port-Address: a node
// that ignores the top bit would take them for universes 0-32767.
TEST_F(OutputTools, OneShotsBeyondTheLastPortAddressSendNothing) {
  struct Case {
    const char* name;
    std::int64_t net;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"blackout, Net 129",
       129,
       {"Blackout: Sending ALL 0 to Universe 32773 (0.5s)...",
        "Blackout: Universe 32773 does not exist; nothing sent."}},
      {"highlight, Net 129", 129, {"Highlight: Universe 32768 does not exist; nothing sent."}},
      {"highlight, Net 256", 256, {"Highlight: Universe 65280 does not exist; nothing sent."}},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.settings().monitor_net.store(c.net);
    const auto before = host_.log_lines().size();
    if (std::string(c.name).starts_with("blackout")) {
      engine_.do_uni_blackout(5, "127.0.0.1");
    } else {
      engine_.highlight(1, 3, "127.0.0.1");
    }
    const auto lines = host_.log_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              c.logged);
    EXPECT_FALSE(wire_.output.next(150ms).has_value());
  }
}

TEST_F(OutputTools, HighlightWithAnUnreadableNetSaysNothingWasSent) {
  engine_.settings().monitor_net.store(std::nullopt);
  start();
  engine_.highlight(1, 3, "127.0.0.1");
  EXPECT_EQ(host_.count_lines("Highlight: Net is not a number; nothing sent."), 1u);
  EXPECT_EQ(host_.count_lines("Highlight: Flashing Ch 1 (3s)"), 0u);
  EXPECT_FALSE(wire_.output.next(150ms).has_value());
}

// Amount typed with a slip of the finger: the generator drives the universes that exist up
// to the last Port-Address, not every 16-bit universe, and says how many it drives.
TEST_F(OutputTools, GeneratorStopsAtTheLastPortAddressAndSaysHowManyItDrives) {
  struct Case {
    const char* name;
    std::int64_t net, sub, uni, amount;
    std::vector<UniverseId> driven;  // first and last
    UniverseId beyond;               // not driven
    std::string logged;
  };
  const Case cases[] = {
      {"near the end", 128, 15, 14, 5, {32766, 32767}, 32768,
       "RU Dovuro: driving 2 universes (32766 to 32767), not the 5 of Amount: Art-Net universes end at 32767."},
      {"a typo in Amount", 1, 0, 0, 3000000000LL, {0, 32767}, 32768,
       "RU Dovuro: driving 32768 universes (0 to 32767), not the 3000000000 of Amount: Art-Net universes end at "
       "32767."},
      {"Net 129", 129, 0, 0, 1, {}, 32768, "RU Dovuro: Universe 32768 does not exist; nothing sent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    testing::Wire wire;
    LumivaneEngine engine(host, wire.options());
    engine.settings().monitor_net.store(c.net);
    engine.settings().monitor_sub.store(c.sub);
    engine.settings().target_uni.store(c.uni);
    engine.output_settings().ai_amount.store(c.amount);
    engine.toggle_ai();
    ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::ArtNet));
    ASSERT_TRUE(host.pump_until([&] { return host.count_lines(c.logged) == 1; }))
        << ::testing::PrintToString(host.log_lines());
    // Under wine a datagram costs the receiving thread more than the sending one, so of a
    // pass of 32768 the receive buffer keeps only the start: the last universe's frame
    // would arrive only by luck.
    const bool whole_pass_arrives = !(testing::under_wine() && c.amount > 1000);
    for (const UniverseId universe : c.driven) {
      if (!whole_pass_arrives) break;
      EXPECT_TRUE(host.pump_until([&] { return engine.state().cached_frame(universe).has_value(); }))
          << universe;
    }
    if (!c.driven.empty()) {
      // A whole pass has been stored: the universe after the last would be by now.
      EXPECT_FALSE(engine.state().cached_frame(c.beyond).has_value());
    }
    host.pump_until([] { return false; }, 100ms);
    EXPECT_EQ(host.count_lines(c.logged), 1u) << "said once, not at every pass";
    engine.stop_app();
    if (c.driven.empty()) {
      EXPECT_TRUE(wire.output.drain(100ms).empty());
    }
  }
}

TEST_F(OutputTools, HighlightWhileStoppedOnlyLogs) {
  engine_.highlight(1, 3, "127.0.0.1");
  EXPECT_EQ(host_.log_lines(), std::vector<std::string>{"Highlight: Flashing Ch 1 (3s)"});
  EXPECT_FALSE(wire_.output.next(200ms).has_value());
}

}  // namespace
}  // namespace lumivane
