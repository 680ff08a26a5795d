// SPDX-License-Identifier: Apache-2.0
#include "core/spin_value.h"

#include <charconv>
#include <cmath>
#include <string>

namespace lumivane {

namespace {

constexpr std::int64_t LOWEST = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t HIGHEST = std::numeric_limits<std::int32_t>::max();

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool is_decimal_text(std::string_view text) {
  // [sign] digits [. digits] or [sign] . digits: the forms a person types as a number.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace

std::optional<std::int64_t> read_spin_text(std::string_view text) {
  text = trimmed(text);
  if (!is_decimal_text(text)) return std::nullopt;
  std::string owned(text[0] == '+' ? text.substr(1) : text);
  double value = 0;
  const auto [end, error] = std::from_chars(owned.data(), owned.data() + owned.size(), value);
  if (error != std::errc{} || end != owned.data() + owned.size()) return std::nullopt;
  const double whole = std::trunc(value);
  if (whole < static_cast<double>(LOWEST) || whole > static_cast<double>(HIGHEST)) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

}  // namespace lumivane
