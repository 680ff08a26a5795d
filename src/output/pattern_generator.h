// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/dmx_types.h"
#include "core/rgb.h"

namespace lumivane {

inline constexpr std::size_t PALETTE_SLOTS = 10;
using Palette = std::array<std::optional<Rgb>, PALETTE_SLOTS>;

// The set slots in slot order; empty slots leave no gap in the bands.
std::vector<Rgb> palette_colours(const Palette& palette);

// 170 RGB pixels on channels 1-510; 511 and 512 stay 0.
inline constexpr std::size_t BAND_PIXELS = 170;

// The band pattern at phase t: bands of `width` pixels (at least 1) in colour order, or,
// with fade, each band blending into the next. No colours give an all-zero frame.
std::array<std::uint8_t, DMX_CHANNELS> band_frame(std::span<const Rgb> colours, double width, bool fade,
                                                  double t);

// The phase of the next pass. The pattern only moves while it has colours.
double next_phase(double t, double speed, std::size_t colour_count);

}  // namespace lumivane
