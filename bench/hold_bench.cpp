// SPDX-License-Identifier: Apache-2.0
// A hold of 4 096 universes, run as the program runs it for ten seconds: the hold thread
// sends every universe each pass through a real sACN sender (unicast to a loopback socket
// nobody reads, so each datagram costs its send) and compares each universe's other sources
// with the snapshot through the real monitor state, where a console sends every universe.
//
// It reports how the passes kept time (each must end before the next is due), the longest
// pass, the time a comparison round takes, and the process CPU the hold costs.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "engine/snapshot_hold.h"
#include "monitor/monitor_state.h"
#include "engine/worker_threads.h"
#include "network/sacn_sender.h"
#include "network/udp_socket.h"
#include "support/network_isolation.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int UNIVERSES = 4096;
constexpr auto RUN_FOR = 10s;

const Cid OWN = {0x4c, 0x76, 0xb0, 0x1d};
const Cid CONSOLE = {0xc0, 0x50, 0x1e};

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Every universe from the console, at levels that differ a little from one to the next.
void feed_console(MonitorState& state) {
  static std::uint8_t sequence = 0;
  ++sequence;  // E1.31 receivers discard a sequence number they have seen
  const std::vector<std::uint8_t> name(SACN_SOURCE_NAME_SIZE, 'c');
  for (int u = 1; u <= UNIVERSES; ++u) {
    std::vector<std::uint8_t> levels(DMX_CHANNELS, static_cast<std::uint8_t>(u));
    DmxData data;
    data.frame = DmxFrame(levels);
    data.priority = 100;
    data.sequence = sequence;
    data.cid = CONSOLE;
    data.source_name = name;
    data.protocol = Protocol::sACN;
    state.record_packet({static_cast<UniverseId>(u), data, 0x0a000001, state.now()});
  }
}

int run() {
  auto state = std::make_shared<MonitorState>();
  feed_console(*state);
  LevelSnapshot snapshot;
  for (int u = 1; u <= UNIVERSES; ++u) {
    snapshot.universes.push_back({static_cast<UniverseId>(u), *state->cached_frame(static_cast<UniverseId>(u))});
  }

  UdpSocket sink;
  sink.bind({*parse_ipv4("127.0.0.1"), 0});
  auto sender = std::make_shared<SacnSender>(SacnSenderSetup{.interface_ip = "127.0.0.1",
                                                             .destination = parse_ipv4("127.0.0.1"),
                                                             .port = sink.local_endpoint().port,
                                                             .cid = OWN,
                                                             .source_name = "Lumivane (bench)"});

  // Comparison rounds timed on the hold thread itself, around the monitor's reads.
  std::atomic<std::int64_t> compare_nanoseconds{0};
  std::atomic<int> compared{0};
  const auto sources_of = [&](UniverseId universe) {
    const auto began = Clock::now();
    auto detail = state->universe_detail(universe);
    compare_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - began).count();
    ++compared;
    // The console keeps sending for as long as the bench runs, as far as the monitor knows.
    return detail ? std::move(detail->sources) : std::vector<SourceView>{};
  };

  SnapshotHolder holder;
  const double cpu_before = cpu_seconds();
  const auto began = Clock::now();
  holder.start({.sender = sender, .sources_of = sources_of}, std::move(snapshot), 120);
  while (Clock::now() - began < RUN_FOR) {
    std::this_thread::sleep_for(500ms);
    feed_console(*state);  // keeps the console live (2.5 s loss timeout)
  }
  const HoldBoard::Timing timing = holder.board()->timing();
  const HoldMarks marks = holder.board()->marks();
  holder.release();
  holder.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  const double cpu = cpu_seconds() - cpu_before;

  const auto same = std::ranges::count(marks.universes, HoldComparison::Same, &HoldMark::comparison);
  const double rounds = static_cast<double>(compared.load()) / UNIVERSES;
  std::printf("hold of %d universes for %.1f s, a pass due every %lld ms\n", UNIVERSES, elapsed,
              static_cast<long long>(HOLD_PASS_INTERVAL.count()));
  std::printf("  passes: %llu (%.1f expected), late: %llu\n", static_cast<unsigned long long>(timing.passes),
              elapsed * 1000.0 / static_cast<double>(HOLD_PASS_INTERVAL.count()),
              static_cast<unsigned long long>(timing.late_passes));
  std::printf("  longest pass: %.2f ms (sending %d datagrams)\n",
              std::chrono::duration<double, std::milli>(timing.longest_pass).count(), UNIVERSES);
  std::printf("  comparison rounds: %.1f, %.2f ms each; universes found the same as the console: %lld\n", rounds,
              rounds > 0 ? static_cast<double>(compare_nanoseconds.load()) / 1e6 / rounds : 0.0,
              static_cast<long long>(same));
  std::printf("  datagrams sent: %llu, refused: %llu\n", static_cast<unsigned long long>(sender->sent()),
              static_cast<unsigned long long>(sender->failed()));
  std::printf("  process CPU: %.1f %% of one core (feeding the monitor included)\n", 100.0 * cpu / elapsed);
  return timing.late_passes == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lumivane

int main() {
  if (!lumivane::testing::network_is_isolated()) {
    std::fprintf(stderr, "hold_bench: run it in an isolated network namespace (bench/run does)\n");
    return 2;
  }
  return lumivane::run();
}
