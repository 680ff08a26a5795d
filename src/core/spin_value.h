// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace lumivane {

// The largest magnitude a reading takes. Text beyond it saturates here instead of becoming
// unreadable, and every use of a reading stays exact in 64 bits: the universe rule
// multiplies the Net by 256, and the generator adds up to a reading to a universe.
inline constexpr std::int64_t READING_LIMIT = (std::int64_t{1} << 53) - 1;

// What a number typed into a field may look like. Both forms allow a sign and the same
// surrounding blanks (space, tab, line breaks, vertical tab, form feed).
enum class NumberForm {
  Whole,    // digits only: the link port
  Decimal,  // digits with an optional decimal point, read by their whole part: spin boxes
};

// The number in `text`, or nothing when it is not a number of that form (the empty text
// included). Whole numbers beyond READING_LIMIT read as the limit with their sign.
std::optional<std::int64_t> read_number_text(std::string_view text, NumberForm form);

// What a spin box's text reads as. The arrows keep a spin box in range, but the operator
// may type anything: a whole number counts as typed (also outside the range), a decimal
// by its whole part, and any other text (the empty text too) cannot be read.
inline std::optional<std::int64_t> read_spin_text(std::string_view text) {
  return read_number_text(text, NumberForm::Decimal);
}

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
  // Readings are bounded by READING_LIMIT, so this value never stands for a number.
  static constexpr std::int64_t UNREADABLE = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int64_t> value_{UNREADABLE};
};

}  // namespace lumivane
