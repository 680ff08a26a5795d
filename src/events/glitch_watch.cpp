// SPDX-License-Identifier: Apache-2.0
#include "events/glitch_watch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumivane {

void GlitchWatch::channel_changed(std::size_t c, std::uint8_t value, std::vector<Glitch>& found) {
  if (pending_[c]) {
    const std::uint32_t since_jump = frame_ - jumped_at_[c];
    if (since_jump <= RETURN_FRAMES) {
      if (std::abs(int{value} - int{held_[c]}) <= RETURN_TOLERANCE) {
        found.push_back({static_cast<std::uint16_t>(c + 1), held_[c], peak_[c], value,
                         frame_times_[jumped_at_[c] % frame_times_.size()]});
        pending_[c] = false;
        changed_at_[c] = frame_;
        last_[c] = value;
        return;
      }
      if (std::abs(int{value} - int{held_[c]}) > std::abs(int{peak_[c]} - int{held_[c]})) peak_[c] = value;
      changed_at_[c] = frame_;
      last_[c] = value;
      return;
    }
    pending_[c] = false;  // it stayed away: a step
  }
  const std::uint32_t held_frames = frame_ - changed_at_[c];
  if (held_frames >= STEADY_FRAMES && std::abs(int{value} - int{last_[c]}) >= JUMP_LEVELS) {
    pending_[c] = true;
    held_[c] = last_[c];
    peak_[c] = value;
    jumped_at_[c] = frame_;
  }
  changed_at_[c] = frame_;
  last_[c] = value;
}

bool GlitchWatch::same_as_last(std::span<const std::uint8_t> values) const {
  const std::size_t n = std::min(values.size(), last_.size());
  if (std::memcmp(values.data(), last_.data(), n) != 0) return false;
  return std::all_of(last_.begin() + static_cast<std::ptrdiff_t>(n), last_.end(), [](std::uint8_t v) { return v == 0; });
}

void GlitchWatch::observe(std::span<const std::uint8_t> values, double time, std::vector<Glitch>& found) {
  found.clear();
  ++frame_;
  frame_times_[frame_ % frame_times_.size()] = time;
  std::array<std::uint8_t, DMX_CHANNELS> now{};
  std::memcpy(now.data(), values.data(), std::min(values.size(), now.size()));
  // Eight channels at a time: a frame that changed little costs a compare per word.
  for (std::size_t word = 0; word < DMX_CHANNELS; word += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, now.data() + word, 8);
    std::memcpy(&b, last_.data() + word, 8);
    if (a == b) continue;
    for (std::size_t c = word; c < word + 8; ++c) {
      if (now[c] != last_[c]) channel_changed(c, now[c], found);
    }
  }
}

}  // namespace lumivane
