// SPDX-License-Identifier: Apache-2.0
#include "output/pattern_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivane {
namespace {

constexpr Rgb RED{255, 0, 0};
constexpr Rgb GREEN{0, 255, 0};
constexpr Rgb BLUE{0, 0, 255};
const std::vector<Rgb> RGB_BANDS = {RED, GREEN, BLUE};

using Frame = std::array<std::uint8_t, DMX_CHANNELS>;

Rgb pixel(const Frame& frame, std::size_t i) { return {frame[3 * i], frame[3 * i + 1], frame[3 * i + 2]}; }

void expect_tail_dark(const Frame& frame) {
  EXPECT_EQ(frame[510], 0) << "channel 511";
  EXPECT_EQ(frame[511], 0) << "channel 512";
}

std::string text(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

TEST(BandFrame, BandsTruncateTowardZero) {
  const Frame frame = band_frame(RGB_BANDS, 5.0, false, 3.0);
  struct Row {
    std::size_t first;
    std::size_t last;
    Rgb colour;
  };
  const Row rows[] = {
      {0, 0, RED},      // pos -3.0
      {1, 5, GREEN},    // -2.8 to -2.0
      {6, 10, BLUE},    // -1.8 to -1.0
      {11, 19, RED},    // -0.8 to 0.8: both sides of zero truncate to 0
      {20, 24, GREEN},  // 1.0 to 1.8
      {25, 29, BLUE},   // 2.0 to 2.8
  };
  for (const Row& row : rows) {
    for (std::size_t i = row.first; i <= row.last; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pixel(frame, i), row.colour) << text(pixel(frame, i));
    }
  }
  expect_tail_dark(frame);
}

TEST(BandFrame, FadeFollowsTheArithmeticOrderExactly) {
  const Frame frame = band_frame(RGB_BANDS, 5.0, true, 3.0);
  struct Row {
    std::size_t pixel;
    Rgb colour;
  };
  const Row rows[] = {
      {0, {255, 0, 0}},   {1, {0, 203, 51}},  // 255 - 255 * 0.20000000000000018 = 203.99999999999994
      {5, {0, 255, 0}},   {6, {50, 0, 204}}, {10, {0, 0, 255}},  {11, {203, 51, 0}},
      {14, {51, 203, 0}}, {15, {255, 0, 0}}, {16, {203, 51, 0}}, {20, {0, 255, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pixel);
    EXPECT_EQ(pixel(frame, row.pixel), row.colour) << text(pixel(frame, row.pixel));
  }
  expect_tail_dark(frame);
}

TEST(BandFrame, FadeAddsTheScaledDifferenceToTheFirstColour) {
  double t = 0.0;
  for (int pass = 0; pass < 12; ++pass) t = next_phase(t, 3.0, RGB_BANDS.size());
  ASSERT_EQ(t, 1.7999999999999998);
  // Pixel 8 at width 3: pos = ratio = 0.8666666666666667. 255 - 255 * ratio is exactly 34,
  // where weighting the two colours (255 * (1 - ratio)) would give 33.99999999999999.
  EXPECT_EQ(pixel(band_frame(RGB_BANDS, 3.0, true, t), 8), (Rgb{34, 221, 0}));
}

TEST(BandFrame, OneColourFillsEveryPixel) {
  const std::vector<Rgb> one = {{201, 7, 99}};
  for (const bool fade : {false, true}) {
    SCOPED_TRACE(fade ? "fade" : "no fade");
    const Frame frame = band_frame(one, 3.3, fade, 0.37);
    for (std::size_t i = 0; i < BAND_PIXELS; ++i) ASSERT_EQ(pixel(frame, i), one[0]) << i;
    expect_tail_dark(frame);
  }
}

TEST(BandFrame, WidthOneGivesEachPixelTheNextColour) {
  // A width below 1 counts as 1, so a width of 0 divides by nothing.
  for (const double width : {1.0, 0.5, 0.0}) {
    SCOPED_TRACE(width);
    const Frame frame = band_frame(RGB_BANDS, width, false, 0.0);
    for (std::size_t i = 0; i < BAND_PIXELS; ++i) ASSERT_EQ(pixel(frame, i), RGB_BANDS[i % 3]) << i;
    expect_tail_dark(frame);
  }
}

TEST(BandFrame, StandingPatternStartsAtPixelZero) {
  const Frame frame = band_frame(RGB_BANDS, 5.0, false, 0.0);
  for (std::size_t i = 0; i < BAND_PIXELS; ++i) ASSERT_EQ(pixel(frame, i), RGB_BANDS[(i / 5) % 3]) << i;
}

TEST(BandFrame, NoColoursGiveZeros) {
  for (const bool fade : {false, true}) {
    const Frame frame = band_frame({}, 5.0, fade, 2.5);
    EXPECT_EQ(frame, Frame{});
  }
}

TEST(Palette, SetSlotsInSlotOrder) {
  Palette palette{};
  EXPECT_TRUE(palette_colours(palette).empty());
  palette[7] = BLUE;
  palette[2] = RED;
  const auto colours = palette_colours(palette);
  ASSERT_EQ(colours, (std::vector<Rgb>{RED, BLUE}));
  const Frame frame = band_frame(colours, 1.0, false, 0.0);
  EXPECT_EQ(pixel(frame, 0), RED);
  EXPECT_EQ(pixel(frame, 1), BLUE);
  EXPECT_EQ(pixel(frame, 2), RED);
}

TEST(Phase, StepsByATwentiethOfTheSpeedWhileThereAreColours) {
  EXPECT_EQ(next_phase(0.0, 2.0, 3), 0.1);
  EXPECT_EQ(next_phase(1.25, 30.0, 2), 2.75);
  EXPECT_EQ(next_phase(0.0, 0.0, 3), 0.0) << "speed 0 stands still";
  EXPECT_EQ(next_phase(0.7, 30.0, 0), 0.7) << "no colours, no movement";
}

TEST(Phase, BandsMoveTowardsHigherPixels) {
  double t = 0.0;
  for (int pass = 0; pass < 10; ++pass) t = next_phase(t, 10.0, 3);  // width 5: 2.5 pixels per pass
  const Frame frame = band_frame(RGB_BANDS, 5.0, false, t);
  // t = 5: pixel 25 sits at pos 0, where pixel 0 sat at the start.
  EXPECT_EQ(pixel(frame, 24), RED);
  EXPECT_EQ(pixel(frame, 30), GREEN);
  EXPECT_EQ(pixel(frame, 35), BLUE);
}

}  // namespace
}  // namespace lumivane
