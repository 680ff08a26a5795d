// SPDX-License-Identifier: Apache-2.0
#include "display/source_colours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumivane {

namespace {

// Orange, magenta, lime, violet, yellow, red, green and tan: far apart in hue from each
// other and from the cyan of the level shades, and each bright enough for a dark theme.
constexpr std::array<Rgb, SOURCE_COLOUR_COUNT> ON_DARK = {{
    {0xff, 0x99, 0x33},
    {0xff, 0x55, 0xcc},
    {0x99, 0xdd, 0x33},
    {0xaa, 0x88, 0xff},
    {0xff, 0xdd, 0x33},
    {0xff, 0x55, 0x55},
    {0x33, 0xdd, 0x77},
    {0xdd, 0xbb, 0x99},
}};

// On a light theme the same hues darkened to 55 %, which keeps them 3:1 from white.
constexpr int LIGHT_THEME_SCALE = 55;

// Backgrounds darker than this take the light colours: the luminance at which black and
// white text contrast equally with a background.
constexpr double DARK_BACKGROUND_BELOW = 0.179;

double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t darkened(std::uint8_t channel) {
  return static_cast<std::uint8_t>((channel * LIGHT_THEME_SCALE + 50) / 100);
}

}  // namespace

Rgb source_colour(std::size_t index, Rgb background) {
  const Rgb colour = ON_DARK[index % SOURCE_COLOUR_COUNT];
  if (relative_luminance(background) < DARK_BACKGROUND_BELOW) return colour;
  return {darkened(colour.r), darkened(colour.g), darkened(colour.b)};
}

double relative_luminance(Rgb colour) {
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrast_ratio(Rgb a, Rgb b) {
  const double la = relative_luminance(a);
  const double lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace lumivane
