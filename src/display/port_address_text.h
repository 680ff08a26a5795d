// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>

namespace lumivane {

// The window's Net box counts from 1 while Art-Net's Net counts from 0, so every text that
// names an Art-Net universe gives the window's reading beside it, in one wording.

// Where the window's boxes find a 15-bit Port-Address (Net counted from 1): "Net 2 · 0 · 1".
std::string window_address_text(std::uint16_t port_address);
// "Port-Address 257 (Net 2 · 0 · 1)".
std::string port_address_text(std::uint16_t port_address);

}  // namespace lumivane
