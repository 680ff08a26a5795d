// SPDX-License-Identifier: Apache-2.0
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/pixel_colours.h"
#include "display/wave_strips.h"

namespace lumivane {
namespace {

std::vector<std::uint8_t> busy_frame() {
  std::vector<std::uint8_t> frame(512);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return frame;
}

void BM_PixelColours(benchmark::State& state) {
  const auto frame = busy_frame();
  const auto order = static_cast<ColourOrder>(state.range(0));
  for (auto _ : state) {
    const PixelColours colours = pixel_colours(frame, order);
    benchmark::DoNotOptimize(colours);
  }
}
BENCHMARK(BM_PixelColours)->DenseRange(0, 3)->ArgName("order");

// The pure part of one display refresh: the 170 pixel colours and their fill texts, and
// the ten strips with a full history, each appended to and turned into its polyline's points.
void BM_DisplayRefresh(benchmark::State& state) {
  const auto frame = busy_frame();
  const auto order = static_cast<ColourOrder>(state.range(0));
  WaveStrips strips;
  for (std::size_t n = 0; n < WAVE_SAMPLES; ++n) strips.append(frame, 1);
  for (auto _ : state) {
    const PixelColours colours = pixel_colours(frame, order);
    for (const PixelColour& colour : colours) benchmark::DoNotOptimize(colour.fill_text());
    const auto updates = strips.append(frame, 1);
    for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
      benchmark::DoNotOptimize(updates[i].label_text());
      benchmark::DoNotOptimize(updates[i].value_text());
      if (!updates[i].update_line) continue;
      // The points the strip's canvas places its polyline at.
      const auto samples = strips.samples(i);
      for (std::size_t j = 0; j < samples.size(); ++j) benchmark::DoNotOptimize(wave_point(j, samples[j], 452.0));
    }
  }
}
BENCHMARK(BM_DisplayRefresh)->DenseRange(0, 3)->ArgName("order");

}  // namespace
}  // namespace lumivane
