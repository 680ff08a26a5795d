// SPDX-License-Identifier: Apache-2.0
// What the program sends in an sACN run, received by an sACN receiver written by others: the
// OLA daemon, in a network namespace of its own joined to the program's by a veth pair, with
// its E1.31 plugin patched to the universes sent. Its levels are read from its web interface.
//
// The generator's pattern arrives exactly; a snapshot held below a console's priority leaves
// the console's look, held above it replaces it exactly (not merged with it), and on release
// the daemon returns to the console as soon as the console's next packet comes, rather than
// after E1.31's 2.5 s source loss. The figures go to standard error (ctest -V shows them).
//
// olad is not installed (installing Debian's package starts it on every interface):
// tools/ola_peer_check.sh unpacks it into the build folder and runs this test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "output/pattern_generator.h"
#include "quiet_engine_options.h"
#include "support/e131_packet_builder.h"
#include "support/netns_pair.h"
#include "support/ola_daemon.h"
#include "wire/sacn_codec.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

constexpr UniverseId FIRST_GENERATED = 1;
constexpr int GENERATED_UNIVERSES = 3;
constexpr UniverseId CONSOLE_UNIVERSE = 7;
// The daemon's input ports, one per universe sent.
const std::vector<UniverseId> PATCHED = {1, 2, 3, CONSOLE_UNIVERSE};
constexpr std::uint8_t BACKUP_PRIORITY = 50;
constexpr std::uint8_t OVERRIDE_PRIORITY = 150;
// A console's usual rate, about 40 frames a second.
constexpr auto CONSOLE_INTERVAL = 25ms;
// Without Stream_Terminated a receiver keeps a source 2.5 s after its last packet (E1.31-2016
// §6.7.1). Letting go well within a second can only come from the termination; how soon is a
// figure this test prints, not a limit it sets, as a loaded machine may delay either side.
constexpr auto TERMINATION_HONOURED = 1000ms;

// The look the snapshot takes, and the one the console moves to afterwards. Some channels
// of each are higher than the other's, so a merge of the two would equal neither.
std::vector<std::uint8_t> first_look() {
  std::vector<std::uint8_t> levels(DMX_CHANNELS);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return levels;
}
std::vector<std::uint8_t> second_look() {
  std::vector<std::uint8_t> levels(DMX_CHANNELS);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 11 + 100);
  return levels;
}

std::string first_levels_text(const std::vector<std::uint8_t>& levels) {
  std::string text;
  for (std::size_t i = 0; i < std::min<std::size_t>(levels.size(), 8); ++i) text += std::to_string(levels[i]) + " ";
  return text + "... (" + std::to_string(levels.size()) + " channels)";
}

// A console on the program's side of the pair, sending CONSOLE_UNIVERSE at priority 100
// out of the veth: the daemon hears it across the pair, the program's monitor through the
// multicast loop.
class Console {
 public:
  Console() {
    socket_.bind({*parse_ipv4(NETNS_A_ADDRESS), 0});
    socket_.set_multicast_interface(*parse_ipv4(NETNS_A_ADDRESS));
    packet_.universe = CONSOLE_UNIVERSE;
    packet_.source_name = "Console";
    packet_.channels = first_look();
  }
  void show(std::vector<std::uint8_t> levels) { packet_.channels = std::move(levels); }
  // Sends the next frame when it is due.
  void tick() {
    if (Clock::now() < next_) return;
    socket_.send_to(packet_.build(), {from_host_order(sacn_multicast_group(CONSOLE_UNIVERSE)), SACN_PORT});
    ++packet_.sequence;
    last_sent_ = Clock::now();
    next_ = last_sent_ + CONSOLE_INTERVAL;
  }
  const Cid& cid() const { return packet_.cid; }
  Clock::time_point last_sent() const { return last_sent_; }

 private:
  UdpSocket socket_;
  testing::E131Packet packet_;
  Clock::time_point next_{};
  Clock::time_point last_sent_{};
};

// The program's own packets on CONSOLE_UNIVERSE, as they leave: a socket of its own in the
// group hears them through the multicast loop at the moment they are sent.
class HoldWatch {
 public:
  explicit HoldWatch(const Cid& console) : console_(console) {
    socket_.enable_address_reuse();
    socket_.bind({Ipv4Address{}, SACN_PORT});
    joined_ = !socket_.join_group(from_host_order(sacn_multicast_group(CONSOLE_UNIVERSE)),
                                  *parse_ipv4(NETNS_A_ADDRESS));
  }
  bool joined() const { return joined_; }
  // Reads what has come; counts the held packets at `priority` and notes when the first
  // termination at that priority arrived. A universe is terminated at the priority it was
  // sent at, so an earlier hold's terminations, still queued, are not taken for this one's.
  void drain(std::uint8_t priority) {
    ReceivedDatagram datagram;
    while (!socket_.try_receive(buffer_, datagram)) {
      const SacnPacket decoded = decode_sacn({buffer_.data(), datagram.size});
      const auto* data = std::get_if<SacnDataPacket>(&decoded);
      if (!data || data->cid == console_ || data->universe != CONSOLE_UNIVERSE || data->priority != priority)
        continue;
      if (!data->terminated()) {
        ++held;
      } else if (!first_termination) {
        first_termination = Clock::now();
      }
    }
  }
  void reset() {
    held = 0;
    first_termination.reset();
  }

  int held = 0;
  std::optional<Clock::time_point> first_termination;

 private:
  Cid console_;
  UdpSocket socket_;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(2048);
  bool joined_ = false;
};

std::optional<std::vector<std::uint8_t>> daemon_levels(UniverseId universe) {
  return testing::ola_levels(NETNS_B_ADDRESS, universe);
}

// Side A: the program on 2.0.0.1 in an sACN run, with the console beside it.
std::string program_side(const std::function<void()>&) {
  // However this side ends, the daemon is told to end too, so side B returns.
  struct QuitDaemon {
    ~QuitDaemon() { testing::ask_ola_to_quit(NETNS_B_ADDRESS); }
  } quit_daemon;

  testing::FakeHost host;
  LumivaneEngine engine(host, testing::quiet_engine_options());
  MonitorState& state = engine.state();
  Console console;
  HoldWatch watch(console.cid());
  if (!watch.joined()) return "cannot join the console universe's group";
  const auto wait = [&](const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return host.pump_until([&] { console.tick(); return done(); }, timeout);
  };

  // The generator, still: three colours faded into each other, not moving.
  const std::vector<Rgb> colours = {{255, 128, 0}, {0, 64, 255}, {20, 200, 90}};
  for (std::size_t slot = 0; slot < colours.size(); ++slot) engine.output_settings().set_palette_slot(slot, colours[slot]);
  engine.output_settings().ai_speed.store(0.0);
  engine.output_settings().ai_fade.store(true);
  engine.output_settings().ai_amount.store(GENERATED_UNIVERSES);
  engine.settings().monitor_net.store(1);
  engine.settings().target_uni.store(FIRST_GENERATED);
  engine.toggle_ai();
  if (!engine.start_app(NETNS_A_ADDRESS, Protocol::sACN)) return "START refused";
  if (!wait([&] { return engine.is_running() && engine.sacn_output() != nullptr; }, 5000ms))
    return "the run has no sACN output";

  const auto pattern = band_frame(colours, engine.output_settings().ai_width.load(), true, 0.0);
  const std::vector<std::uint8_t> generated(pattern.begin(), pattern.end());
  const auto daemon_has = [&](UniverseId universe, const std::vector<std::uint8_t>& levels) {
    return daemon_levels(universe) == levels;
  };
  for (int i = 0; i < GENERATED_UNIVERSES; ++i) {
    const auto universe = static_cast<UniverseId>(FIRST_GENERATED + i);
    if (!wait([&] { return daemon_has(universe, generated); }, 10000ms)) {
      const auto seen = daemon_levels(universe);
      return "the daemon's universe " + std::to_string(universe) + " is not the generator's pattern: " +
             (seen ? first_levels_text(*seen) : "no answer");
    }
  }
  std::fprintf(stderr, "OLA daemon: generator levels exact on universes 1-3: %s\n",
               first_levels_text(generated).c_str());
  engine.toggle_ai();

  // The console's first look, as the daemon and the program's monitor both see it.
  if (!wait([&] { return daemon_has(CONSOLE_UNIVERSE, first_look()) && state.cached_frame(CONSOLE_UNIVERSE) &&
                         *state.cached_frame(CONSOLE_UNIVERSE) == DmxFrame(first_look()); },
            10000ms))
    return "the console's first look did not reach both the daemon and the program";
  const LevelSnapshot snapshot = take_snapshot(std::vector<UniverseId>{CONSOLE_UNIVERSE},
                                               [&](UniverseId u) { return state.cached_frame(u); });
  if (snapshot.universes.size() != 1 || snapshot.universes[0].levels != DmxFrame(first_look()))
    return "the snapshot is not the console's look";
  console.show(second_look());
  if (!wait([&] { return daemon_has(CONSOLE_UNIVERSE, second_look()); }, 5000ms))
    return "the daemon did not follow the console to its second look";

  // Held below the console: the daemon keeps the console's look through several passes.
  if (const auto refusal = engine.hold(snapshot, BACKUP_PRIORITY, NETNS_A_ADDRESS)) return "hold refused: " + *refusal;
  if (!wait([&] { watch.drain(BACKUP_PRIORITY); return watch.held >= 4; }, 5000ms))
    return "the backup hold was not sent";
  if (!daemon_has(CONSOLE_UNIVERSE, second_look())) return "a hold below the console's priority took the universe";
  std::fprintf(stderr, "OLA daemon: held at %d below the console's 100: console's look kept (%d held packets)\n",
               BACKUP_PRIORITY, watch.held);
  engine.release_hold();
  if (!wait([&] { return !engine.hold_board().holding(); }, 5000ms)) return "the backup hold did not end";

  // Held above the console: exactly the snapshot, neither the console's look nor a merge.
  watch.reset();
  if (const auto refusal = engine.hold(snapshot, OVERRIDE_PRIORITY, NETNS_A_ADDRESS)) return "hold refused: " + *refusal;
  if (!wait([&] { return daemon_has(CONSOLE_UNIVERSE, first_look()); }, 5000ms)) {
    const auto seen = daemon_levels(CONSOLE_UNIVERSE);
    return "the daemon does not show the held snapshot: " + (seen ? first_levels_text(*seen) : "no answer");
  }
  const int held_before = (watch.drain(OVERRIDE_PRIORITY), watch.held);
  if (!wait([&] { watch.drain(OVERRIDE_PRIORITY); return watch.held >= held_before + 3; }, 5000ms))
    return "the hold stopped sending";
  if (!daemon_has(CONSOLE_UNIVERSE, first_look())) return "the console took the universe back during the hold";
  std::fprintf(stderr, "OLA daemon: held at %d above the console's 100: the snapshot exactly: %s\n",
               OVERRIDE_PRIORITY, first_levels_text(first_look()).c_str());

  // Release: from the first Stream_Terminated on the wire to the daemon showing the console,
  // which it takes from the console's next frame after the termination.
  engine.release_hold();
  std::optional<Clock::time_point> console_back, console_next;
  const auto deadline = Clock::now() + 5s;
  while (!console_back && Clock::now() < deadline) {
    host.pump();
    console.tick();
    watch.drain(OVERRIDE_PRIORITY);
    if (!watch.first_termination) continue;
    if (!console_next && console.last_sent() > *watch.first_termination) console_next = console.last_sent();
    if (daemon_has(CONSOLE_UNIVERSE, second_look())) console_back = Clock::now();
  }
  if (!watch.first_termination) return "no Stream_Terminated was sent on release";
  if (!console_back) return "the daemon did not return to the console within 5 s of the release";
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  const double after_console = console_next ? ms(*console_back - *console_next) : 0.0;
  std::fprintf(stderr,
               "OLA daemon: back on the console's look %.1f ms after the first Stream_Terminated, %.1f ms after the "
               "console's next frame (it sends every %lld ms)\n",
               ms(*console_back - *watch.first_termination), after_console,
               static_cast<long long>(CONSOLE_INTERVAL.count()));
  if (*console_back - *watch.first_termination > TERMINATION_HONOURED)
    return "the daemon let go " + std::to_string(ms(*console_back - *watch.first_termination)) +
           " ms after the termination, as if it had not seen it";
  engine.stop_app();
  return "";
}

// Side B: the OLA daemon on 2.0.0.2, its E1.31 input ports patched to the universes sent.
std::string daemon_side(const std::function<void()>& ready) {
  const auto tree = testing::find_ola_tree();
  if (!tree) return "no OLA daemon at " + testing::ola_tree_location();
  testing::OlaDaemon daemon(*tree, NETNS_B_ADDRESS, PATCHED.size());
  if (!daemon.start_error().empty()) return daemon.start_error();
  const auto deadline = Clock::now() + 30s;
  if (const std::string failure = daemon.patch(PATCHED, deadline); !failure.empty()) return failure;
  while (!daemon_levels(PATCHED.front())) {
    if (Clock::now() > deadline) return "olad's web interface does not answer: " + daemon.log_tail();
    std::this_thread::sleep_for(50ms);
  }
  ready();
  if (!daemon.wait_for_exit(Clock::now() + 120s)) return "side A never asked olad to end";
  return "";
}

TEST(OlaPeerBetweenNamespaces, TheDaemonGetsTheGeneratorAndAHoldExactlyHonoursPriorityAndLetsGoOnTermination) {
  SKIP_UNLESS_NETNS_PAIR();
  if (!testing::find_ola_tree()) {
    GTEST_SKIP() << "no OLA daemon unpacked at " << testing::ola_tree_location()
                 << " (tools/ola_peer_check.sh fetches it and runs this test)";
  }
  if (!testing::can_become_nobody()) GTEST_SKIP() << "olad refuses root, and user nobody is not available here";
  testing::expect_netns_pair_runs_clean(program_side, daemon_side, 180s);
}

}  // namespace
}  // namespace lumivane
