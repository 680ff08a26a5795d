// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lumivane::testing {

// Bytes as tshark prints a field of them: lower-case hex, no separators.
inline std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  std::string hex;
  char pair[3];
  for (const std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return hex;
}

}  // namespace lumivane::testing
