// SPDX-License-Identifier: Apache-2.0
#include "core/dmx_types.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivane {
namespace {

TEST(DmxFrame, KeepsItsOwnCopyOfTheValues) {
  std::vector<std::uint8_t> values = {1, 2, 3};
  const DmxFrame frame(values);
  values[0] = 99;
  EXPECT_EQ(frame.size(), 3u);
  EXPECT_EQ(frame[0], 1);
  const DmxFrame shared = frame;
  EXPECT_EQ(shared.values().data(), frame.values().data()) << "copies share one buffer";
}

TEST(DmxFrame, ZerosAndEmpty) {
  EXPECT_TRUE(DmxFrame().empty());
  EXPECT_TRUE(DmxFrame(std::vector<std::uint8_t>{}).empty());
  const auto zeros = DmxFrame::zeros(512);
  EXPECT_EQ(zeros.size(), 512u);
  EXPECT_EQ(zeros[511], 0);
}

TEST(WireChannels, PadsShortAndCutsLongFrames) {
  const std::vector<std::uint8_t> three = {7, 8, 9};
  const auto padded = wire_channels(three);
  EXPECT_EQ(padded[2], 9);
  EXPECT_EQ(padded[3], 0);
  EXPECT_EQ(padded[511], 0);

  std::vector<std::uint8_t> long_frame(600, 1);
  long_frame[511] = 5;
  long_frame[512] = 6;
  const auto cut = wire_channels(long_frame);
  EXPECT_EQ(cut[511], 5);
  EXPECT_EQ(long_frame.size(), 600u) << "the caller's frame is not touched";
}

}  // namespace
}  // namespace lumivane
