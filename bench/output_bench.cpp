// SPDX-License-Identifier: Apache-2.0
// The generator's pass over 512 universes through each protocol's sender: the band frame
// and one datagram per universe, to a listener on loopback. Per datagram, E1.31 should cost
// no more CPU than ArtDmx.
#include <benchmark/benchmark.h>

#include <vector>

#include "network/broadcast_artnet_sender.h"
#include "network/sacn_sender.h"
#include "output/pattern_generator.h"
#include "support/network_isolation.h"

namespace lumivane {
namespace {

constexpr int UNIVERSES = 512;

// Takes what is sent; what its queue cannot hold the system drops, the same for both.
UdpSocket open_sink() {
  UdpSocket sink;
  sink.request_receive_buffer(1 << 20);
  sink.bind({*parse_ipv4("127.0.0.1"), 0});
  return sink;
}

std::vector<Rgb> colours() { return {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}}; }

template <typename Send>
void run_passes(benchmark::State& state, Send&& send) {
  const auto palette = colours();
  double t = 0.0;
  for (auto _ : state) {
    const auto frame = band_frame(palette, 5.0, true, t);
    t = next_phase(t, 2.0, palette.size());
    for (int u = 0; u < UNIVERSES; ++u) send(static_cast<UniverseId>(1 + u), frame);
  }
  state.SetItemsProcessed(state.iterations() * UNIVERSES);  // datagrams
}

void BM_GeneratorPassArtNet(benchmark::State& state) {
  if (!testing::network_is_isolated()) return state.SkipWithError("run in an isolated namespace (bench/run)");
  UdpSocket sink = open_sink();
  BroadcastArtNetSender sender("127.0.0.1", sink.local_endpoint().port);
  run_passes(state, [&](UniverseId universe, const auto& frame) { sender.send_dmx(universe, frame); });
}
BENCHMARK(BM_GeneratorPassArtNet)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_GeneratorPassSacn(benchmark::State& state) {
  if (!testing::network_is_isolated()) return state.SkipWithError("run in an isolated namespace (bench/run)");
  UdpSocket sink = open_sink();
  SacnSenderSetup setup;
  setup.interface_ip = "127.0.0.1";
  setup.destination = parse_ipv4("127.0.0.1");
  setup.port = sink.local_endpoint().port;
  setup.cid = local_sacn_cid();
  setup.source_name = local_sacn_source_name();
  SacnSender sender(std::move(setup));
  run_passes(state, [&](UniverseId universe, const auto& frame) { sender.send_levels(universe, frame); });
  sender.close();
}
BENCHMARK(BM_GeneratorPassSacn)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
