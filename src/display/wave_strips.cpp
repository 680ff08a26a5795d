// SPDX-License-Identifier: Apache-2.0
#include "display/wave_strips.h"

#include <algorithm>

namespace lumivane {

WavePoint wave_point(std::size_t j, std::uint8_t value, double strip_width) {
  // Multiplied before dividing, so that the last sample lands exactly on the last column.
  const double span = std::max(0.0, strip_width - 1);
  return {span * static_cast<double>(j) / static_cast<double>(WAVE_SAMPLES - 1),
          WAVE_HEIGHT - value / 255.0 * WAVE_HEIGHT};
}

std::int64_t wave_start_index(std::optional<std::int64_t> pulse_start_ch) {
  return pulse_start_ch ? *pulse_start_ch - 1 : 0;
}

std::uint8_t wave_sample(std::span<const std::uint8_t> frame, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= frame.size()) return 0;
  return frame[static_cast<std::size_t>(index)];
}

void WaveHistory::append(std::uint8_t sample) {
  if (count_ == samples_.size()) {
    std::copy(samples_.begin() + 1, samples_.end(), samples_.begin());
    --count_;
  }
  samples_[count_++] = sample;
}

std::array<WaveStripUpdate, WAVE_STRIPS> WaveStrips::append(std::span<const std::uint8_t> frame,
                                                            std::optional<std::int64_t> pulse_start_ch) {
  const std::int64_t start = wave_start_index(pulse_start_ch);
  std::array<WaveStripUpdate, WAVE_STRIPS> updates{};
  for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
    const std::int64_t index = start + static_cast<std::int64_t>(i);
    const std::uint8_t sample = wave_sample(frame, index);
    history_[i].append(sample);
    updates[i] = {index + 1, sample, history_[i].samples().size() >= 2};
  }
  return updates;
}

}  // namespace lumivane
