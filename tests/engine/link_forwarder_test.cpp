// SPDX-License-Identifier: Apache-2.0
#include "engine/link_forwarder.h"

#include <algorithm>
#include <thread>

#include "engine_fixture.h"
#include "wire/link_frame.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::Captured;
using testing::peer_packet;

using LinkForwarder = testing::EngineFixture;

// Turns captured frames into the universe numbers they carry, in arrival order. The first two
// bytes are the number, high byte first: 0, 12 gives 12 and 1, 44 gives 1 * 256 + 44 = 300. A
// frame of the wrong size records a failure, but the loop goes on.
std::vector<UniverseId> universes_of(const std::vector<Captured>& frames) {
  std::vector<UniverseId> universes;
  for (const auto& frame : frames) {
    EXPECT_EQ(frame.bytes.size(), LINK_FRAME_SIZE);
    universes.push_back(static_cast<UniverseId>(frame.bytes[0] << 8 | frame.bytes[1]));  // BE
  }
  return universes;
}

TEST_F(LinkForwarder, ForwardsWhatArrivesAsLinkFrames) {
  start();
  // A line in the log shows the run has got going before any traffic is sent to it.
  ASSERT_TRUE(host_.pump_until([&] { return !wire_.lines().empty(); }));
  deliver_until(peer_packet("artdmx_len4_255_128_0"), wire_.artnet_port,
                [&] { return engine_.state().cached_frame(3).has_value(); });
  // Frames are read until one carries universe 3 in its low byte or none comes in time. An empty
  // result ends the loop too, so the assertion after it tells the two apart.
  std::optional<Captured> frame;
  while ((frame = wire_.link.next()) && frame->bytes[1] != 3) {
  }
  ASSERT_TRUE(frame.has_value());
  // The comparison covers the whole frame, so the high universe byte and every channel after the
  // first two must be zero, although the datagram held only four levels.
  std::vector<std::uint8_t> expected(LINK_FRAME_SIZE, 0);
  expected[1] = 3;  // universe 3, BE
  expected[2] = 255;
  expected[3] = 128;
  EXPECT_EQ(frame->bytes, expected);
  EXPECT_TRUE(std::ranges::count(wire_.lines(), "[System] External Link: Binary Mode Started -> 127.0.0.1:" +
                                                    std::to_string(wire_.link.port())) == 1);
}

// The same path with the other protocol. The levels must follow the universe number directly,
// without the start code that E1.31 puts before them, and the seventh byte shows that zero padding
// begins right after the fourth level.
TEST_F(LinkForwarder, ForwardsSacnData) {
  start("127.0.0.1", Protocol::sACN);
  deliver_until(peer_packet("e131_universe7_pvc5_10_20_30_40"), wire_.sacn_port,
                [&] { return engine_.state().cached_frame(7).has_value(); });
  std::optional<Captured> frame;
  while ((frame = wire_.link.next()) && frame->bytes[1] != 7) {
  }
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(std::vector<std::uint8_t>(frame->bytes.begin(), frame->bytes.begin() + 7),
            (std::vector<std::uint8_t>{0, 7, 10, 20, 30, 40, 0}));
}

// The cache is filled out of numerical order before START, so sorting by number would give 3, 5,
// 12 and fail. Frames of both runs land in one capture and are checked as one sequence, so the
// first run must also end on a whole pass.
TEST_F(LinkForwarder, KeepsFirstStoredOrderWithOneForwarderAcrossQuickRestarts) {
  engine_.state().store_frame(5, DmxFrame::zeros(1));
  engine_.state().store_frame(3, DmxFrame::zeros(1));
  engine_.state().store_frame(12, DmxFrame::zeros(1));
  engine_.state().store_frame(5, DmxFrame::zeros(2));  // an update does not move it
  start();
  engine_.stop_app();
  start();  // within a few milliseconds of the STOP
  // The predicate is never true, so this just keeps the host's events going for 200 ms while the
  // second run sends.
  host_.pump_until([] { return false; }, 200ms);
  engine_.stop_app();
  const auto universes = universes_of(wire_.link.drain());
  // Six frames are two whole passes of three, enough for the order to be seen repeating.
  ASSERT_GE(universes.size(), 6u);
  const std::vector<UniverseId> order = {5, 3, 12};
  // Passes never interleave: a second forwarder would put a universe out of turn.
  const auto first = std::ranges::find(universes, 5) - universes.begin();
  // Counting starts at the first 5 seen. If that is index 0, index 4 gives 4 % 3 = 1 and must be
  // universe 3.
  for (std::size_t i = static_cast<std::size_t>(first); i < universes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(universes[i], order[(i - static_cast<std::size_t>(first)) % 3]);
  }
}

// One frame is awaited before STOP, since silence afterwards would prove nothing if the link had
// never sent.
TEST_F(LinkForwarder, NothingLeavesAfterStop) {
  engine_.state().store_frame(1, DmxFrame::zeros(1));
  start();
  ASSERT_TRUE(wire_.link.next().has_value());
  engine_.stop_app();
  wire_.link.drain(50ms);  // at most the pass under way
  EXPECT_FALSE(wire_.link.next(100ms).has_value());
}

// A cache nobody changes is re-sent once a round instead of every 16 ms, and a change
// ends the link's sleep: the new universe goes out, the old one with it.
TEST_F(LinkForwarder, AnUnchangedCacheSleepsUntilAChange) {
  engine_.state().store_frame(1, DmxFrame::zeros(1));
  start();
  ASSERT_TRUE(wire_.link.next().has_value());
  // The passes before the link sees nothing changing, then silence until the round.
  const auto before_quiet = wire_.link.drain(300ms);
  // With one universe cached each frame is a pass of its own, so this bounds the passes made
  // before the link goes quiet.
  EXPECT_LE(before_quiet.size(), 10u);
  const auto round = wire_.link.next(3000ms);
  ASSERT_TRUE(round.has_value()) << "the round re-sends an unchanged cache";
  EXPECT_EQ(universes_of({*round}), std::vector<UniverseId>{1});
  EXPECT_FALSE(wire_.link.next(300ms).has_value()) << "at the 16 ms pace some 18 passes would have gone";

  engine_.state().store_frame(2, DmxFrame::zeros(1));
  std::vector<UniverseId> sent;
  // Two frames make the pass after the change. Sending only the changed universe would put 2 first
  // and fail the order check below.
  while (sent.size() < 2) {
    const auto frame = wire_.link.next(3000ms);
    ASSERT_TRUE(frame.has_value()) << "the change woke the link";
    sent.push_back(universes_of({*frame})[0]);
  }
  EXPECT_EQ(sent, (std::vector<UniverseId>{1, 2})) << "a whole pass in first-stored order";
}

// Runs the sender loop directly, without an engine, so that the cost of a pass comes from a
// made-up clock and not from the machine's speed.
TEST(LinkCadence, APassCostingMoreThanTheIntervalIsLoggedOnce) {
  const auto state = std::make_shared<MonitorState>();
  state->store_frame(1, DmxFrame::zeros(1));
  testing::UdpCapture visualiser;
  const auto run = std::make_shared<RunControl>();
  const RunTicket ticket = run->begin_run();
  std::mutex lines_lock;
  std::vector<std::string> lines;
  double cpu = 0;  // every reading 20 ms on: each pass costs 20 ms
  // The thread uses this function's locals by reference, so it has to be joined before they go out
  // of scope. The log lines are shared with the test and need the lock; the clock value is touched
  // by the forwarder alone.
  std::thread forwarder([&] {
    _binary_sender_loop({.run = run,
                         .ticket = ticket,
                         .state = state,
                         .target = {"127.0.0.1", std::to_string(visualiser.port())},
                         .diagnostics = [](const std::string&) {},
                         .pass_lock = std::make_shared<std::mutex>(),
                         .system_log =
                             [&](const std::string& line) {
                               const std::lock_guard lock(lines_lock);
                               lines.push_back(line);
                             },
                         .pass_clock = [&] { return cpu += 0.020; }});
  });
  // Three passes are over the limit, yet one line is expected. A fatal assertion here would return
  // with the thread still joinable, which terminates the program, hence EXPECT.
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(visualiser.next().has_value());
  // The run has to end before the join, because the loop goes on for as long as the run does.
  run->end_run();
  forwarder.join();
  const std::lock_guard lock(lines_lock);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "External Link: a pass of 1 datagrams (1 universes cached) took 20.0 ms; "
                       "passes are now further apart than 16 ms."}));
}

// The port text must be refused as a whole, not read up to the letter as port 90. The missing
// start line shows that the link never began, and the engine still runs: a bad link target does
// not keep the monitor from starting.
TEST_F(LinkForwarder, PortTextWithALetterForwardsNothing) {
  host_.set_link_target({"127.0.0.1", "90a0"});
  engine_.state().store_frame(1, DmxFrame::zeros(1));
  start();
  EXPECT_FALSE(wire_.link.next(200ms).has_value());
  for (const auto& line : wire_.lines()) EXPECT_EQ(line.find("Binary Mode Started"), std::string::npos);
  EXPECT_TRUE(engine_.is_running());
}

}  // namespace
}  // namespace lumivane
