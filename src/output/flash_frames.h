// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>

#include "core/dmx_types.h"

namespace lumivane {

// The highlight frame for a pixel: its `stride` channels from `start_ch` (counted from 1)
// at full level, every other channel 0. Channels beyond the 512 of a frame are left out,
// so a pixel past the end of the universe flashes nothing.
std::array<std::uint8_t, DMX_CHANNELS> flash_frame(int start_ch, int stride);

}  // namespace lumivane
