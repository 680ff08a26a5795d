// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <vector>

namespace lumivane {

// A picture as premultiplied ARGB, one 0xAARRGGBB word per pixel, rows top to bottom.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Resized to exactly width x height (the aspect ratio is not kept) through a separable
// Lanczos filter of three lobes, widened when shrinking so that every source pixel counts.
// Works on premultiplied values so that transparent pixels lend no colour to the edges.
// Empty when the source or the requested size is empty.
RgbaImage resize_lanczos(const RgbaImage& source, int width, int height);

// Turned counter-clockwise about its centre by `degrees`, in a frame enlarged to hold the
// whole turned picture, sampled nearest-neighbour; uncovered corners are transparent.
RgbaImage rotate_expand_nearest(const RgbaImage& source, double degrees);

}  // namespace lumivane
