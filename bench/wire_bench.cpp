// SPDX-License-Identifier: Apache-2.0
#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <vector>

#include "wire/artnet_codec.h"
#include "wire/sacn_encoder.h"
#include "wire/sacn_source.h"

namespace lumivane {
namespace {

constexpr int UNIVERSES = 512;

std::vector<std::uint8_t> full_frame() {
  std::vector<std::uint8_t> channels(DMX_CHANNELS);
  std::iota(channels.begin(), channels.end(), std::uint8_t{0});
  return channels;
}

// One pass of the generator's datagrams over 512 universes, as ArtDmx: the cost per datagram
// that sending sACN is weighed against.
void BM_EncodeArtDmxPass(benchmark::State& state) {
  const auto channels = full_frame();
  std::uint8_t sequence = 1;
  for (auto _ : state) {
    for (int u = 0; u < UNIVERSES; ++u)
      benchmark::DoNotOptimize(encode_artdmx(sequence, static_cast<UniverseId>(u), channels));
    sequence = static_cast<std::uint8_t>(sequence % 255 + 1);
  }
  state.SetItemsProcessed(state.iterations() * UNIVERSES);
}
BENCHMARK(BM_EncodeArtDmxPass);

// The same pass as E1.31 data packets, each universe's sequence counted.
void BM_EncodeSacnDataPass(benchmark::State& state) {
  const auto channels = full_frame();
  const auto source_owner = std::make_unique<SacnSource>();
  SacnSource& source = *source_owner;
  source.name = sacn_source_name("bench-host");
  for (auto _ : state) {
    for (int u = 1; u <= UNIVERSES; ++u)
      benchmark::DoNotOptimize(encode_sacn_data(source.next_data(static_cast<UniverseId>(u), channels)));
  }
  state.SetItemsProcessed(state.iterations() * UNIVERSES);
}
BENCHMARK(BM_EncodeSacnDataPass);

}  // namespace
}  // namespace lumivane
