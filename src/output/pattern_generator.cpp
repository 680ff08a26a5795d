// SPDX-License-Identifier: Apache-2.0
#include "output/pattern_generator.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

std::vector<Rgb> palette_colours(const Palette& palette) {
  std::vector<Rgb> colours;
  for (const auto& slot : palette) {
    if (slot) colours.push_back(*slot);
  }
  return colours;
}

namespace {

// Integer difference times ratio, added to c1, then truncated: this order gives 203 and
// not 204 for 255 -> 0 at ratio 0.20000000000000018.
std::uint8_t blend(std::uint8_t c1, std::uint8_t c2, double ratio) {
  const double value = c1 + static_cast<double>(c2 - c1) * ratio;
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

}  // namespace

std::array<std::uint8_t, DMX_CHANNELS> band_frame(std::span<const Rgb> colours, double width, bool fade,
                                                  double t) {
  std::array<std::uint8_t, DMX_CHANNELS> frame{};
  if (colours.empty()) return frame;
  const auto n = static_cast<std::int64_t>(colours.size());
  width = std::max(1.0, width);
  for (std::size_t i = 0; i < BAND_PIXELS; ++i) {
    const double pos = static_cast<double>(i) / width - t;
    // k truncates toward zero, not down, while the fade ratio counts from floor(pos): the
    // first colour's band is therefore two units wide around pos = 0.
    const auto k = static_cast<std::int64_t>(pos);
    const auto index1 = static_cast<std::size_t>((k % n + n) % n);
    Rgb colour = colours[index1];
    if (fade) {
      const Rgb& next = colours[(index1 + 1) % colours.size()];
      const double ratio = pos - std::floor(pos);
      colour = {blend(colour.r, next.r, ratio), blend(colour.g, next.g, ratio),
                blend(colour.b, next.b, ratio)};
    }
    frame[3 * i] = colour.r;
    frame[3 * i + 1] = colour.g;
    frame[3 * i + 2] = colour.b;
  }
  return frame;
}

double next_phase(double t, double speed, std::size_t colour_count) {
  if (colour_count == 0) return t;
  const double step_speed = speed * 0.5;
  return t + 0.1 * step_speed;
}

}  // namespace lumivane
