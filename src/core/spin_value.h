// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace lumivane {

// What a spin box's text reads as. The arrows keep a spin box in range, but the operator
// may type anything: a whole number counts as typed (also outside the range), a decimal
// by its whole part, and any other text (the empty text too) cannot be read.
// Numbers beyond the 32-bit range cannot be read either, so that every use of a reading
// (universe arithmetic above all) stays exact in 64 bits.
std::optional<std::int64_t> read_spin_text(std::string_view text);

// A spin box reading shared between the user-interface thread, which writes it, and the
// worker threads, which read it as one whole value.
class AtomicReading {
 public:
  explicit AtomicReading(std::optional<std::int64_t> initial) { store(initial); }

  void store(std::optional<std::int64_t> value) {
    value_.store(value ? *value : UNREADABLE, std::memory_order_relaxed);
  }
  std::optional<std::int64_t> load() const {
    const auto value = value_.load(std::memory_order_relaxed);
    if (value == UNREADABLE) return std::nullopt;
    return value;
  }

 private:
  // Readings are bounded to 32 bits, so this value never stands for a number.
  static constexpr std::int64_t UNREADABLE = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> value_{UNREADABLE};
};

}  // namespace lumivane
