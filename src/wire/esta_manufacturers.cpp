// SPDX-License-Identifier: Apache-2.0
#include "wire/esta_manufacturers.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "wire/artnet_codec.h"

namespace lumivane {

// The text of esta_manufacturers.tsv, compiled in by the build (esta_manufacturers_table.cpp.in).
extern const std::string_view ESTA_MANUFACTURER_TABLE;

namespace {

using Entry = std::pair<std::uint16_t, std::string_view>;

// Lines "0xCODE<TAB>name"; comment lines and lines that do not read so are left out.
std::vector<Entry> parse_table(std::string_view text) {
  std::vector<Entry> entries;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t tab = line.find('\t');
    if (!line.starts_with("0x") || tab == std::string_view::npos) continue;
    std::uint16_t code = 0;
    const auto [at, error] = std::from_chars(line.data() + 2, line.data() + tab, code, 16);
    if (error != std::errc{} || at != line.data() + tab) continue;
    entries.emplace_back(code, line.substr(tab + 1));
  }
  std::ranges::sort(entries);
  return entries;
}

const std::vector<Entry>& table() {
  static const std::vector<Entry> entries = parse_table(ESTA_MANUFACTURER_TABLE);
  return entries;
}

}  // namespace

std::optional<std::string_view> esta_manufacturer_name(std::uint16_t code) {
  const auto& entries = table();
  const auto found = std::ranges::lower_bound(entries, code, {}, &Entry::first);
  if (found == entries.end() || found->first != code) return std::nullopt;
  return found->second;
}

std::string manufacturer_text(std::uint16_t esta_code, std::string_view oem_text) {
  // Code 0 is ESTA's own and the one nodes leave when they have none of their own.
  if (esta_code == 0) return "OEM " + std::string(oem_text);
  if (const auto name = esta_manufacturer_name(esta_code)) return std::string(*name);
  return "ESTA " + format_oem(esta_code);
}

}  // namespace lumivane
