// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumivane {

inline constexpr std::size_t WAVE_STRIPS = 10;
inline constexpr std::size_t WAVE_SAMPLES = 100;
inline constexpr int WAVE_HEIGHT = 40;

struct WavePoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const WavePoint&, const WavePoint&) = default;
};

// Sample j of a strip `strip_width` pixels wide (oldest first): 255 on the top edge, 0 on
// the bottom edge. A full history spans the strip from its left edge to its last pixel
// column, whatever width the window gives it. The strip's canvas places its polyline's
// points with it.
WavePoint wave_point(std::size_t j, std::uint8_t value, double strip_width);

// The frame index strip 0 samples: the Start Channel less one, or channel 1 while the
// Start Channel cannot be read.
std::int64_t wave_start_index(std::optional<std::int64_t> pulse_start_ch);

// A channel value by frame index, 0 for any index the frame does not reach.
std::uint8_t wave_sample(std::span<const std::uint8_t> frame, std::int64_t index);

// The newest WAVE_SAMPLES samples of one strip, oldest first and contiguous, in a fixed
// buffer: once full, each append shifts the 99 kept samples down by one.
class WaveHistory {
 public:
  void append(std::uint8_t sample);
  std::span<const std::uint8_t> samples() const { return {samples_.data(), count_}; }

 private:
  std::array<std::uint8_t, WAVE_SAMPLES> samples_{};
  std::size_t count_ = 0;
};

// What one refresh shows on a strip.
struct WaveStripUpdate {
  std::int64_t channel = 0;  // the strip's label number
  std::uint8_t sample = 0;
  // A single sample makes no line, so the polyline keeps its previous shape until there are two.
  bool update_line = false;

  std::string label_text() const { return std::to_string(channel); }
  std::string value_text() const { return std::to_string(sample); }
};

// The ten stacked strips and their history. The history outlives runs and changes of the
// start channel, universe or colour order: new samples scroll in behind the old ones.
class WaveStrips {
 public:
  // One refresh: samples ten consecutive channels from the Start Channel and appends each
  // to its strip.
  std::array<WaveStripUpdate, WAVE_STRIPS> append(std::span<const std::uint8_t> frame,
                                                  std::optional<std::int64_t> pulse_start_ch);

  std::span<const std::uint8_t> samples(std::size_t strip) const { return history_[strip].samples(); }

 private:
  std::array<WaveHistory, WAVE_STRIPS> history_{};
};

}  // namespace lumivane
