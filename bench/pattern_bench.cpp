// SPDX-License-Identifier: Apache-2.0
#include <benchmark/benchmark.h>

#include <vector>

#include "core/dmx_types.h"
#include "output/pattern_generator.h"

namespace lumivane {
namespace {

constexpr int UNIVERSES = 16;

// One generator pass over a full palette: the colours read from the slots, the band
// frame, the phase step, and one stored frame per universe.
void BM_GeneratorPass(benchmark::State& state) {
  Palette palette{};
  for (std::size_t slot = 0; slot < PALETTE_SLOTS; ++slot) {
    const auto v = static_cast<std::uint8_t>(slot * 25);
    palette[slot] = Rgb{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2)};
  }
  const bool fade = state.range(0) != 0;
  double t = 0.0;
  for (auto _ : state) {
    const std::vector<Rgb> colours = palette_colours(palette);
    const auto frame = band_frame(colours, 5.0, fade, t);
    t = next_phase(t, 2.0, colours.size());
    for (int u = 0; u < UNIVERSES; ++u) benchmark::DoNotOptimize(DmxFrame(frame));
  }
}
BENCHMARK(BM_GeneratorPass)->Arg(0)->Arg(1)->ArgName("fade");

}  // namespace
}  // namespace lumivane
