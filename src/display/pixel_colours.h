// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/rgb.h"
#include "display/grid_geometry.h"

namespace lumivane {

// How the preview reads a pixel's channels. The generator always writes red, green, blue;
// the order only changes how frames are shown.
enum class ColourOrder { RGB, GRB, BRG, RGBW };

// The order named by the drop-down's text ("RGB", "GRB", "BRG", "RGBW"), or nothing.
std::optional<ColourOrder> parse_colour_order(std::string_view text);

// Channels per pixel: 4 for "RGBW", 3 otherwise.
int channel_stride(ColourOrder order);

// What one pixel square shows. A pixel whose channels are not all in the frame is not
// present and shows as "#000"; a present pixel as "#rrggbb", also when it is black.
struct PixelColour {
  bool present = false;
  Rgb rgb;

  std::string fill_text() const;
  friend bool operator==(const PixelColour&, const PixelColour&) = default;
};

using PixelColours = std::array<PixelColour, PIXEL_COUNT>;

// The colours of the 170 pixel squares for one frame, which may be of any length.
PixelColours pixel_colours(std::span<const std::uint8_t> frame, ColourOrder order);

}  // namespace lumivane
