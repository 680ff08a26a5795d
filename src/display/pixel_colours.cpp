// SPDX-License-Identifier: Apache-2.0
#include "display/pixel_colours.h"

#include <algorithm>
#include <cstddef>

namespace lumivane {

std::optional<ColourOrder> parse_colour_order(std::string_view text) {
  if (text == "RGB") return ColourOrder::RGB;
  if (text == "GRB") return ColourOrder::GRB;
  if (text == "BRG") return ColourOrder::BRG;
  if (text == "RGBW") return ColourOrder::RGBW;
  return std::nullopt;
}

int channel_stride(ColourOrder order) { return order == ColourOrder::RGBW ? 4 : 3; }

std::string PixelColour::fill_text() const { return present ? hex_colour(rgb) : "#000"; }

namespace {

PixelColour read_pixel(const std::uint8_t* f, ColourOrder order) {
  switch (order) {
    case ColourOrder::RGB:
      return {true, {f[0], f[1], f[2]}};
    case ColourOrder::GRB:
      return {true, {f[1], f[0], f[2]}};
    case ColourOrder::BRG:
      return {true, {f[1], f[2], f[0]}};
    case ColourOrder::RGBW: {
      // White lights all three emitters of the square, so it is added to each, capped.
      const auto with_white = [w = f[3]](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::min(255, c + w));
      };
      return {true, {with_white(f[0]), with_white(f[1]), with_white(f[2])}};
    }
  }
  return {};
}

}  // namespace

PixelColours pixel_colours(std::span<const std::uint8_t> frame, ColourOrder order) {
  const auto stride = static_cast<std::size_t>(channel_stride(order));
  PixelColours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::size_t k = i * stride;
    if (k + stride > frame.size()) break;
    colours[i] = read_pixel(frame.data() + k, order);
  }
  return colours;
}

}  // namespace lumivane
