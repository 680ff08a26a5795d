// SPDX-License-Identifier: Apache-2.0
#include "core/spin_value.h"

#include <algorithm>

namespace lumivane {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> read_number_text(std::string_view text, NumberForm form) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Digits are summed here rather than by a library parse so that a number of any length
  // saturates instead of failing, and a decimal's whole part stays exact.
  std::int64_t whole = 0;
  bool digits = false;
  std::size_t i = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    digits = true;
    whole = std::min(READING_LIMIT, whole * 10 + (text[i] - '0'));
  }
  if (i < text.size() && form == NumberForm::Decimal && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) digits = true;
  }
  if (!digits || i != text.size()) return std::nullopt;
  return negative ? -whole : whole;
}

}  // namespace lumivane
