// SPDX-License-Identifier: Apache-2.0
#include "display/visible_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace lumivane {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr char32_t CONTROL_PICTURES = 0x2400;
constexpr char32_t DELETE_PICTURE = 0x2421;

struct Decoded {
  std::optional<char32_t> code;  // nothing: an ill-formed sequence
  std::size_t length;
};

bool continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// One code point from the start of `text` (not empty). An ill-formed sequence is its
// longest start that could still have become well formed, at least one byte (Unicode's
// "maximal subpart"), so that it is replaced by one U+FFFD.
Decoded decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {std::nullopt, i};
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool in_range = i == 1 ? byte >= low && byte <= high : continuation(byte);
    if (!in_range) return {std::nullopt, i};
    code = code << 6 | (byte & 0x3Fu);
  }
  return {code, length};
}

// Characters that show nothing, or that change how the characters around them are laid
// out. The zero-width joiner is among them although emoji sequences use it: a name that
// looks like another's matters more here than a family emoji drawn whole.
bool written_out(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) ||      // C1 controls (U+0085 is a line break)
         code == 0xAD ||                        // soft hyphen
         code == 0x061C ||                      // Arabic letter mark
         code == 0x180E ||                      // Mongolian vowel separator
         (code >= 0x200B && code <= 0x200F) ||  // zero-width space, (non-)joiner, LRM, RLM
         (code >= 0x2028 && code <= 0x202E) ||  // line and paragraph separators, embeddings, overrides
         (code >= 0x2060 && code <= 0x2064) ||  // word joiner, invisible operators
         (code >= 0x2066 && code <= 0x206F) ||  // isolates, deprecated format characters
         code == 0xFEFF ||                      // zero-width no-break space (byte order mark)
         (code >= 0xFFF9 && code <= 0xFFFB) ||  // interlinear annotation
         (code >= 0xE0000 && code <= 0xE007F);  // tag characters
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string visible_text(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded next = decode(utf8);
    if (!next.code) {
      append_utf8(shown, REPLACEMENT);
    } else if (*next.code < 0x20) {
      append_utf8(shown, CONTROL_PICTURES + *next.code);
    } else if (*next.code == 0x7F) {
      append_utf8(shown, DELETE_PICTURE);
    } else if (written_out(*next.code)) {
      char written[16];
      std::snprintf(written, sizeof written, "[U+%04X]", static_cast<unsigned>(*next.code));
      shown += written;
    } else {
      shown.append(utf8.substr(0, next.length));
    }
    utf8.remove_prefix(next.length);
  }
  return shown;
}

std::string spreadsheet_cell(std::string_view text) {
  std::string cell = visible_text(text);
  // TAB and CR are pictures by now; a cell that began with one still begins with what a
  // spreadsheet might have trimmed to a formula, so it is marked the same way.
  // A dash alone (what the tables show for "none") starts no formula.
  const bool formula_start = !text.empty() && text != "-" &&
                             (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                              text[0] == '\t' || text[0] == '\r');
  return formula_start ? "'" + cell : cell;
}

}  // namespace lumivane
