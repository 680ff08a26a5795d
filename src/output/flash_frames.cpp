// SPDX-License-Identifier: Apache-2.0
#include "output/flash_frames.h"

namespace lumivane {

std::array<std::uint8_t, DMX_CHANNELS> flash_frame(int start_ch, int stride) {
  std::array<std::uint8_t, DMX_CHANNELS> frame{};
  for (int channel = start_ch; channel < start_ch + stride; ++channel) {
    if (channel >= 1 && channel <= static_cast<int>(DMX_CHANNELS)) frame[channel - 1] = 255;
  }
  return frame;
}

}  // namespace lumivane
