// SPDX-License-Identifier: Apache-2.0
#include "display/visible_text.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(VisibleText, WritesOutBidirectionalControlsAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string received;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", "Node 1", "Node 1"},
      // "evil" RLO "txt.exe": shown as sent, it would read "evil.exe" + "txt" reversed.
      {"right-to-left override", "evil\xE2\x80\xAEtxt.exe", "evil[U+202E]txt.exe"},
      {"first and last embedding controls",
       "\xE2\x80\xAA"
       "a"
       "\xE2\x80\xAC"
       "b"
       "\xE2\x80\xAE",
       "[U+202A]a[U+202C]b[U+202E]"},
      {"isolates", "\xE2\x81\xA6x\xE2\x81\xA9", "[U+2066]x[U+2069]"},
      // Neighbours of the ranges stay: U+2029 paragraph separator, U+202F narrow space,
      // U+2065 (unassigned), U+206A.
      {"neighbours", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"other letters", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"cut-off sequence at the end", "a\xE2\x80", "a\xE2\x80"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_text(c.received), c.shown);
  }
}

}  // namespace
}  // namespace lumivane
