// SPDX-License-Identifier: Apache-2.0
#include "display/wave_strips.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivane {
namespace {

// Channel c (from 1) holds c mod 200, so every sample names the channel it came from,
// and no channel that is present reads as 0 in the first 199.
std::vector<std::uint8_t> numbered_frame(std::size_t length) {
  std::vector<std::uint8_t> frame(length);
  for (std::size_t i = 0; i < length; ++i) frame[i] = static_cast<std::uint8_t>((i + 1) % 200);
  return frame;
}

TEST(WaveStrips, SampleTenChannelsFromTheStartChannel) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> start_ch;
    std::size_t frame_length;
    std::int64_t first_label;
    std::vector<int> samples;
  };
  const Case cases[] = {
      {"start 1", 1, 512, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"start 0", 0, 512, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"unreadable", std::nullopt, 512, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"start 512", 512, 512, 512, {112, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"start 512, long frame", 512, 515, 512, {112, 113, 114, 115, 0, 0, 0, 0, 0, 0}},
      {"start 3, empty frame", 3, 0, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"start -20", -20, 512, -20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveStrips strips;
    const auto updates = strips.append(numbered_frame(c.frame_length), c.start_ch);
    for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(updates[i].label_text(), std::to_string(c.first_label + static_cast<std::int64_t>(i)));
      EXPECT_EQ(updates[i].sample, c.samples[i]);
      EXPECT_EQ(updates[i].value_text(), std::to_string(c.samples[i]));
      ASSERT_EQ(strips.samples(i).size(), 1u);
      EXPECT_EQ(strips.samples(i)[0], c.samples[i]);
    }
  }
}

TEST(WaveStrips, HistoryKeepsTheNewestHundredOldestFirst) {
  WaveStrips strips;
  std::vector<std::uint8_t> frame(512, 0);
  for (int n = 0; n < 101; ++n) {
    frame[0] = static_cast<std::uint8_t>(n);
    frame[9] = static_cast<std::uint8_t>(200 - n);
    strips.append(frame, 1);
  }
  const auto first = strips.samples(0);
  const auto last = strips.samples(9);
  ASSERT_EQ(first.size(), 100u);
  ASSERT_EQ(last.size(), 100u);
  for (std::size_t j = 0; j < 100; ++j) {
    ASSERT_EQ(first[j], j + 1) << j;
    ASSERT_EQ(last[j], 199 - j) << j;
  }
  EXPECT_EQ(strips.samples(1).size(), 100u);
}

TEST(WaveStrips, LineIsDrawnFromTheSecondSampleOn) {
  WaveStrips strips;
  const std::vector<std::uint8_t> frame = {255, 0};
  for (const auto& update : strips.append(frame, 1)) EXPECT_FALSE(update.update_line);
  for (const auto& update : strips.append(frame, 1)) EXPECT_TRUE(update.update_line);
  EXPECT_EQ(strips.samples(0).size(), 2u);
}

TEST(WaveStrips, PointsRunAcrossTheWholeStrip) {
  for (const double width : {100.0, 397.0, 452.0}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(wave_point(0, 255, width), (WavePoint{0.0, 0.0}));
    EXPECT_EQ(wave_point(0, 0, width), (WavePoint{0.0, 40.0}));
    EXPECT_DOUBLE_EQ(wave_point(1, 51, width).y, 32.0);
    EXPECT_DOUBLE_EQ(wave_point(2, 102, width).y, 24.0);
    // The newest of a full history sits in the strip's last pixel column.
    EXPECT_DOUBLE_EQ(wave_point(WAVE_SAMPLES - 1, 0, width).x, width - 1);
  }
  EXPECT_DOUBLE_EQ(wave_point(1, 0, 397.0).x, 4.0);
  EXPECT_EQ(wave_point(5, 0, 0.0).x, 0.0) << "a strip not laid out yet has no width to spread over";
}

}  // namespace
}  // namespace lumivane
