// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/dmx_types.h"

namespace lumivane {

// The universes a technician typed, in ascending order without repeats, or a message that
// says what in the text is wrong.
using SacnUniverseList = std::variant<std::vector<UniverseId>, std::string>;

// Reads universes and ranges separated by commas, spaces around each allowed: "7",
// "1-10, 111-114", " 3 - 5 ,9". Every one must be an sACN universe (1-63999) and a range
// must run upwards; the first item that breaks a rule decides the message.
SacnUniverseList parse_sacn_universe_ranges(std::string_view text);

}  // namespace lumivane
