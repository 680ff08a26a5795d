// SPDX-License-Identifier: Apache-2.0
// Intake throughput on loopback: how many ArtDmx and E1.31 datagrams a second the monitor
// takes in, next to the physical limit of this machine (a bare receive loop), measured in
// one run. Prints receive-thread CPU per datagram, datagrams per second, the ratios to
// the bare loop, and datagrams lost (sent but never recorded).
//
//   intake_bench [datagrams per case] [only this group: artdmx | e131 | sources | paced | buffer]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/link_forwarder.h"
#include "engine/lumivane_engine.h"
#include "network/artnet_receiver.h"
#include "network/listening_socket.h"
#include "network/net_interfaces.h"
#include "network/sacn_receiver.h"
#include "network/socket_wait.h"
#include "network/udp_socket.h"
#include "counted_intake.h"
#include "silent_host.h"
#include "thread_cpu.h"
#include "support/network_isolation.h"
#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

// Every allocation of the process is counted, to show what one datagram costs the heap.
std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using bench::cpu_seconds;
using bench::this_threads_cpu_clock;
using bench::thread_cpu_seconds;

std::vector<std::vector<std::uint8_t>> artdmx_datagrams(int universes) {
  std::vector<std::vector<std::uint8_t>> datagrams;
  std::vector<std::uint8_t> channels(512, 0x40);
  for (int u = 0; u < universes; ++u) {
    const auto datagram = encode_artdmx(0, static_cast<UniverseId>(u), channels);
    datagrams.emplace_back(datagram.begin(), datagram.end());
  }
  return datagrams;
}

// One E1.31 data packet per universe and source; the sources differ in CID and priority.
// The sequence number is written as each datagram is sent (see send_all).
std::vector<std::vector<std::uint8_t>> e131_datagrams(int universes,
                                                      std::vector<std::uint8_t> priorities = {100}) {
  std::vector<std::vector<std::uint8_t>> datagrams;
  for (int u = 0; u < universes; ++u) {
    for (std::size_t source = 0; source < priorities.size(); ++source) {
      std::vector<std::uint8_t> d(638, 0);
      const std::uint8_t identifier[] = {0x41, 0x53, 0x43, 0x2D, 0x45, 0x31, 0x2E, 0x31, 0x37, 0, 0, 0};
      d[1] = 0x10;  // preamble size
      std::copy(std::begin(identifier), std::end(identifier), d.begin() + 4);
      d[16] = 0x72;
      d[17] = 0x6E;  // root flags and length (638 - 16)
      d[21] = 0x04;  // root vector: data
      d[38] = 0x72;
      d[39] = 0x58;                                // framing flags and length
      d[43] = 0x02;                                // framing vector: DMP
      d[37] = static_cast<std::uint8_t>(source);   // last byte of the CID
      d[108] = priorities[source];                 // priority
      d[113] = static_cast<std::uint8_t>(u >> 8);  // universe, BE
      d[114] = static_cast<std::uint8_t>(u & 0xFF);
      d[115] = 0x72;
      d[116] = 0x0B;  // DMP flags and length
      d[117] = 0x02;
      d[118] = 0xA1;
      d[122] = 0x01;  // vector, types, increment
      d[123] = 0x02;
      d[124] = 0x01;  // 513 property values
      for (int slot = 0; slot < 512; ++slot)
        d[126 + slot] = static_cast<std::uint8_t>((slot + source * 7) & 0xFF);
      datagrams.push_back(std::move(d));
    }
  }
  return datagrams;
}

bool is_e131(const std::vector<std::uint8_t>& datagram) {
  return datagram.size() > 111 && datagram[4] == 0x41;
}

// Sends `count` datagrams round-robin over the set, as fast as one thread can, or paced,
// or as a console sends: the whole set back to back `sets_per_second` times a second.
// E1.31 datagrams carry their round as sequence number, as a source counts per universe,
// so the receiver's sequence rule keeps them all.
void send_all(std::uint16_t port, std::vector<std::vector<std::uint8_t>> set, int count, double rate,
              double sets_per_second = 0) {
  UdpSocket socket;
  const Ipv4Endpoint target{*parse_ipv4("127.0.0.1"), port};
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (sets_per_second > 0 && i > 0 && static_cast<std::size_t>(i) % set.size() == 0) {
      const double sets = static_cast<double>(static_cast<std::size_t>(i) / set.size());
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sets / sets_per_second)));
    } else if (rate > 0) {
      const auto due =
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate));
      while (Clock::now() < due) {
      }
    }
    auto& datagram = set[static_cast<std::size_t>(i) % set.size()];
    if (is_e131(datagram))
      datagram[111] = static_cast<std::uint8_t>(static_cast<std::size_t>(i) / set.size());
    while (socket.send_to(datagram, target) == std::errc::no_buffer_space) {
    }
  }
}

// The buffer comparison counts refusals with what arrived instead of listing them.
bool show_refusals = true;

struct Result {
  long allocations = 0;  // heap allocations while the datagrams were taken in
  long received = 0;
  long refused = 0;  // read and refused by a rule (E1.31 has no universe 0)
  double seconds = 0;      // first to last datagram
  double cpu_seconds = 0;  // receive thread CPU over the same span
};

// (a) The limit: a loop that only reads and counts.
Result bare_drain(const std::vector<std::vector<std::uint8_t>>& set, int count, double rate = 0) {
  UdpSocket socket = open_listening_socket({*parse_ipv4("127.0.0.1"), 0}, DEFAULT_RECEIVE_BUFFER_BYTES);
  const auto port = socket.local_endpoint().port;
  Result result;
  std::thread receiver([&] {
    std::vector<std::uint8_t> buffer(2048);
    ReceivedDatagram datagram;
    SocketWait wait = readable_wait(socket.native_handle());
    std::error_code wait_error;
    Clock::time_point first, last;
    double cpu_first = 0, cpu_last = 0;
    while (wait_for_sockets({&wait, 1}, 300ms, wait_error) > 0) {
      while (!socket.try_receive(buffer, datagram)) {
        if (result.received++ == 0) {
          first = Clock::now();
          cpu_first = thread_cpu_seconds();
        }
      }
      last = Clock::now();
      cpu_last = thread_cpu_seconds();
    }
    result.seconds = std::chrono::duration<double>(last - first).count();
    result.cpu_seconds = cpu_last - cpu_first;
  });
  send_all(port, set, count, rate);
  receiver.join();
  return result;
}

// (b) and (c): the real receiver into the real monitor state, optionally with a refresh
// snapshot every 20 ms and the link forwarding every 16 ms beside it.
Result monitor_intake(Protocol protocol, const std::vector<std::vector<std::uint8_t>>& set, int count,
                      double rate, bool with_display_and_link, int receive_buffer_bytes = DEFAULT_RECEIVE_BUFFER_BYTES,
                      double sets_per_second = 0) {
  SilentHost host;
  EngineOptions options;
  options.diagnostics = [](const std::string&) {};
  options.receivers.artnet.diagnostics = options.diagnostics;
  options.receivers.sacn.diagnostics = options.diagnostics;
  auto engine = std::make_unique<LumivaneEngine>(host, options);

  // The receive thread only counts: reading a thread's CPU clock is a system call of its
  // own (about half a microsecond), so it is read once at the first datagram and once,
  // from outside, after the last; the time of the last is taken by the watcher below.
  std::atomic<long> received{0};
  std::atomic<bool> first_seen{false};
  Clock::time_point first;
  bench::ThreadCpuClock receive_thread_clock{};
  double cpu_first = 0;
  // Every datagram sent is one the monitor takes: each one the intake saw counts as received.
  const auto callback = std::make_shared<CountedIntake>(engine->intake_sink(), [&] {
    if (received.fetch_add(1, std::memory_order_relaxed) == 0) {
      first = Clock::now();
      receive_thread_clock = this_threads_cpu_clock();
      cpu_first = thread_cpu_seconds();
      first_seen.store(true, std::memory_order_release);
    }
  });
  std::optional<std::uint16_t> port;
  std::unique_ptr<ArtNetReceiver> artnet;
  std::unique_ptr<sACNReceiver> sacn;
  ArtNetReceiverOptions artnet_options;
  artnet_options.port = 0;
  artnet_options.diagnostics = options.diagnostics;
  artnet_options.receive_buffer_bytes = receive_buffer_bytes;
  SacnReceiverOptions sacn_options;
  sacn_options.port = 0;
  sacn_options.diagnostics = options.diagnostics;
  sacn_options.receive_buffer_bytes = receive_buffer_bytes;
  if (protocol == Protocol::ArtNet) {
    artnet = std::make_unique<ArtNetReceiver>("127.0.0.1", callback, artnet_options);
    artnet->start();
    port = artnet->listening_port();
  } else {
    sacn = std::make_unique<sACNReceiver>("127.0.0.1", callback, sacn_options);
    sacn->start();
    port = sacn->listening_port();
  }

  std::atomic<bool> done{false};
  const auto link_run = std::make_shared<RunControl>();
  UdpSocket link_sink = open_listening_socket({*parse_ipv4("127.0.0.1"), 0}, 64 * 1024);
  const auto link_sink_port = link_sink.local_endpoint().port;
  std::vector<std::thread> load;
  if (with_display_and_link) {
    load.emplace_back([&] {  // the display's snapshot
      while (!done) {
        engine->state().snapshot(0, 0, 0);
        std::this_thread::sleep_for(20ms);
      }
    });
    // The real link, to a bound socket nobody reads: each datagram costs its send, as one
    // to a visualiser elsewhere would, and then stops at the full queue. A port with no
    // socket at all would add an error reply per datagram that no real link pays.
    load.emplace_back([&] {
      _binary_sender_loop({.run = link_run,
                           .ticket = link_run->begin_run(),
                           .state = engine->shared_state(),
                           .target = {"127.0.0.1", std::to_string(link_sink_port)},
                           .diagnostics = [](const std::string&) {},
                           .pass_lock = std::make_shared<std::mutex>()});
    });
  }
  const long allocations_before = allocations.load();
  send_all(*port, set, count, rate, sets_per_second);
  // Until the queue has drained: nothing more for 300 ms. The last change is timed to
  // within a millisecond.
  long seen = received.load();
  Clock::time_point last = Clock::now();
  while (Clock::now() - last < 300ms) {
    std::this_thread::sleep_for(1ms);
    if (const long now = received.load(); now != seen) {
      seen = now;
      last = Clock::now();
    }
  }
  const long allocations_after = allocations.load();
  const auto drops = engine->state().drop_counts();
  long refused = 0;
  for (std::size_t reason = 0; reason < drops.size(); ++reason) {
    refused += static_cast<long>(drops[reason]);
    if (drops[reason] > 0 && show_refusals) {
      std::printf("  (dropped %llu: %s)\n", static_cast<unsigned long long>(drops[reason]),
                  std::string(drop_reason_text(static_cast<DropReason>(reason))).c_str());
    }
  }
  // The receive thread has waited in poll() since the last datagram, which costs no CPU.
  const double cpu_last = first_seen.load(std::memory_order_acquire) ? cpu_seconds(receive_thread_clock) : 0;
  done = true;
  link_run->end_run();
  for (auto& thread : load) thread.join();
  Result result;
  result.received = received.load();
  result.refused = refused;
  result.seconds = std::chrono::duration<double>(last - first).count();
  result.cpu_seconds = cpu_last - cpu_first;
  result.allocations = allocations_after - allocations_before;
  return result;
}

double cpu_per_datagram(const Result& r) { return r.cpu_seconds / static_cast<double>(r.received); }
double per_second(const Result& r) { return static_cast<double>(r.received) / r.seconds; }

void report(const char* name, const Result& r, int sent, const Result* limit) {
  std::printf("%-40s %8.0f /s  %5.2f us CPU/datagram  lost %6d", name, per_second(r),
              cpu_per_datagram(r) * 1e6, sent - static_cast<int>(r.received));
  if (r.allocations)
    std::printf("  %.2f allocations/datagram",
                static_cast<double>(r.allocations) / static_cast<double>(r.received));
  if (limit) {
    std::printf("  ratio to (a): CPU %.2f, rate %.2f", cpu_per_datagram(*limit) / cpu_per_datagram(r),
                per_second(r) / per_second(*limit));
  }
  std::printf("\n");
}

// This machine is shared and its figures wander from run to run, so each case runs
// ROUNDS times, interleaved with the others, and the run of median CPU cost is shown.
constexpr int ROUNDS = 3;

Result median(std::vector<Result> results) {
  std::ranges::sort(results, {}, cpu_per_datagram);
  return results[results.size() / 2];
}

Result compare(Protocol protocol, const std::vector<std::vector<std::uint8_t>>& set, int count, bool with_c) {
  std::vector<Result> a, b, c;
  for (int round = 0; round < ROUNDS; ++round) {
    a.push_back(bare_drain(set, count));
    b.push_back(monitor_intake(protocol, set, count, 0, false));
    if (with_c) c.push_back(monitor_intake(protocol, set, count, 0, true));
  }
  const Result limit = median(a);
  report("(a) bare receive loop", limit, count, nullptr);
  report("(b) receiver + monitor state", median(b), count, &limit);
  if (with_c) report("(c) (b) + display snapshot and link", median(c), count, &limit);
  // Paced, the queue is never full as in (a), so no ratio; what counts here is that none
  // is lost.
  report("(b) paced at 100 000/s", monitor_intake(protocol, set, count, 100000, false), count, nullptr);
  return median(b);
}

// Paced as a show sends. The bare loop, paced the same way, wakes once per datagram; the
// monitor's receive thread lets dense datagrams gather and wakes once per batch.
void compare_paced(Protocol protocol, const std::vector<std::vector<std::uint8_t>>& set, int count,
                   double rate) {
  std::vector<Result> a, b;
  for (int round = 0; round < ROUNDS; ++round) {
    a.push_back(bare_drain(set, count, rate));
    b.push_back(monitor_intake(protocol, set, count, rate, false));
  }
  const Result limit = median(a);
  std::printf("paced at %.0f/s:\n", rate);
  report("(a) bare receive loop, paced", limit, count, nullptr);
  report("(b) receiver + monitor state, paced", median(b), count, &limit);
}

// Several sACN sources per universe: CPU per datagram beside one source.
void compare_sources(const char* name, const std::vector<std::vector<std::uint8_t>>& set, int count,
                     const Result& one_source) {
  std::vector<Result> b;
  for (int round = 0; round < ROUNDS; ++round)
    b.push_back(monitor_intake(Protocol::sACN, set, count, 0, false));
  const Result merged = median(b);
  report(name, merged, count, nullptr);
  std::printf("  CPU per datagram %.2f x one source\n",
              cpu_per_datagram(merged) / cpu_per_datagram(one_source));
  // A flood may outrun any receiver; at a show's rate none may be lost.
  report("  paced at 100 000/s", monitor_intake(Protocol::sACN, set, count, 100000, false), count, nullptr);
}

// What an ordinary user loses on a stock system, where SO_RCVBUF stops at net.core.rmem_max
// (212 992 bytes, which the system counts twice: 332 datagrams of either protocol), beside
// the 8 MiB the program asks for (what root gets, and anyone once the limit is raised).
// A console's bursts, and a dense stream, each on a quiet machine and on one where as
// many threads as there are cores spin beside the monitor.
void compare_buffers(int count) {
  constexpr int STOCK_LIMIT = 212992;
  const auto set = e131_datagrams(512);
  show_refusals = false;
  struct Feed {
    const char* name;
    double rate;
    double sets_per_second;
  };
  const Feed feeds[] = {{"512 universes in bursts 44 times a second", 0, 44}, {"paced at 100 000/s", 100000, 0}};
  for (const bool busy : {false, true}) {
    for (const Feed& feed : feeds) {
      for (const int buffer : {STOCK_LIMIT, DEFAULT_RECEIVE_BUFFER_BYTES}) {
        std::atomic<bool> done{false};
        std::vector<std::thread> spinners;
        if (busy) {
          for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            spinners.emplace_back([&] {
              while (!done.load(std::memory_order_relaxed)) {
              }
            });
        }
        const Result r = monitor_intake(Protocol::sACN, set, count, feed.rate, false, buffer, feed.sets_per_second);
        done = true;
        for (auto& spinner : spinners) spinner.join();
        std::printf("%-5s %-42s asked %7d bytes: lost %6ld of %d (%.2f %%)\n", busy ? "busy" : "quiet", feed.name,
                    buffer, count - r.received - r.refused, count,
                    100.0 * static_cast<double>(count - r.received - r.refused) / static_cast<double>(count));
      }
    }
  }
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  using namespace lumivane;
  if (!lumivane::testing::network_is_isolated()) {
    std::fprintf(stderr, "run inside a private network namespace (bench/run does)\n");
    return 1;
  }
  const int count = argc > 1 ? std::atoi(argv[1]) : 300000;
  const std::string only = argc > 2 ? argv[2] : "";
  const auto wanted = [&](const char* group) { return only.empty() || only == group; };
  std::printf(
      "median of %d interleaved runs each; ratios: CPU per datagram of (a) / this, datagrams per second this "
      "/ (a)\n",
      ROUNDS);
  if (wanted("artdmx")) {
    for (const int universes : {16, 512}) {
      std::printf("-- ArtDmx 530 bytes, %d universes, %d datagrams\n", universes, count);
      compare(Protocol::ArtNet, artdmx_datagrams(universes), count, true);
    }
  }
  if (wanted("e131") || wanted("sources")) {
    std::printf("-- E1.31 638 bytes, 512 universes, one source, %d datagrams\n", count);
    const Result one_source = compare(Protocol::sACN, e131_datagrams(512), count, false);
    if (wanted("sources")) {
      std::printf("-- E1.31, 512 universes, two sources each, %d datagrams\n", count);
      compare_sources("(b) priorities 100 and 150 (priority wins)", e131_datagrams(512, {100, 150}), count,
                      one_source);
      compare_sources("(b) both at priority 100 (HTP merge)", e131_datagrams(512, {100, 100}), count,
                      one_source);
    }
  }
  if (only == "buffer") {  // not part of the default run: it takes a while
    std::printf("-- E1.31, 512 universes, one source, %d datagrams, receive buffers\n", count);
    compare_buffers(count);
  }
  if (wanted("paced")) {
    for (const double rate : {20000.0, 100000.0}) {
      std::printf("-- E1.31, 512 universes, one source, %d datagrams ", count);
      compare_paced(Protocol::sACN, e131_datagrams(512), count, rate);
      std::printf("-- ArtDmx, 512 universes, %d datagrams ", count);
      compare_paced(Protocol::ArtNet, artdmx_datagrams(512), count, rate);
    }
  }
  return 0;
}
