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
      {"3000000000", 3000000000LL},  // beyond 32 bits, as typed
      {"-3000000000.9", -3000000000LL},
      {"99999999999999999999999", READING_LIMIT},  // saturates
      {"-99999999999999999999999", -READING_LIMIT},
      {"\v5\f", 5},
      {"- 5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_spin_text(c.text), c.reading);
  }
}

TEST(NumberText, WholeFormTakesDigitsOnlyWithTheSameBlanks) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> reading;
  };
  const Case cases[] = {
      {"9000", 9000},
      {" 9000 ", 9000},
      {"\t9000\r\n", 9000},
      {"+9000", 9000},
      {"65536", 65536},  // read; whether it fits a port is the reader's caller's question
      {"90a0", std::nullopt},
      {"9000.5", std::nullopt},
      {"9000.", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999999", READING_LIMIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_number_text(c.text, NumberForm::Whole), c.reading);
  }
}

TEST(SpinText, AtomicReadingKeepsTheUnreadableState) {
  AtomicReading reading(1);
  EXPECT_EQ(reading.load(), 1);
  reading.store(std::nullopt);
  EXPECT_EQ(reading.load(), std::nullopt);
  reading.store(-2147483648LL);
  EXPECT_EQ(reading.load(), -2147483648LL);
  reading.store(-READING_LIMIT);
  EXPECT_EQ(reading.load(), -READING_LIMIT);
}

}  // namespace
}  // namespace lumivane
