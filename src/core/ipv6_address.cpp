// SPDX-License-Identifier: Apache-2.0
#include "core/ipv6_address.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace lumivane {
namespace {

constexpr std::size_t GROUPS = 8;

std::uint16_t group(const Ipv6Address& address, std::size_t i) {
  return static_cast<std::uint16_t>((address.bytes[2 * i] << 8) | address.bytes[2 * i + 1]);
}

// One to four hexadecimal digits, the whole of `text`.
std::optional<std::uint16_t> parse_group(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A dotted IPv4 address, four decimal parts of 0-255 without signs or leading zeros.
std::optional<std::array<std::uint8_t, 4>> parse_dotted(std::string_view text) {
  std::array<std::uint8_t, 4> out{};
  for (std::size_t part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, dot);
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > 255) return std::nullopt;
    out[part] = static_cast<std::uint8_t>(value);
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  return out;
}

// The 16-bit groups of one side of "::" (or of the whole address), a dotted tail counting
// two groups; nothing when a piece is not a group. `dotted_allowed`: only the last side may
// end in IPv4 text.
std::optional<std::vector<std::uint16_t>> parse_side(std::string_view text, bool dotted_allowed) {
  std::vector<std::uint16_t> groups;
  if (text.empty()) return groups;
  while (true) {
    const std::size_t colon = text.find(':');
    const std::string_view piece = text.substr(0, colon);
    if (colon == std::string_view::npos && dotted_allowed && piece.find('.') != std::string_view::npos) {
      const auto dotted = parse_dotted(piece);
      if (!dotted) return std::nullopt;
      groups.push_back(static_cast<std::uint16_t>(((*dotted)[0] << 8) | (*dotted)[1]));
      groups.push_back(static_cast<std::uint16_t>(((*dotted)[2] << 8) | (*dotted)[3]));
      return groups;
    }
    const auto value = parse_group(piece);
    if (!value) return std::nullopt;
    groups.push_back(*value);
    if (colon == std::string_view::npos) return groups;
    text.remove_prefix(colon + 1);
  }
}

void append_hex(std::string& out, std::uint16_t value) {
  std::array<char, 4> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
  out.append(digits.data(), end);
}

}  // namespace

bool Ipv6Address::is_unspecified() const {
  return std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; });
}

bool Ipv6Address::is_loopback() const {
  return std::all_of(bytes.begin(), bytes.end() - 1, [](std::uint8_t b) { return b == 0; }) && bytes[15] == 1;
}

bool Ipv6Address::is_link_local() const { return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80; }

bool Ipv6Address::is_multicast() const { return bytes[0] == 0xFF; }

std::optional<Ipv6Address> parse_ipv6(std::string_view text) {
  std::vector<std::uint16_t> groups;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    auto all = parse_side(text, true);
    if (!all || all->size() != GROUPS) return std::nullopt;
    groups = std::move(*all);
  } else {
    if (text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;  // one "::" at most
    auto head = parse_side(text.substr(0, gap), false);
    auto tail = parse_side(text.substr(gap + 2), true);
    // "::" stands for at least one zero group (RFC 4291 §2.2, 2.).
    if (!head || !tail || head->size() + tail->size() >= GROUPS) return std::nullopt;
    groups = std::move(*head);
    groups.resize(GROUPS - tail->size(), 0);
    groups.insert(groups.end(), tail->begin(), tail->end());
  }
  Ipv6Address address;
  for (std::size_t i = 0; i < GROUPS; ++i) {
    address.bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    address.bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
  }
  return address;
}

std::optional<ZonedIpv6Text> parse_zoned_ipv6(std::string_view text) {
  const std::size_t percent = text.find('%');
  const auto address = parse_ipv6(text.substr(0, percent));
  if (!address) return std::nullopt;
  if (percent == std::string_view::npos) return ZonedIpv6Text{*address, {}};
  const std::string_view zone = text.substr(percent + 1);
  if (zone.empty()) return std::nullopt;
  return ZonedIpv6Text{*address, std::string(zone)};
}

std::string format_ipv6(const Ipv6Address& address, std::string_view zone) {
  std::string out;
  const bool mapped = std::all_of(address.bytes.begin(), address.bytes.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                      address.bytes[10] == 0xFF && address.bytes[11] == 0xFF;
  const std::size_t hex_groups = mapped ? 6 : GROUPS;
  // The longest run of zero groups, at least two long (RFC 5952 §4.2.2).
  std::size_t run_start = GROUPS;
  std::size_t run_length = 1;
  for (std::size_t i = 0; i < hex_groups;) {
    if (group(address, i) != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < hex_groups && group(address, end) == 0) ++end;
    if (end - i > run_length) {
      run_start = i;
      run_length = end - i;
    }
    i = end;
  }
  for (std::size_t i = 0; i < hex_groups; ++i) {
    if (i == run_start) {
      out += "::";
      i += run_length - 1;
      continue;
    }
    if (!out.empty() && !out.ends_with(':')) out += ':';
    append_hex(out, group(address, i));
  }
  if (mapped) {
    if (!out.ends_with(':')) out += ':';
    for (std::size_t i = 12; i < 16; ++i) {
      out += std::to_string(address.bytes[i]);
      if (i < 15) out += '.';
    }
  }
  if (!zone.empty()) {
    out += '%';
    out += zone;
  }
  return out;
}

}  // namespace lumivane
