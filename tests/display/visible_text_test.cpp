// SPDX-License-Identifier: Apache-2.0
#include "display/visible_text.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

struct Case {
  const char* name;
  std::string received;
  std::string shown;
};

TEST(VisibleText, ShowsWhatATextHoldsAndKeepsTheRest) {
  // Many literals are split in two because a hex escape swallows any hex digits after it, such as
  // a, b or c. The NUL case passes its length, as a plain literal would end at the NUL. In the
  // ill-formed cases E2 80 is a valid beginning and gives one replacement, while ED A0 80 already
  // fails at its second byte, so each of its three bytes gets its own.
  const Case cases[] = {
      {"plain", "Node 1", "Node 1"},
      {"markup is only characters here", "<img src=/dev/zero>&amp;", "<img src=/dev/zero>&amp;"},
      {"other letters", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAD",
       "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAD"},
      {"empty", "", ""},
      // C0 controls and DEL as their pictures: one name, one line.
      {"tab, line feed, carriage return", "a\tb\nc\rd",
       "a\xE2\x90\x89"
       "b\xE2\x90\x8A"
       "c\xE2\x90\x8D"
       "d"},
      {"NUL and DEL", std::string("x\0y\x7F", 4), "x\xE2\x90\x80y\xE2\x90\xA1"},
      // ESC ] 8 ;; ... : a terminal would make a link of it, ESC [ 2 J would clear the screen.
      {"ANSI escape", "\x1B]8;;http://x\x1B\\\x1B[2J",
       "\xE2\x90\x9B]8;;http://x\xE2\x90\x9B\\\xE2\x90\x9B[2J"},
      // "evil" RLO "txt.exe": shown as sent, it would read "evil" + "exe.txt" reversed.
      {"right-to-left override", "evil\xE2\x80\xAEtxt.exe", "evil[U+202E]txt.exe"},
      {"first and last embedding controls",
       "\xE2\x80\xAA"
       "a"
       "\xE2\x80\xAC"
       "b"
       "\xE2\x80\xAE",
       "[U+202A]a[U+202C]b[U+202E]"},
      {"isolates", "\xE2\x81\xA6x\xE2\x81\xA9", "[U+2066]x[U+2069]"},
      {"bidi marks",
       "\xE2\x80\x8E"
       "a"
       "\xE2\x80\x8F"
       "b"
       "\xD8\x9C",
       "[U+200E]a[U+200F]b[U+061C]"},
      {"zero-width space, joiner, word joiner, BOM",
       "a\xE2\x80\x8B"
       "b\xE2\x80\x8D"
       "c\xE2\x81\xA0"
       "d\xEF\xBB\xBF",
       "a[U+200B]b[U+200D]c[U+2060]d[U+FEFF]"},
      {"line and paragraph separators, NEL",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\xC2\x85",
       "a[U+2028]b[U+2029]c[U+0085]"},
      {"tag characters", "a\xF3\xA0\x81\x81", "a[U+E0041]"},
      // Neighbours of the ranges stay: U+202F narrow no-break space, U+2065 (unassigned).
      {"neighbours", "\xE2\x80\xAF\xE2\x81\xA5\xC2\xA0", "\xE2\x80\xAF\xE2\x81\xA5\xC2\xA0"},
      // Each ill-formed sequence is one replacement character.
      {"cut-off sequence at the end", "a\xE2\x80", "a\xEF\xBF\xBD"},
      {"stray continuation and bad leads",
       "a\x80"
       "b\xC0\xAF"
       "c\xFF",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"
       "c\xEF\xBF\xBD"},
      {"surrogate and beyond U+10FFFF", "\xED\xA0\x80|\xF4\x90\x80\x80",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lead cut short by the next character",
       "\xE2\x80"
       "A",
       "\xEF\xBF\xBD"
       "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_text(c.received), c.shown);
    EXPECT_EQ(visible_text(c.shown), c.shown) << "once is enough";
  }
}

TEST(VisibleText, SpreadsheetCellsNeverStartAFormulaNorSplitARow) {
  // The apostrophe depends on the first character as received: a leading tab gets one although its
  // picture would start no formula. A lone dash is exempt because it marks an empty value in the
  // tables.
  const Case cases[] = {
      {"plain", "Main Console", "Main Console"},
      {"formula", "=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"plus", "+1+2", "'+1+2"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"leading tab", "\t=1", "'\xE2\x90\x89=1"},
      {"leading carriage return", "\r=1", "'\xE2\x90\x8D=1"},
      {"an equals sign later is text", "a=b", "a=b"},
      {"line breaks inside", "a\r\nb",
       "a\xE2\x90\x8D\xE2\x90\x8A"
       "b"},
      {"empty", "", ""},
      {"a dash alone, the tables' none", "-", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spreadsheet_cell(c.received), c.shown);
  }
}

}  // namespace
}  // namespace lumivane
