// SPDX-License-Identifier: Apache-2.0
// What a broadcast costs an sACN receiver that belongs to many multicast groups. With 256
// groups joined on 0.0.0.0 the receiver holds a dozen group sockets on the sACN port
// beside its own, and the system queues a broadcast on every socket bound to that port.
// Between two network namespaces joined by a veth pair (root only), side A sends
// broadcast E1.31 at 50 000 datagrams/s for 2 s; side B reports what its receiver handed
// on and read per broadcast and the CPU its process spent per broadcast.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "network/sacn_receiver.h"
#include "support/e131_packet_builder.h"
#include "support/netns_pair.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

constexpr int RATE = 50'000;
constexpr int BURSTS_PER_SECOND = 100;
constexpr int SECONDS = 2;
constexpr int SENT = RATE * SECONDS;

struct CountingSink final : DatagramSink {
  std::atomic<std::uint64_t> taken{0};
  std::atomic<std::uint64_t> copies{0};
  void listening(Protocol, std::uint16_t) override {}
  void take(const Datagram&) override { taken.fetch_add(1, std::memory_order_relaxed); }
  void not_taken(DropReason reason, std::uint64_t datagrams) override {
    if (reason == DropReason::UnicastCopy || reason == DropReason::SocketCopy)
      copies.fetch_add(datagrams, std::memory_order_relaxed);
  }
};

double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string receiver_side(const std::function<void()>& ready) {
  const auto sink = std::make_shared<CountingSink>();
  SacnReceiverOptions options;
  options.diagnostics = [](const std::string&) {};
  sACNReceiver receiver("0.0.0.0", sink, options);
  std::vector<UniverseId> universes;
  for (UniverseId universe = 1; universe <= 256; ++universe) universes.push_back(universe);
  receiver.join_universes(universes);
  if (!receiver.start()) return "the receiver did not start";
  const double cpu_before = cpu_seconds();
  ready();
  // Until nothing more comes for half a second.
  std::uint64_t seen = 0;
  for (int quiet = 0; quiet < 5;) {
    std::this_thread::sleep_for(100ms);
    const std::uint64_t now_seen = sink->taken + sink->copies;
    quiet = now_seen == seen && now_seen > 0 ? quiet + 1 : 0;
    seen = now_seen;
  }
  const double cpu = cpu_seconds() - cpu_before;
  receiver.stop();
  char line[256];
  std::snprintf(line, sizeof line,
                "%d broadcasts sent: %.2f handed on and %.2f read and left as copies per broadcast, "
                "%.2f us of the receiving process's CPU per broadcast (%s path)",
                SENT, static_cast<double>(sink->taken) / SENT, static_cast<double>(sink->copies) / SENT,
                cpu * 1e6 / SENT, socket_fast_path() ? "fast" : "portable");
  return line;
}

std::string sender_side(const std::function<void()>&) {
  UdpSocket socket;
  socket.enable_broadcast();
  socket.bind({*parse_ipv4(testing::NETNS_A_ADDRESS), 0});
  testing::E131Packet packet;
  packet.universe = 1;
  packet.channels.assign(512, 7);
  const Ipv4Endpoint target{*parse_ipv4("2.255.255.255"), SACN_PORT};
  const auto start = std::chrono::steady_clock::now();
  for (int burst = 0; burst < BURSTS_PER_SECOND * SECONDS; ++burst) {
    for (int i = 0; i < RATE / BURSTS_PER_SECOND; ++i) {
      packet.sequence = static_cast<std::uint8_t>(i);
      (void)socket.send_to(packet.build(), target);
    }
    std::this_thread::sleep_until(start + burst * std::chrono::microseconds(1'000'000 / BURSTS_PER_SECOND));
  }
  return "";
}

}  // namespace
}  // namespace lumivane

int main() {
  using namespace lumivane;
  if (!testing::netns_pair_supported()) {
    std::puts("group_reads: making network namespaces needs root and the ip and nsenter tools; skipped");
    return 0;
  }
  const auto outcome = testing::run_in_netns_pair(sender_side, receiver_side, 30s);
  if (!outcome.setup_error.empty() || !outcome.side_a.empty()) {
    std::printf("group_reads failed: %s%s\n", outcome.setup_error.c_str(), outcome.side_a.c_str());
    return 1;
  }
  std::printf("%s\n", outcome.side_b.c_str());
  return 0;
}
