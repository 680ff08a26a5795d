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
// Plain logic over the frames it is shown; 512 channels at most. A frame costs one pass
// that finds the jumps sixteen channels at a time, and a look back through the frames
// kept only for a channel that jumped: moving levels cost no more than still ones.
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
  static constexpr std::size_t KEPT = STEADY_FRAMES;  // the latest frames, by frame number
  struct Jump {
    std::uint16_t channel = 0;  // 0-511
    std::uint8_t held = 0;
    std::uint8_t peak = 0;
    std::uint32_t frame = 0;
    double time = 0;
  };
  const std::array<std::uint8_t, DMX_CHANNELS>& frame_at(std::uint32_t number) const {
    return kept_[number % KEPT];
  }
  bool held_before(std::size_t channel) const;

  std::uint32_t frame_ = 0;  // frames observed
  std::array<std::array<std::uint8_t, DMX_CHANNELS>, KEPT> kept_{};
  std::vector<Jump> jumps_;  // not yet judged, oldest first
};

}  // namespace lumivane
