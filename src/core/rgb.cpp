// SPDX-License-Identifier: Apache-2.0
#include "core/rgb.h"

namespace lumivane {

std::string hex_colour(Rgb colour) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text(7, '#');
  std::size_t at = 1;
  for (const std::uint8_t v : {colour.r, colour.g, colour.b}) {
    text[at++] = HEX[v >> 4];
    text[at++] = HEX[v & 0x0F];
  }
  return text;
}

}  // namespace lumivane
