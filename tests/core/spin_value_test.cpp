// SPDX-License-Identifier: Apache-2.0
#include "core/spin_value.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(SpinText, ReadsAsTheOperatorTypedIt) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> reading;
  };
  const Case cases[] = {
      {"5", 5},
      {"0", 0},
      {"-3", -3},
      {"+7", 7},
      {" 12 ", 12},
      {"999", 999},  // beyond a box's range still counts
      {"3.7", 3},
      {"-2.5", -2},
      {".5", 0},
      {"4.", 4},  // a decimal's whole part
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"1a", std::nullopt},
      {"a", std::nullopt},
      {"1e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {"-", std::nullopt},
      {"nan", std::nullopt},
      {"99999999999", std::nullopt},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_spin_text(c.text), c.reading);
  }
}

TEST(SpinText, AtomicReadingKeepsTheUnreadableState) {
  AtomicReading reading(1);
  EXPECT_EQ(reading.load(), 1);
  reading.store(std::nullopt);
  EXPECT_EQ(reading.load(), std::nullopt);
  reading.store(-2147483648LL);
  EXPECT_EQ(reading.load(), -2147483648LL);
}

}  // namespace
}  // namespace lumivane
