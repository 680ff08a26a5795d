// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace lumivane::fuzz {

// A property the input broke: libFuzzer takes the abort as a finding and keeps the input.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The unsigned big-endian field of `width` bytes at `at`, read independently of the decoders.
inline std::uint32_t be(std::span<const std::uint8_t> d, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | d[at + i];
  return value;
}

}  // namespace lumivane::fuzz
