// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumivane {

// The text of the bytes as UTF-8, with every byte that is not part of a well-formed
// sequence dropped (overlong forms, surrogates and code points above U+10FFFF included).
std::string utf8_dropping_invalid(std::span<const std::uint8_t> bytes);

}  // namespace lumivane
