// SPDX-License-Identifier: Apache-2.0
#include "output/flash_frames.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(FlashFrame, LightsThePixelsChannelsWithinTheUniverse) {
  struct Case {
    const char* what;
    int start_ch;
    int stride;
    int first_lit;  // 1-based; none lit when first_lit > last_lit
    int last_lit;
  };
  const Case cases[] = {
      {"RGB pixel 0", 1, 3, 1, 3},          {"RGB pixel 169", 508, 3, 508, 510},
      {"RGBW pixel 127", 509, 4, 509, 512}, {"RGBW pixel 128", 513, 4, 1, 0},
      {"RGBW pixel 169", 677, 4, 1, 0},     {"straddling the end", 511, 4, 511, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto frame = flash_frame(c.start_ch, c.stride);
    for (int channel = 1; channel <= 512; ++channel) {
      const bool lit = channel >= c.first_lit && channel <= c.last_lit;
      ASSERT_EQ(frame[channel - 1], lit ? 255 : 0) << "channel " << channel;
    }
  }
}

}  // namespace
}  // namespace lumivane
