// SPDX-License-Identifier: Apache-2.0
#include "display/visible_text.h"

#include <cstdio>

namespace lumivane {

namespace {

// The controls' UTF-8 forms: E2 80 AA..AE (U+202A..U+202E) and E2 81 A6..A9 (U+2066..U+2069).
bool is_bidi_control(unsigned char second, unsigned char third) {
  return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::string visible_text(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i]) == 0xE2 &&
        is_bidi_control(static_cast<unsigned char>(utf8[i + 1]), static_cast<unsigned char>(utf8[i + 2]))) {
      const unsigned code = 0x2000u | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                            (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      char written[10];
      std::snprintf(written, sizeof written, "[U+%04X]", code);
      shown += written;
      i += 2;
    } else {
      shown += utf8[i];
    }
  }
  return shown;
}

}  // namespace lumivane
