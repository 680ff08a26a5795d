// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// The name ESTA's public manufacturer ID list gives the code, when the table shipped with
// the program (esta_manufacturers.tsv) holds it.
std::optional<std::string_view> esta_manufacturer_name(std::uint16_t code);

// What the Device List shows for a node's manufacturer: the name where the table knows its
// ESTA code, else "ESTA 0x2B0A"; a node that gives no ESTA code (0) is shown by its OEM
// code ("OEM 0x0431").
std::string manufacturer_text(std::uint16_t esta_code, std::string_view oem_text);

}  // namespace lumivane
