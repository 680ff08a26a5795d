// SPDX-License-Identifier: Apache-2.0
#include "core/rgb.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(HexColour, TwoLowerCaseDigitsPerComponentRedFirst) {
  struct Case {
    Rgb colour;
    const char* text;
  };
  const Case cases[] = {
      {{255, 128, 0}, "#ff8000"},   {{0xAB, 0x0C, 0xFF}, "#ab0cff"},
      {{0, 0, 0}, "#000000"},  // never shortened
      {{1, 2, 3}, "#010203"},  // leading zeros kept
      {{255, 255, 255}, "#ffffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hex_colour(c.colour), c.text);
  }
}

}  // namespace
}  // namespace lumivane
