// SPDX-License-Identifier: Apache-2.0
#include "display/source_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace lumivane {
namespace {

constexpr Rgb DARK_CANVAS{0x1e, 0x1e, 0x1e};  // the viewer's canvas
constexpr Rgb LEVEL_CYAN{0x00, 0xcc, 0xff};   // the shade of a full level
constexpr Rgb WHITE{0xff, 0xff, 0xff};

// CIE 1976 colour difference (ΔE*ab) of two sRGB colours under D65: about 2 is the least
// an eye tells apart side by side, above 20 reads as another colour.
double colour_difference(Rgb a, Rgb b) {
  const auto lab = [](Rgb c) {
    const auto linear = [](std::uint8_t v) {
      const double x = v / 255.0;
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const auto p = lab(a);
  const auto q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(SourceColours, EachPlaceHasItsColourOnEitherTheme) {
  struct Case {
    std::size_t index;
    Rgb on_dark;
    Rgb on_light;
  };
  const Case cases[] = {
      {0, {0xff, 0x99, 0x33}, {0x8c, 0x54, 0x1c}},  // orange
      {1, {0xff, 0x55, 0xcc}, {0x8c, 0x2f, 0x70}},  // magenta
      {2, {0x99, 0xdd, 0x33}, {0x54, 0x7a, 0x1c}},  // lime
      {3, {0xaa, 0x88, 0xff}, {0x5e, 0x4b, 0x8c}},  // violet
      {4, {0xff, 0xdd, 0x33}, {0x8c, 0x7a, 0x1c}},  // yellow
      {5, {0xff, 0x55, 0x55}, {0x8c, 0x2f, 0x2f}},  // red
      {6, {0x33, 0xdd, 0x77}, {0x1c, 0x7a, 0x41}},  // green
      {7, {0xdd, 0xbb, 0x99}, {0x7a, 0x67, 0x54}},  // tan
      {8, {0xff, 0x99, 0x33}, {0x8c, 0x54, 0x1c}},  // round again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(source_colour(c.index, DARK_CANVAS), c.on_dark);
    EXPECT_EQ(source_colour(c.index, WHITE), c.on_light);
  }
}

// Whatever the theme's background, a mark stands out from it, from the level shades it
// sits under and from the other sources' marks.
TEST(SourceColours, StandOutFromTheBackgroundTheLevelsAndEachOther) {
  const Rgb backgrounds[] = {DARK_CANVAS, {0x2b, 0x2b, 0x2b}, {0x38, 0x38, 0x38}, WHITE, {0xdc, 0xda, 0xd5}};
  for (const Rgb background : backgrounds) {
    SCOPED_TRACE(testing::Message() << hex_colour(background));
    for (std::size_t i = 0; i < SOURCE_COLOUR_COUNT; ++i) {
      SCOPED_TRACE(i);
      const Rgb colour = source_colour(i, background);
      EXPECT_GE(contrast_ratio(colour, background), 3.0);
      EXPECT_GE(colour_difference(colour, LEVEL_CYAN), 40);
      for (std::size_t j = 0; j < i; ++j) EXPECT_GE(colour_difference(colour, source_colour(j, background)), 20) << j;
    }
  }
}

TEST(SourceColours, ContrastRatioAsWcagDefinesIt) {
  EXPECT_DOUBLE_EQ(relative_luminance({0, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(relative_luminance(WHITE), 1.0);
  EXPECT_NEAR(contrast_ratio({0, 0, 0}, WHITE), 21.0, 1e-9);
  EXPECT_NEAR(contrast_ratio(WHITE, {0, 0, 0}), 21.0, 1e-9);
  EXPECT_NEAR(contrast_ratio({0x77, 0x77, 0x77}, WHITE), 4.48, 0.01);
}

}  // namespace
}  // namespace lumivane
