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

constexpr std::uint8_t HELD_BEFORE_A_JUMP = GlitchWatch::STEADY_FRAMES - 1;

// One pass over a frame: `held` counts on where a channel kept its level and starts again
// where it moved, `last` becomes `now`, and `jumped(channel)` is called for each channel
// that moved by JUMP_LEVELS or more after holding its level for STEADY_FRAMES frames.
template <typename Jumped>
void step(std::uint8_t* last, std::uint8_t* held, const std::uint8_t* now, Jumped jumped) {
#if defined(__SSE2__)
  const __m128i below_jump = _mm_set1_epi8(static_cast<char>(GlitchWatch::JUMP_LEVELS - 1));
  const __m128i below_held = _mm_set1_epi8(static_cast<char>(HELD_BEFORE_A_JUMP - 1));
  const __m128i one = _mm_set1_epi8(1);
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0; at < DMX_CHANNELS; at += 16) {
    auto* last_at = reinterpret_cast<__m128i*>(last + at);
    auto* held_at = reinterpret_cast<__m128i*>(held + at);
    const __m128i a = _mm_loadu_si128(last_at);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + at));
    const __m128i h = _mm_loadu_si128(held_at);
    const __m128i moved = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));  // |a - b|
    const __m128i same = _mm_cmpeq_epi8(moved, zero);
    const __m128i jump = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(moved, below_jump), zero),
                                          _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(h, below_held), zero),
                                                           _mm_set1_epi8(-1)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(jump));
    while (mask != 0) {
      jumped(at + static_cast<std::size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
    _mm_storeu_si128(held_at, _mm_and_si128(_mm_adds_epu8(h, one), same));
    _mm_storeu_si128(last_at, b);
  }
#else
  for (std::size_t c = 0; c < DMX_CHANNELS; ++c) {
    const int moved = std::abs(int{now[c]} - int{last[c]});
    if (moved >= GlitchWatch::JUMP_LEVELS && held[c] >= HELD_BEFORE_A_JUMP) jumped(c);
    held[c] = moved == 0 ? static_cast<std::uint8_t>(std::min(255, held[c] + 1)) : 0;
    last[c] = now[c];
  }
#endif
}

}  // namespace

bool GlitchWatch::same_as_last(std::span<const std::uint8_t> values) const {
  const std::size_t n = std::min(values.size(), last_.size());
  if (n > 0 && std::memcmp(values.data(), last_.data(), n) != 0) return false;
  return std::all_of(last_.begin() + static_cast<std::ptrdiff_t>(n), last_.end(), [](std::uint8_t v) { return v == 0; });
}

void GlitchWatch::observe(std::span<const std::uint8_t> values, double time, std::vector<Glitch>& found) {
  // A whole frame is read where it lies; a short one is padded with zeros.
  std::array<std::uint8_t, DMX_CHANNELS> padded{};
  const std::uint8_t* now = values.data();
  if (values.size() < DMX_CHANNELS) {
    if (!values.empty()) std::memcpy(padded.data(), values.data(), values.size());
    now = padded.data();
  }
  const std::uint32_t number = frame_ + 1;

  // The jumps under way: back (a glitch), still away, or away too long (a step).
  if (!jumps_.empty()) {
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
  }

  if (frame_ == 0) {
    std::memcpy(last_.data(), now, DMX_CHANNELS);  // nothing held before the first frame
  } else {
    step(last_.data(), held_.data(), now, [&](std::size_t channel) {
      jumps_.push_back({static_cast<std::uint16_t>(channel), last_[channel], now[channel], number, time});
    });
  }
  frame_ = number;
}

}  // namespace lumivane
