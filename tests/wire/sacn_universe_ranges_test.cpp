// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_universe_ranges.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace lumivane {
namespace {

std::vector<UniverseId> from_to(UniverseId first, UniverseId last) {
  std::vector<UniverseId> universes(last - first + 1u);
  std::iota(universes.begin(), universes.end(), first);
  return universes;
}

std::vector<UniverseId> joined(std::vector<UniverseId> a, const std::vector<UniverseId>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SacnUniverseRanges, ReadsWhatTechniciansType) {
  const struct {
    std::string text;
    std::vector<UniverseId> universes;
  } cases[] = {
      {"7", {7}},
      {"1-10, 111-114", joined(from_to(1, 10), from_to(111, 114))},
      {"  3 - 5 ,9\t", {3, 4, 5, 9}},
      {"20-20", {20}},
      {"1-63999", from_to(1, 63999)},
      {"9, 2, 5", {2, 5, 9}},                        // sorted
      {"1-5, 3-8, 4", from_to(1, 8)},                // overlaps counted once
      {"1, 2,", {1, 2}},                             // a trailing comma names nothing
      {"007", {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_sacn_universe_ranges(c.text);
    ASSERT_TRUE(std::holds_alternative<std::vector<UniverseId>>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<std::vector<UniverseId>>(parsed), c.universes);
  }
}

TEST(SacnUniverseRanges, BadInputGetsAMessageThatSaysWhatIsWrong) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"0", "0 is not an sACN universe (1-63999)"},
      {"1-10, 0-4", "0 is not an sACN universe (1-63999)"},
      {"64000", "64000 is not an sACN universe (1-63999)"},
      {"63990-64214", "64214 is not an sACN universe (1-63999)"},
      {"99999999999999999999", "99999999999999999999 is not an sACN universe (1-63999)"},
      {"10-1", "10-1 runs backwards: write it as 1-10"},
      {"5 - 2", "5 - 2 runs backwards: write it as 2-5"},
      {"abc", "\"abc\" is not a universe or a range such as 1-10"},
      {"1-10, x", "\"x\" is not a universe or a range such as 1-10"},
      {"-5", "\"-5\" is not a universe or a range such as 1-10"},
      {"5-", "\"5-\" is not a universe or a range such as 1-10"},
      {"1-2-3", "\"1-2-3\" is not a universe or a range such as 1-10"},
      {"1 2", "\"1 2\" is not a universe or a range such as 1-10"},
      {"+4", "\"+4\" is not a universe or a range such as 1-10"},
      {"", "No universe given: type one or a range, such as 1-10, 111-114"},
      {"  ,  , ", "No universe given: type one or a range, such as 1-10, 111-114"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_sacn_universe_ranges(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), c.message);
  }
}

}  // namespace
}  // namespace lumivane
