// SPDX-License-Identifier: Apache-2.0
#include "imaging/image_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lumivane {

namespace {

constexpr double LOBES = 3.0;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos(double x) {
  if (x <= -LOBES || x >= LOBES) return 0.0;
  return sinc(x) * sinc(x / LOBES);
}

// For each destination index: the first source index and the normalised weights.
struct Taps {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Taps> make_taps(int source_size, int target_size) {
  const double scale = static_cast<double>(source_size) / target_size;
  const double stretch = std::max(scale, 1.0);
  const double support = LOBES * stretch;
  std::vector<Taps> taps(static_cast<std::size_t>(target_size));
  for (int i = 0; i < target_size; ++i) {
    const double centre = (i + 0.5) * scale;
    const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
    const int last = std::min(source_size - 1, static_cast<int>(std::ceil(centre + support)));
    Taps& tap = taps[static_cast<std::size_t>(i)];
    tap.first = first;
    double total = 0;
    for (int j = first; j <= last; ++j) {
      const double weight = lanczos((j + 0.5 - centre) / stretch);
      tap.weights.push_back(weight);
      total += weight;
    }
    if (total != 0) {
      for (double& weight : tap.weights) weight /= total;
    }
  }
  return taps;
}

using Pixel = std::array<double, 4>;  // a, r, g, b, premultiplied

Pixel unpack(std::uint32_t word) {
  return {static_cast<double>(word >> 24), static_cast<double>((word >> 16) & 0xFF),
          static_cast<double>((word >> 8) & 0xFF), static_cast<double>(word & 0xFF)};
}

std::uint32_t pack(const Pixel& value) {
  const auto channel = [](double v, double ceiling) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, static_cast<long>(ceiling)));
  };
  // The ringing of the filter may push a colour past its alpha; premultiplied values must
  // stay at or below it.
  const std::uint32_t a = channel(value[0], 255);
  return a << 24 | channel(value[1], a) << 16 | channel(value[2], a) << 8 | channel(value[3], a);
}

}  // namespace

RgbaImage resize_lanczos(const RgbaImage& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
    return {};
  }
  const std::vector<Taps> across = make_taps(source.width, width);
  const std::vector<Taps> down = make_taps(source.height, height);

  std::vector<Pixel> rows(static_cast<std::size_t>(width) * source.height);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Taps& tap = across[static_cast<std::size_t>(x)];
      Pixel sum{};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const Pixel p = unpack(source.at(tap.first + static_cast<int>(k), y));
        for (int c = 0; c < 4; ++c) sum[c] += p[c] * tap.weights[k];
      }
      rows[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }

  RgbaImage result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const Taps& tap = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      Pixel sum{};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const Pixel& p = rows[static_cast<std::size_t>(tap.first + static_cast<int>(k)) * width + x];
        for (int c = 0; c < 4; ++c) sum[c] += p[c] * tap.weights[k];
      }
      result.pixels[static_cast<std::size_t>(y) * width + x] = pack(sum);
    }
  }
  return result;
}

RgbaImage rotate_expand_nearest(const RgbaImage& source, double degrees) {
  if (source.empty()) return {};
  const double radians = degrees * std::numbers::pi / 180.0;
  // Rounded so that the quarter turns give exact zeros and ones, and exact frame sizes.
  const auto settle = [](double v) { return std::round(v * 1e12) / 1e12; };
  const double cos_a = settle(std::cos(radians));
  const double sin_a = settle(std::sin(radians));

  const double half_w = source.width / 2.0;
  const double half_h = source.height / 2.0;
  // With y pointing down, a counter-clockwise turn sends (dx, dy) from the centre to
  // (dx cos + dy sin, -dx sin + dy cos).
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool first = true;
  for (const auto& [cx, cy] : {std::pair{-half_w, -half_h}, std::pair{half_w, -half_h},
                               std::pair{half_w, half_h}, std::pair{-half_w, half_h}}) {
    const double x = settle(cx * cos_a + cy * sin_a);
    const double y = settle(-cx * sin_a + cy * cos_a);
    min_x = first ? x : std::min(min_x, x);
    max_x = first ? x : std::max(max_x, x);
    min_y = first ? y : std::min(min_y, y);
    max_y = first ? y : std::max(max_y, y);
    first = false;
  }
  const int width = static_cast<int>(std::ceil(max_x - min_x));
  const int height = static_cast<int>(std::ceil(max_y - min_y));

  RgbaImage result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
  const double out_half_w = width / 2.0;
  const double out_half_h = height / 2.0;
  for (int y = 0; y < height; ++y) {
    const double dy = y + 0.5 - out_half_h;
    for (int x = 0; x < width; ++x) {
      const double dx = x + 0.5 - out_half_w;
      // The inverse turn finds the source pixel whose centre lands nearest.
      const double sx = std::floor(dx * cos_a - dy * sin_a + half_w);
      const double sy = std::floor(dx * sin_a + dy * cos_a + half_h);
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
      result.pixels[static_cast<std::size_t>(y) * width + x] =
          source.at(static_cast<int>(sx), static_cast<int>(sy));
    }
  }
  return result;
}

}  // namespace lumivane
