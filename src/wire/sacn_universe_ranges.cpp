// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_universe_ranges.h"

#include <optional>

#include "wire/sacn_codec.h"

namespace lumivane {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A number or the reason it is not a universe; digits past what a universe can have read as
// too large without being added up, so no length of text overflows.
std::variant<UniverseId, std::string> universe_of(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > SACN_UNIVERSE_LAST) break;
  }
  if (value < SACN_UNIVERSE_FIRST || value > SACN_UNIVERSE_LAST)
    return std::string(digits) + " is not an sACN universe (1-63999)";
  return static_cast<UniverseId>(value);
}

struct Range {
  std::string_view first;
  std::string_view last;
};

// "12" or "12-20", spaces allowed around the dash; nothing when the item is anything else.
std::optional<Range> split_item(std::string_view item) {
  std::size_t end = 0;
  while (end < item.size() && is_digit(item[end])) ++end;
  if (end == 0) return std::nullopt;
  const std::string_view first = item.substr(0, end);
  const std::string_view rest = trimmed(item.substr(end));
  if (rest.empty()) return Range{first, first};
  if (rest.front() != '-') return std::nullopt;
  const std::string_view last = trimmed(rest.substr(1));
  if (last.empty() || last.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return Range{first, last};
}

}  // namespace

SacnUniverseList parse_sacn_universe_ranges(std::string_view text) {
  // A mark per universe keeps the list sorted and free of repeats however the ranges overlap.
  std::vector<bool> chosen(SACN_UNIVERSE_LAST + 1, false);
  bool any = false;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = trimmed(text.substr(0, comma));
    // An empty item, as a trailing comma leaves, names nothing and harms nothing.
    if (!item.empty()) {
      const auto range = split_item(item);
      if (!range) return "\"" + std::string(item) + "\" is not a universe or a range such as 1-10";
      const auto first = universe_of(range->first);
      if (const auto* message = std::get_if<std::string>(&first)) return *message;
      const auto last = universe_of(range->last);
      if (const auto* message = std::get_if<std::string>(&last)) return *message;
      if (std::get<UniverseId>(last) < std::get<UniverseId>(first))
        return std::string(item) + " runs backwards: write it as " + std::string(range->last) + "-" +
               std::string(range->first);
      for (std::size_t u = std::get<UniverseId>(first); u <= std::get<UniverseId>(last); ++u) chosen[u] = true;
      any = true;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (!any) return std::string("No universe given: type one or a range, such as 1-10, 111-114");
  std::vector<UniverseId> universes;
  for (std::size_t u = SACN_UNIVERSE_FIRST; u <= SACN_UNIVERSE_LAST; ++u) {
    if (chosen[u]) universes.push_back(static_cast<UniverseId>(u));
  }
  return universes;
}

}  // namespace lumivane
