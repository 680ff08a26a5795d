// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>

namespace lumivane {

// A colour as the screen shows it and the generator's frames carry it: eight bits each of
// red, green and blue.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#" and two lower-case hexadecimal digits each of red, green and blue: (255, 128, 0) is
// "#ff8000". The window writes every colour it computes this way.
std::string hex_colour(Rgb colour);

}  // namespace lumivane
