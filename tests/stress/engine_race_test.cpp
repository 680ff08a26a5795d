// SPDX-License-Identifier: Apache-2.0
// Races between the user-interface thread's START and STOP and the engine's background
// threads, on real loopback sockets. Each test repeats its race many times with the
// timing shifted a little on each round, and judges the outcome by what left the
// machine and by what is still running, never by how long anything took.

#include <algorithm>
#include <map>
#include <set>
#include <variant>

#include "output/pattern_generator.h"
#include "stress_fixture.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::Collected;
using testing::FakeHost;
using testing::ProcessCounters;
using testing::send_to_loopback;

using EngineRace = testing::StressFixture;

struct ProtocolCase {
  const char* name;
  Protocol protocol;
};

const ProtocolCase BOTH_PROTOCOLS[] = {{"Art-Net", Protocol::ArtNet}, {"sACN", Protocol::sACN}};

std::string listening_line(const ProtocolCase& c, const testing::Wire& wire) {
  if (c.protocol == Protocol::ArtNet)
    return "[ArtNet] Listening on 127.0.0.1:" + std::to_string(wire.artnet_port);
  return "[sACN] Listening on 127.0.0.1:" + std::to_string(wire.sacn_port);
}

// An ArtDmx as a console sends it: Length 512, the given level on every channel.
std::vector<std::uint8_t> artdmx(UniverseId universe, std::uint8_t level) {
  const std::vector<std::uint8_t> channels(DMX_CHANNELS, level);
  const auto datagram = encode_artdmx(0, universe, channels);
  return {datagram.begin(), datagram.end()};
}

// The shifts between two calls that the rounds go through: none, a yield, a short sleep,
// and one turn of the user-interface thread's queue.
void shift(FakeHost& host, int round) {
  switch (round % 4) {
    case 0:
      break;
    case 1:
      std::this_thread::yield();
      break;
    case 2:
      std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 7)));
      break;
    default:
      host.pump();
      break;
  }
}

TEST_F(EngineRace, StartPressedTwiceBeforeItsWorkerRanMakesOneRunEveryTime) {
  constexpr std::size_t ROUNDS = 20;
  for (const auto& c : BOTH_PROTOCOLS) {
    SCOPED_TRACE(c.name);
    const auto baseline = ProcessCounters::now();
    const std::string starting =
        "Starting " + std::string(protocol_text(c.protocol)) + " Monitor on 127.0.0.1...";
    const std::size_t starts_before = host_.count_lines(starting);
    const int refreshes_before = host_.refresh_starts();
    const std::size_t listening_before = diagnostics_count(listening_line(c, wire_));
    for (std::size_t round = 0; round < ROUNDS; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(engine().start_app("127.0.0.1", c.protocol));
      ASSERT_FALSE(engine().start_app("127.0.0.1", c.protocol)) << "accepted before its worker ran";
      ASSERT_TRUE(host_.pump_until([&] { return engine().is_running(); }));
      ASSERT_FALSE(engine().start_app("127.0.0.1", c.protocol)) << "accepted while running";
      ASSERT_TRUE(engine().output_sender() != nullptr || engine().sacn_output() != nullptr);
      ASSERT_TRUE(host_.pump_until(
          [&] { return diagnostics_count(listening_line(c, wire_)) == listening_before + round + 1; }));
      shift(host_, static_cast<int>(round));
      engine().stop_app();
    }
    ASSERT_TRUE(settle_to_threads(0));
    EXPECT_EQ(host_.count_lines(starting), starts_before + ROUNDS) << "one start worker per accepted START";
    EXPECT_EQ(diagnostics_count(listening_line(c, wire_)), listening_before + ROUNDS)
        << "one receiver per run";
    EXPECT_EQ(host_.refresh_starts(), refreshes_before + static_cast<int>(ROUNDS))
        << "one user-interface part";
    EXPECT_TRUE(back_to(baseline)) << "every run's receiver, sender and link are gone";
  }
  EXPECT_EQ(diagnostics_count("[System] External Link: Binary Mode Started -> 127.0.0.1:" +
                              std::to_string(link_.port())),
            2 * ROUNDS)
      << "one link thread per run";
}

TEST_F(EngineRace, StopBeforeTheStartWorkerStoredItsReceiverLeavesNothingRunning) {
  constexpr int ROUNDS = 40;
  for (const auto& c : BOTH_PROTOCOLS) {
    SCOPED_TRACE(c.name);
    const auto baseline = ProcessCounters::now();
    const std::size_t listening_before = diagnostics_count(listening_line(c, wire_));
    for (int round = 0; round < ROUNDS; ++round) {
      ASSERT_TRUE(engine().start_app("127.0.0.1", c.protocol)) << round;
      shift(host_, round);
      engine().stop_app();
    }
    // Every worker built and started its receiver, found its run stopped and stopped it;
    // the user-interface parts they posted arrive late and must start nothing.
    ASSERT_TRUE(host_.pump_until([&] {
      return diagnostics_count(listening_line(c, wire_)) == listening_before + ROUNDS &&
             engine().background_threads() == 0;
    }));
    host_.pump();
    EXPECT_FALSE(engine().is_running());
    EXPECT_FALSE(host_.shown_running());
    EXPECT_TRUE(engine().output_sender() == nullptr && engine().sacn_output() == nullptr);
    EXPECT_TRUE(back_to(baseline)) << "a receiver left running keeps its thread and sockets";
  }

  for (int i = 0; i < 5; ++i) send_to_loopback(wire_.artnet_port, artdmx(3, 9));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(engine().state().cached_frame(3).has_value()) << "nothing listens between runs";

  start();
  for (int i = 0; i < 200 && !engine().state().cached_frame(3); ++i) {
    send_to_loopback(wire_.artnet_port, artdmx(3, 9));
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(engine().state().cached_frame(3).has_value()) << "and a START after all that works";
}

std::vector<UniverseId> link_universes(const std::vector<Collected>& datagrams) {
  std::vector<UniverseId> universes;
  for (const auto& datagram : datagrams) {
    universes.push_back(static_cast<UniverseId>(datagram.bytes[0] << 8 | datagram.bytes[1]));  // BE
  }
  return universes;
}

TEST_F(EngineRace, StopStartWithinMillisecondsLeavesOneForwarderSendingWholePasses) {
  // Sixteen universes in a first-stored order that is not numeric, each with its own level.
  const std::vector<UniverseId> order = {9, 2, 300, 0, 15, 16, 1, 4096, 7, 65535, 3, 12, 5, 100, 8, 11};
  for (std::size_t i = 0; i < order.size(); ++i) {
    engine().state().store_frame(order[i],
                                 DmxFrame(std::vector<std::uint8_t>(3, static_cast<std::uint8_t>(i + 1))));
  }
  constexpr int ROUNDS = 15;
  start();
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(link_.wait_for_count(link_.count() + 2 * order.size())) << "the link forwards";
    engine().stop_app();
    shift(host_, round);
    start();
    // The forwarder of the run just stopped ends even though the flag is set again.
    ASSERT_TRUE(settle_to_threads(1)) << "two forwarders";
  }
  ASSERT_TRUE(link_.wait_for_count(link_.count() + 2 * order.size()));
  engine().stop_app();
  ASSERT_TRUE(settle_to_threads(0));

  const auto datagrams = link_.settle();
  const auto universes = link_universes(datagrams);
  ASSERT_EQ(universes.size() % order.size(), 0u) << "a pass was cut short or doubled";
  for (std::size_t i = 0; i < universes.size(); ++i) {
    ASSERT_EQ(universes[i], order[i % order.size()]) << "datagram " << i << ": passes interleaved";
    ASSERT_EQ(datagrams[i].bytes.size(), LINK_FRAME_SIZE);
    const auto level = static_cast<std::uint8_t>(i % order.size() + 1);
    ASSERT_EQ(datagrams[i].bytes[2], level);
    ASSERT_EQ(datagrams[i].bytes[5], 0) << "zeros after the frame's three channels";
  }
}

// A forwarder's first pass sends the whole cache, which over a big cache takes longer than
// the 16 ms pause. STOP and START in the middle of one leave the stopped run's forwarder
// finishing its pass while the new run's forwarder begins; the two must still not
// interleave. Every pass goes in first-stored order (here universe order) and later
// passes go on round the cache where the previous one stopped, so the universes arrive
// in runs of consecutive numbers: two passes interleaved would break a run up.
TEST_F(EngineRace, AStoppedRunsLongPassNeverInterleavesWithTheNextRuns) {
  constexpr std::size_t UNIVERSES = 16384;
  constexpr int RESTARTS = 4;
  testing::DatagramCollector link(2, 64 * 1024 * 1024);  // the universe field is all that is looked at
  host_.set_link_target({"127.0.0.1", std::to_string(link.port())});
  for (std::size_t u = 0; u < UNIVERSES; ++u)
    engine().state().store_frame(static_cast<UniverseId>(u), DmxFrame::zeros(1));
  std::size_t before_start = link.count();
  start();
  for (int round = 0; round < RESTARTS; ++round) {
    SCOPED_TRACE(round);
    // Into the new run's first pass: what is left of the stopped run's pass is less than
    // a whole cache.
    ASSERT_TRUE(link.wait_for_count(before_start + UNIVERSES + UNIVERSES / 16));
    engine().stop_app();
    before_start = link.count();
    start();
    ASSERT_TRUE(settle_to_threads(1)) << "two forwarders";
  }
  ASSERT_TRUE(link.wait_for_count(before_start + 2 * UNIVERSES));
  engine().stop_app();
  ASSERT_TRUE(settle_to_threads(0));

  const auto universes = link_universes(link.settle());
  if (link.dropped() > 0)
    GTEST_SKIP() << link.dropped() << " link datagrams lost to a full queue; nothing to judge";
  int whole_passes = 0;
  std::size_t run_start = 0;
  for (std::size_t i = 1; i <= universes.size(); ++i) {
    if (i < universes.size() && universes[i] > universes[i - 1]) {
      ASSERT_EQ(universes[i], universes[i - 1] + 1) << "datagram " << i << ": passes interleaved";
      continue;
    }
    if (universes[run_start] == 0 && i - run_start == UNIVERSES) ++whole_passes;
    run_start = i;
  }
  EXPECT_GE(whole_passes, RESTARTS + 1) << "each run's first pass sends the whole cache in order";
}

struct SentDmx {
  std::uint16_t source_port;
  std::uint8_t sequence;
  UniverseId universe;
  std::vector<std::uint8_t> channels;
  bool all_zero() const {
    return std::ranges::all_of(channels, [](std::uint8_t v) { return v == 0; });
  }
};

// Loopback queues a datagram at the receiver before its send returns, and a closed sender
// sends nothing more, so a mark sent by the test right after STOP comes after every
// datagram of the run that STOP ended.
constexpr std::uint8_t RUN_MARK = 'M';

void mark_end_of_run(const testing::DatagramCollector& collector) {
  send_to_loopback(collector.port(), {RUN_MARK});
}

bool is_run_mark(const Collected& datagram) { return datagram.bytes == std::vector<std::uint8_t>{RUN_MARK}; }

// Waits until `ended_runs` marks arrived and then `n` datagrams of the run after them.
// Counting from the collector's total instead would let the tail of the run before,
// still on its way to the collector, stand in for the new run's datagrams.
bool wait_for_current_run(const testing::DatagramCollector& collector, std::size_t ended_runs,
                          std::size_t n) {
  return collector.wait_until([&](const std::vector<Collected>& all) {
    const auto marks = static_cast<std::size_t>(std::ranges::count_if(all, is_run_mark));
    if (marks < ended_runs) return false;
    const auto last_mark = std::ranges::find_if(all.rbegin(), all.rend(), is_run_mark);
    return static_cast<std::size_t>(last_mark - all.rbegin()) >= n;
  });
}

// What each run's sender sent, run by run, failing when a run's datagrams do not all come
// from one sender numbering each universe 1, 2, 3, ... without gap or repeat, or do not go out whole.
std::vector<std::vector<SentDmx>> per_run(const std::vector<Collected>& datagrams) {
  std::vector<std::vector<SentDmx>> runs(1);
  for (const auto& datagram : datagrams) {
    if (is_run_mark(datagram)) {
      runs.emplace_back();
      continue;
    }
    EXPECT_EQ(datagram.bytes.size(), ARTDMX_SENT_SIZE) << "every datagram goes out whole";
    const auto packet = decode_artnet(datagram.bytes);
    const auto* dmx = std::get_if<ArtDmxView>(&packet);
    if (dmx == nullptr) {
      ADD_FAILURE() << "not an ArtDmx";
      continue;
    }
    auto& run = runs.back();
    EXPECT_TRUE(run.empty() || run.front().source_port == datagram.source_port) << "two senders in one run";
    const auto earlier_on_universe =
        std::ranges::count(run, dmx->universe, &SentDmx::universe);  // each universe counts 1, 2, ... 255, 1
    EXPECT_EQ(datagram.bytes[ARTDMX_SEQUENCE_OFFSET], static_cast<std::uint8_t>(earlier_on_universe % 255 + 1))
        << "run " << runs.size() - 1 << ", datagram " << run.size();
    run.push_back({datagram.source_port, datagram.bytes[ARTDMX_SEQUENCE_OFFSET], dmx->universe,
                   std::vector<std::uint8_t>(dmx->channels.begin(), dmx->channels.end())});
  }
  EXPECT_TRUE(runs.back().empty()) << "sent after the last run ended";
  runs.pop_back();
  return runs;
}

TEST_F(EngineRace, StopStartWithinMillisecondsLeavesOneGeneratorStartingAtPhaseZero) {
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (std::size_t slot = 0; slot < colours.size(); ++slot)
    engine().output_settings().set_palette_slot(slot, colours[slot]);
  engine().output_settings().ai_width.store(1.0);
  engine().output_settings().ai_speed.store(20.0);  // one pixel further on every pass
  engine().output_settings().ai_amount.store(4);
  engine().settings().target_uni.store(10);
  const std::vector<UniverseId> universes = {10, 11, 12, 13};
  ASSERT_TRUE(engine().toggle_ai());

  constexpr int ROUNDS = 12;
  start();
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(wait_for_current_run(output_, round, 2 * universes.size())) << "the generator sends";
    engine().stop_app();
    mark_end_of_run(output_);
    shift(host_, round);
    start();
    ASSERT_TRUE(settle_to_threads(2)) << "the link and one generator";
  }
  ASSERT_TRUE(wait_for_current_run(output_, ROUNDS, 2 * universes.size()));
  engine().stop_app();
  mark_end_of_run(output_);
  ASSERT_TRUE(settle_to_threads(0));

  const auto runs = per_run(output_.settle());
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(ROUNDS + 1)) << "one output sender per run";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    const auto& run = runs[r];
    ASSERT_EQ(run.size() % universes.size(), 0u) << "a pass went to some universes only";
    const std::size_t passes = run.size() / universes.size();
    ASSERT_GE(passes, 3u) << "at least two pattern passes and STOP's zero frames";
    double t = 0.0;
    for (std::size_t p = 0; p < passes; ++p) {
      SCOPED_TRACE("pass " + std::to_string(p));
      const bool last = p + 1 == passes;
      const auto expected = band_frame(colours, 1.0, false, t);
      t = next_phase(t, 20.0, colours.size());
      for (std::size_t u = 0; u < universes.size(); ++u) {
        const auto& one = run[p * universes.size() + u];
        ASSERT_EQ(one.universe, universes[u]);
        if (last) {
          ASSERT_TRUE(one.all_zero()) << "STOP's zero frames end every run, and nothing follows them";
        } else {
          ASSERT_TRUE(std::ranges::equal(one.channels, expected))
              << "not the pattern's next phase: two generators";
        }
      }
    }
  }
}

TEST_F(EngineRace, ClosingTheRunsSenderUnderFourSendingThreadsOnlyFailsQuietly) {
  engine().output_settings().set_palette_slot(0, Rgb{0, 0, 200});  // channel 1 stays 0 in pattern frames
  engine().output_settings().ai_amount.store(4);
  engine().settings().target_uni.store(10);
  ASSERT_TRUE(engine().toggle_ai());
  const auto baseline = ProcessCounters::now();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    start();
    ASSERT_TRUE(output_.wait_for_count(output_.count() + 8));
    // Four threads on the run's sender: the generator, two blackouts and a highlight.
    engine().do_uni_blackout(1, "127.0.0.1");
    engine().do_uni_blackout(2, "127.0.0.1");
    engine().highlight(1, 3, "127.0.0.1");
    ASSERT_TRUE(host_.pump_until([&] { return engine().background_threads() == 5; }));
    ASSERT_TRUE(output_.wait_for_count(output_.count() + 12));
    shift(host_, round);
    engine().stop_app();
    mark_end_of_run(output_);

    // Sockets opened now take the descriptor numbers just freed; a send through a closed
    // sender that reached its old number would come from one of these ports.
    std::vector<UdpSocket> reusers(8);
    std::set<std::uint16_t> reuser_ports;
    for (auto& socket : reusers) {
      socket.bind({*parse_ipv4("127.0.0.1"), 0});
      reuser_ports.insert(socket.local_endpoint().port);
    }
    start();  // the next run's sender, made while the blackouts still try the closed one
    ASSERT_TRUE(host_.pump_until([&] { return host_.count_lines("Blackout: Done.") == 2u * (round + 1); }));
    ASSERT_TRUE(output_.wait_for_count(output_.count() + 8));
    engine().stop_app();
    mark_end_of_run(output_);
    ASSERT_TRUE(settle_to_threads(0));
    // Judged from this round's first mark on: a reuser may have the port of an earlier
    // run's sender, which sent before it closed.
    const auto all = output_.settle();
    std::size_t i = 0;
    for (std::size_t marks = 0; i < all.size() && marks < 2u * round + 1; ++i) {
      marks += is_run_mark(all[i]) ? 1 : 0;
    }
    for (; i < all.size(); ++i) {
      ASSERT_FALSE(reuser_ports.contains(all[i].source_port)) << "a send went through a reused descriptor";
    }
  }

  const auto runs = per_run(output_.settle());
  EXPECT_EQ(runs.size(), 6u) << "every run's datagrams come from its own sender, numbered without gap";
  std::map<UniverseId, int> blackout_frames;
  for (const auto& run : runs) {
    for (const auto& one : run) blackout_frames[one.universe] += one.universe < 10 ? 1 : 0;
  }
  EXPECT_GT(blackout_frames[1], 0);
  EXPECT_GT(blackout_frames[2], 0);
  EXPECT_TRUE(back_to(baseline));
}

// The window's close: the engine goes while everything it started may still be running.
TEST_F(EngineRace, DestroyingTheEngineWhileEveryThreadRunsEndsThemAll) {
  struct Moment {
    const char* name;
    bool everything_running;  // else: while the start worker builds the receiver
    bool stop_first;          // on_close: STOP, then the engine goes
  };
  const Moment moments[] = {
      {"while the start worker builds the receiver", false, false},
      {"with receiver, link, generator, blackout and highlight running", true, false},
      {"STOP, then at once the engine goes, with the tools still running", true, true},
  };
  const auto baseline = ProcessCounters::now();
  for (const auto& moment : moments) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(std::string(moment.name) + ", round " + std::to_string(round));
      FakeHost host;
      host.set_link_target({"127.0.0.1", std::to_string(link_.port())});
      auto engine = std::make_unique<LumivaneEngine>(host, options());
      std::atomic<bool> flooding{true};
      std::thread flood([&] {
        UdpSocket socket;
        const Ipv4Endpoint target{*parse_ipv4("127.0.0.1"), wire_.artnet_port};
        for (std::uint32_t i = 0; flooding.load(); ++i) {
          const auto datagram = artdmx(static_cast<UniverseId>(i % 64), static_cast<std::uint8_t>(i));
          socket.send_to(datagram, target);
          if (i % 64 == 0) std::this_thread::yield();
        }
      });

      engine->output_settings().set_palette_slot(0, Rgb{1, 2, 3});
      engine->toggle_ai();
      ASSERT_TRUE(engine->start_app("127.0.0.1", Protocol::ArtNet));
      if (moment.everything_running) {
        ASSERT_TRUE(host.pump_until([&] { return engine->is_running(); }));
        engine->do_uni_blackout(round, "127.0.0.1");
        engine->highlight(1, 4, "127.0.0.1");
        ASSERT_TRUE(host.pump_until([&] {
          return engine->background_threads() == 4 && engine->state().last_seen(63).has_value();
        })) << "link, generator, blackout, highlight and a receiver taking traffic";
        shift(host, round);
        if (moment.stop_first) engine->stop_app();
      } else {
        shift(host, round);
      }
      engine.reset();  // what is posted to the host for it now is never run

      flooding.store(false);
      flood.join();
      EXPECT_TRUE(back_to(baseline));
    }
  }
}

}  // namespace
}  // namespace lumivane
