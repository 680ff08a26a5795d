// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dmx_types.h"

namespace lumivane {

// A channel that jumps and comes back within a few frames, in one stream of frames (one
// source's, or a universe's merge). What counts:
//  - the channel held its level for at least STEADY_FRAMES frames (a fade moves it by small
//    steps and never holds, a chase step or a pixel effect moves it on and stays);
//  - it then moved by at least JUMP_LEVELS in one frame;
//  - and within RETURN_FRAMES frames of that it came back to within RETURN_TOLERANCE of
//    the level it held.
// A jump that stays longer is a step, not a glitch. Effects faster than this (a strobe, a
// chase of one frame a step) look the same as a glitch and are muted by the caller.
// Plain logic over the frames it is shown; 512 channels at most. It keeps the latest
// frame and, per channel, for how many frames the level has held, 1 KiB in all; a frame
// costs one pass over both sixteen channels at a time, whether the levels move or not.
class GlitchWatch {
 public:
  static constexpr std::uint32_t STEADY_FRAMES = 8;
  static constexpr int JUMP_LEVELS = 48;
  static constexpr std::uint32_t RETURN_FRAMES = 3;
  static constexpr int RETURN_TOLERANCE = 3;

  struct Glitch {
    std::uint16_t channel = 0;  // 1-512
    std::uint8_t level = 0;     // held before the jump
    std::uint8_t peak = 0;      // the farthest from it the jump went
    std::uint8_t returned = 0;  // where it came back to
    double jumped_at = 0;       // the time of the frame that jumped
  };

  // One frame at `time`; the glitches it completes are added to `found`. A channel beyond
  // the frame's length reads 0.
  void observe(std::span<const std::uint8_t> values, double time, std::vector<Glitch>& found);
  // Whether `values` are the levels of the latest frame observed.
  bool same_as_last(std::span<const std::uint8_t> values) const;

 private:
  struct Jump {
    std::uint16_t channel = 0;  // 0-511
    std::uint8_t held = 0;
    std::uint8_t peak = 0;
    std::uint32_t frame = 0;
    double time = 0;
  };

  std::uint32_t frame_ = 0;  // frames observed
  std::array<std::uint8_t, DMX_CHANNELS> last_{};
  // Frames in a row, up to the latest, in which the channel kept the level of the frame
  // before (at most 255): the level has held for held_[c] + 1 frames.
  std::array<std::uint8_t, DMX_CHANNELS> held_{};
  std::vector<Jump> jumps_;  // not yet judged, oldest first
};

}  // namespace lumivane
