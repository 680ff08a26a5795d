// One external-link pass over 16, 512 and 4096 cached universes: the copy taken under
// the data lock (the time the lock is held) and the whole pass with encoding and sends
// to a loopback port nobody reads (datagrams per second the forwarder achieves).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "monitor/monitor_state.h"
#include "wire/link_frame.h"
#include "network/udp_socket.h"

namespace lumivane {
namespace {

MonitorState& filled_state(int universes) {
  static std::map<int, std::unique_ptr<MonitorState>> states;
  auto& state = states[universes];
  if (!state) {
    state = std::make_unique<MonitorState>();
    const std::vector<std::uint8_t> values(512, 0x55);
    for (int u = 0; u < universes; ++u) state->store_frame(static_cast<UniverseId>(u), DmxFrame(values));
  }
  return *state;
}

void BM_LinkLockHold(benchmark::State& bench) {
  const MonitorState& state = filled_state(static_cast<int>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(state.cache_snapshot());
  bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_LinkLockHold)->Arg(16)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_LinkPass(benchmark::State& bench) {
  const MonitorState& state = filled_state(static_cast<int>(bench.range(0)));
  UdpSocket socket;
  const Ipv4Endpoint target{*parse_ipv4("127.0.0.1"), 9};
  for (auto _ : bench) {
    for (const auto& entry : state.cache_snapshot()) {
      socket.send_to(encode_link_frame(entry.universe, entry.frame.values()), target);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_LinkPass)->Arg(16)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
