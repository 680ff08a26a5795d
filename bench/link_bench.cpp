// SPDX-License-Identifier: Apache-2.0
// The external link over 512, 4 096 and 32 768 cached universes, beside the pass it
// replaced (kept here as a reference only), in one run:
//
// - BM_LinkPass: one pass of today's link, CPU per pass, for a cache where nothing
//   changed, where 806 frames changed (50 000 datagrams a second spread over 62 passes)
//   and where every frame changed (the worst case).
// - BM_LinkPassReference: the former pass, which copied the cache, encoded every universe
//   and sent it with one system call each, in every pass.
// - BM_LinkLockWait: the longest a thread beside the link waits for the monitor's lock
//   during passes where every frame changed (BM_LinkPass reports the pass's own timing of
//   its longest hold as lock_us).
// - BM_LinkAfterBurst: what the link sends a second once a burst of 65 536 universes is
//   over, beside what its round allows.
// - BM_IntakeBesideLink: the real receiver into the real monitor state, fed 50 000 ArtDmx
//   a second over 32 768 universes for two seconds, with the link forwarding beside it
//   (today's, or the former pass in the same 16 ms loop): datagrams lost by the receiver
//   and what the link sent a second.
//
// The link sends to a loopback socket nobody reads: each datagram costs its send, as one
// to a visualiser would, then stops at the full queue.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/link_forwarder.h"
#include "engine/link_pass.h"
#include "engine/lumivane_engine.h"
#include "network/artnet_receiver.h"
#include "network/listening_socket.h"
#include "network/udp_socket.h"
#include "counted_intake.h"
#include "silent_host.h"
#include "support/received_packets.h"
#include "wire/artnet_codec.h"
#include "wire/link_frame.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int PASSES_PER_SECOND = 62;

DmxFrame frame_of(std::uint8_t value) { return DmxFrame(std::vector<std::uint8_t>(DMX_CHANNELS, value)); }

MonitorState& filled_state(int universes) {
  static std::map<int, std::unique_ptr<MonitorState>> states;
  auto& state = states[universes];
  if (!state) {
    state = std::make_unique<MonitorState>();
    for (int u = 0; u < universes; ++u) state->store_frame(static_cast<UniverseId>(u), frame_of(0x55));
  }
  return *state;
}

// A loopback socket nobody reads, where the link's datagrams go.
struct Sink {
  UdpSocket socket = open_listening_socket({*parse_ipv4("127.0.0.1"), 0}, 64 * 1024);
  Ipv4Endpoint endpoint() const { return socket.local_endpoint(); }
};

// The pass as it was: a copy of the cache, then per universe an encoded datagram and a
// system call, in every pass.
void reference_pass(const MonitorState& state, UdpSocket& socket, Ipv4Endpoint target) {
  for (const auto& entry : state.cache_snapshot()) {
    socket.send_to(encode_link_frame(entry.universe, entry.frame.values()), target);
  }
}

void BM_LinkPass(benchmark::State& bench) {
  const int universes = static_cast<int>(bench.range(0));
  const int changed = bench.range(1) < 0 ? universes : static_cast<int>(bench.range(1));
  MonitorState& state = filled_state(universes);
  Sink sink;
  UdpSocket socket;
  // As the forwarder sends, and without the system's segmentation for comparison.
  if (bench.range(2) != 0 && !socket.enable_segmentation(LINK_FRAME_SIZE)) {
    bench.SkipWithError("this system cannot segment UDP sends");
    return;
  }
  LinkPass link;
  link.run(state, socket, sink.endpoint());  // the first pass sends everything once
  int next = 0;
  std::size_t sent = 0;
  std::vector<std::chrono::nanoseconds> longest_locks;  // per pass
  for (auto _ : bench) {
    bench.PauseTiming();
    // Each a new frame, as a receiver makes one per datagram.
    for (int i = 0; i < changed; ++i, ++next) {
      state.store_frame(static_cast<UniverseId>(next % universes), frame_of(static_cast<std::uint8_t>(next)));
    }
    bench.ResumeTiming();
    const LinkPassReport report = link.run(state, socket, sink.endpoint());
    sent += report.sent;
    longest_locks.push_back(report.longest_lock);
  }
  bench.counters["datagrams/pass"] = static_cast<double>(sent) / static_cast<double>(bench.iterations());
  // The longest each pass held the monitor's lock at once, as the pass timed it: the
  // median pass's, and the longest of all (which holds the times the system ran
  // something else while the link held the lock).
  std::ranges::sort(longest_locks);
  if (!longest_locks.empty()) {
    bench.counters["lock_us"] = static_cast<double>(longest_locks[longest_locks.size() / 2].count()) / 1e3;
    bench.counters["lock_max_us"] = static_cast<double>(longest_locks.back().count()) / 1e3;
  }
}
BENCHMARK(BM_LinkPass)
    ->ArgsProduct({{512, 4096, 32768}, {0, 50000 / PASSES_PER_SECOND, -1}, {1, 0}})
    ->ArgNames({"universes", "changed", "segmented"})
    ->Unit(benchmark::kMillisecond);

// The longest a receive thread waits for the monitor's lock while the link passes over a
// cache where every frame changed: a thread beside the link takes the lock again and again
// (as each datagram does) and notes its longest wait. On a busy machine a wait also holds
// the times the probe or the link was not running, so it bounds the lock's hold from above.
void BM_LinkLockWait(benchmark::State& bench) {
  const int universes = static_cast<int>(bench.range(0));
  MonitorState& state = filled_state(universes);
  Sink sink;
  UdpSocket socket;
  socket.enable_segmentation(LINK_FRAME_SIZE);
  LinkPass link;
  link.run(state, socket, sink.endpoint());
  std::atomic<bool> passing{false};
  std::atomic<bool> done{false};
  std::atomic<long long> longest_ns{0};
  std::thread probe([&] {
    while (!done.load()) {
      const auto began = Clock::now();
      (void)state.last_seen(0);
      const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - began).count();
      if (passing.load() && waited > longest_ns.load()) longest_ns.store(waited);
    }
  });
  int next = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    for (int i = 0; i < universes; ++i, ++next) {
      state.store_frame(static_cast<UniverseId>(i), frame_of(static_cast<std::uint8_t>(next)));
    }
    passing = true;
    bench.ResumeTiming();
    link.run(state, socket, sink.endpoint());
    bench.PauseTiming();
    passing = false;
    bench.ResumeTiming();
  }
  done = true;
  probe.join();
  bench.counters["longest_wait_us"] = static_cast<double>(longest_ns.load()) / 1e3;
}
BENCHMARK(BM_LinkLockWait)->Arg(4096)->Arg(32768)->ArgName("universes")->Unit(benchmark::kMillisecond);

void BM_LinkPassReference(benchmark::State& bench) {
  const MonitorState& state = filled_state(static_cast<int>(bench.range(0)));
  Sink sink;
  UdpSocket socket;
  for (auto _ : bench) reference_pass(state, socket, sink.endpoint());
  bench.counters["datagrams/pass"] = static_cast<double>(bench.range(0));
}
BENCHMARK(BM_LinkPassReference)
    ->Arg(512)
    ->Arg(4096)
    ->Arg(32768)
    ->ArgName("universes")
    ->Unit(benchmark::kMillisecond);

// The former forwarder: the reference pass every 16 ms after the previous one ended.
void reference_loop(RunControl& run, RunTicket ticket, const MonitorState& state, Ipv4Endpoint target) {
  UdpSocket socket;
  while (run.sleep_within(ticket, 16ms)) reference_pass(state, socket, target);
}

// A visualiser's socket that counts what arrives, on a thread of its own.
class CountingSink {
 public:
  CountingSink() : socket_(open_listening_socket({*parse_ipv4("127.0.0.1"), 0}, 8 * 1024 * 1024)) {
    reader_ = std::thread([this] {
      std::vector<std::uint8_t> buffer(2048);
      ReceivedDatagram datagram;
      // A receive woken by shutdown returns at once, with or without an error.
      while (!socket_.receive(buffer, datagram) && !ending_.load()) count_.fetch_add(1, std::memory_order_relaxed);
    });
  }
  ~CountingSink() {
    ending_ = true;
    socket_.shutdown();
    reader_.join();
  }
  Ipv4Endpoint endpoint() const { return socket_.local_endpoint(); }
  long count() const { return count_.load(std::memory_order_relaxed); }

 private:
  UdpSocket socket_;
  std::atomic<long> count_{0};
  std::atomic<bool> ending_{false};
  std::thread reader_;
};

// A one-off burst of 65 536 universes, then nothing: what the link sends a second from
// its third second to its eighth, and from the tenth to the twelfth while the sources'
// losses fall due, beside what its round allows (REFRESH_PER_PASS a pass, a pass every
// 16 ms at most), with the link asleep between passes as in the program.
void BM_LinkAfterBurst(benchmark::State& bench) {
  constexpr int UNIVERSES = 65536;
  double per_second = 0;
  double lost_per_second = 0;
  for (auto _ : bench) {
    const auto state = std::make_shared<MonitorState>();
    const auto run = std::make_shared<RunControl>();
    const auto watch = state->frame_changes().add_watch([run = run.get()] { run->nudge(); });
    // As a receiver hands them over from one Art-Net source, 10 us apart (a burst of
    // 0.66 s): each universe's source is lost 10 s after its datagram, which leaves its
    // frame as it was, one universe after another.
    const std::vector<std::uint8_t> levels(DMX_CHANNELS, 1);
    const double burst_start = state->now();
    for (int u = 0; u < UNIVERSES; ++u) {
      (void)state->record_packet(testing::artdmx_packet(static_cast<UniverseId>(u), levels, "10.0.0.9",
                                                        burst_start + u * 10e-6));
    }
    CountingSink sink;
    const RunTicket ticket = run->begin_run();
    std::thread link([&] {
      _binary_sender_loop({.run = run,
                           .ticket = ticket,
                           .state = state,
                           .target = {"127.0.0.1", std::to_string(sink.endpoint().port)},
                           .diagnostics = [](const std::string&) {},
                           .pass_lock = std::make_shared<std::mutex>(),
                           .change_watch = watch});
    });
    std::this_thread::sleep_for(3s);
    const long before = sink.count();
    std::this_thread::sleep_for(5s);
    per_second = static_cast<double>(sink.count() - before) / 5.0;
    std::this_thread::sleep_for(2s);  // the losses fall due from 10 s after the burst to 10.66 s
    const long after_loss = sink.count();
    std::this_thread::sleep_for(2s);
    lost_per_second = static_cast<double>(sink.count() - after_loss) / 2.0;
    run->end_run();
    link.join();
  }
  bench.counters["datagrams/s"] = per_second;
  bench.counters["losses/s"] = lost_per_second;  // seconds 10 to 12, as the losses fall due
  bench.counters["round allows/s"] = static_cast<double>(LinkPass::REFRESH_PER_PASS) * 1000.0 / 16.0;
}
BENCHMARK(BM_LinkAfterBurst)->Iterations(1)->Unit(benchmark::kSecond);

void BM_IntakeBesideLink(benchmark::State& bench) {
  constexpr int UNIVERSES = 32768;
  constexpr int RATE = 50000;
  constexpr auto DURATION = 2s;
  const bool reference = bench.range(0) != 0;
  bench.SetLabel(reference ? "former link" : "link");
  std::vector<std::vector<std::uint8_t>> datagrams;
  const std::vector<std::uint8_t> channels(DMX_CHANNELS, 0x40);
  for (int u = 0; u < UNIVERSES; ++u) {
    const auto datagram = encode_artdmx(0, static_cast<UniverseId>(u), channels);
    datagrams.emplace_back(datagram.begin(), datagram.end());
  }
  long lost = 0;
  for (auto _ : bench) {
    SilentHost host;
    EngineOptions options;
    options.diagnostics = [](const std::string&) {};
    LumivaneEngine engine(host, options);
    std::atomic<long> received{0};
    ArtNetReceiverOptions receiver_options;
    receiver_options.port = 0;
    receiver_options.diagnostics = options.diagnostics;
    ArtNetReceiver receiver(
        "127.0.0.1",
        std::make_shared<CountedIntake>(engine.intake_sink(), [&] { received.fetch_add(1, std::memory_order_relaxed); }),
        receiver_options);
    receiver.start();
    const Ipv4Endpoint target{*parse_ipv4("127.0.0.1"), *receiver.listening_port()};
    // The cache already holds every universe, as after the first second of such a show.
    for (int u = 0; u < UNIVERSES; ++u) engine.state().store_frame(static_cast<UniverseId>(u), frame_of(1));

    Sink sink;
    const auto run = std::make_shared<RunControl>();
    const RunTicket ticket = run->begin_run();
    std::thread link([&] {
      if (reference) {
        reference_loop(*run, ticket, engine.state(), sink.endpoint());
      } else {
        _binary_sender_loop({.run = run,
                             .ticket = ticket,
                             .state = engine.shared_state(),
                             .target = {"127.0.0.1", std::to_string(sink.endpoint().port)},
                             .diagnostics = [](const std::string&) {},
                             .pass_lock = std::make_shared<std::mutex>()});
      }
    });
    // Paced in steps of a millisecond, the sender sleeping between them, so that it leaves
    // the receiver and the link their share of the two cores.
    UdpSocket sender;
    const auto start = Clock::now();
    long sent = 0;
    while (Clock::now() - start < DURATION) {
      const auto due = static_cast<long>(std::chrono::duration<double>(Clock::now() - start).count() * RATE);
      for (; sent < due; ++sent) {
        while (sender.send_to(datagrams[static_cast<std::size_t>(sent) % datagrams.size()], target) ==
               std::errc::no_buffer_space) {
        }
      }
      std::this_thread::sleep_for(1ms);
    }
    // Until the receiver's queue has drained.
    long seen = -1;
    while (received.load() != seen) {
      seen = received.load();
      std::this_thread::sleep_for(100ms);
    }
    run->end_run();
    link.join();
    receiver.stop();
    lost += sent - received.load();
  }
  bench.counters["lost"] = static_cast<double>(lost) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_IntakeBesideLink)->Arg(0)->Arg(1)->ArgName("former")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumivane
