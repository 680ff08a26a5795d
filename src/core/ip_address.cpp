// SPDX-License-Identifier: Apache-2.0
#include "core/ip_address.h"

#include <array>
#include <cstring>

namespace lumivane {

namespace {

std::array<std::uint8_t, 4> bytes_of(Ipv4Address address) {
  std::array<std::uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address.network_order, bytes.size());
  return bytes;
}

Ipv4Address from_bytes(const std::array<std::uint8_t, 4>& bytes) {
  Ipv4Address address;
  std::memcpy(&address.network_order, bytes.data(), bytes.size());
  return address;
}

}  // namespace

std::uint32_t host_order(Ipv4Address address) {
  const auto b = bytes_of(address);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

Ipv4Address from_host_order(std::uint32_t address) {
  return from_bytes({static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                     static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)});
}

bool is_multicast(Ipv4Address address) { return (host_order(address) >> 28) == 0xE; }

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t part = 0;
  unsigned value = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (digits > 0 && value == 0) return std::nullopt;  // a leading zero
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > 255) return std::nullopt;
      ++digits;
    } else if (c == '.' && digits > 0 && part < 3) {
      bytes[part++] = static_cast<std::uint8_t>(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (part != 3 || digits == 0) return std::nullopt;
  bytes[3] = static_cast<std::uint8_t>(value);
  return from_bytes(bytes);
}

std::string format_ipv4(Ipv4Address address) {
  const auto b = bytes_of(address);
  std::string text;
  text.reserve(15);  // fits the short-string buffer: no allocation per datagram
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i) text.push_back('.');
    const unsigned v = b[i];
    if (v >= 100) text.push_back(static_cast<char>('0' + v / 100));
    if (v >= 10) text.push_back(static_cast<char>('0' + v / 10 % 10));
    text.push_back(static_cast<char>('0' + v % 10));
  }
  return text;
}

}  // namespace lumivane
