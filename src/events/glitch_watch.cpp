// SPDX-License-Identifier: Apache-2.0
#include "events/glitch_watch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumivane {

namespace {

// Calls `jumped(channel)` for each channel whose level moved by JUMP_LEVELS or more from
// `before` to `now`.
template <typename Jumped>
void each_jump(const std::uint8_t* before, const std::uint8_t* now, Jumped jumped) {
#if defined(__SSE2__)
  const __m128i below_jump = _mm_set1_epi8(static_cast<char>(GlitchWatch::JUMP_LEVELS - 1));
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0; at < DMX_CHANNELS; at += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + at));
    const __m128i moved = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));  // |a - b|
    const __m128i beyond = _mm_subs_epu8(moved, below_jump);                       // 0 unless >= JUMP
    unsigned mask = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, zero))) & 0xFFFFu;
    while (mask != 0) {
      jumped(at + static_cast<std::size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#else
  for (std::size_t c = 0; c < DMX_CHANNELS; ++c) {
    if (std::abs(int{now[c]} - int{before[c]}) >= GlitchWatch::JUMP_LEVELS) jumped(c);
  }
#endif
}

}  // namespace

bool GlitchWatch::held_before(std::size_t channel) const {
  if (frame_ < STEADY_FRAMES) return false;
  const std::uint8_t level = frame_at(frame_)[channel];
  for (std::uint32_t back = 1; back < STEADY_FRAMES; ++back) {
    if (frame_at(frame_ - back)[channel] != level) return false;
  }
  return true;
}

bool GlitchWatch::same_as_last(std::span<const std::uint8_t> values) const {
  const auto& last = frame_at(frame_);
  const std::size_t n = std::min(values.size(), last.size());
  if (n > 0 && std::memcmp(values.data(), last.data(), n) != 0) return false;
  return std::all_of(last.begin() + static_cast<std::ptrdiff_t>(n), last.end(), [](std::uint8_t v) { return v == 0; });
}

void GlitchWatch::observe(std::span<const std::uint8_t> values, double time, std::vector<Glitch>& found) {
  std::array<std::uint8_t, DMX_CHANNELS> now{};
  if (!values.empty()) std::memcpy(now.data(), values.data(), std::min(values.size(), now.size()));
  const std::uint32_t number = frame_ + 1;

  // The jumps under way: back (a glitch), still away, or away too long (a step).
  std::erase_if(jumps_, [&](Jump& jump) {
    if (number - jump.frame > RETURN_FRAMES) return true;
    const std::uint8_t level = now[jump.channel];
    if (std::abs(int{level} - int{jump.held}) <= RETURN_TOLERANCE) {
      found.push_back({static_cast<std::uint16_t>(jump.channel + 1), jump.held, jump.peak, level, jump.time});
      return true;
    }
    if (std::abs(int{level} - int{jump.held}) > std::abs(int{jump.peak} - int{jump.held})) jump.peak = level;
    return false;
  });

  each_jump(frame_at(frame_).data(), now.data(), [&](std::size_t channel) {
    if (!held_before(channel)) return;  // a jump within a jump, or from a level not held
    jumps_.push_back({static_cast<std::uint16_t>(channel), frame_at(frame_)[channel], now[channel], number, time});
  });

  frame_ = number;
  kept_[number % KEPT] = now;
}

}  // namespace lumivane
