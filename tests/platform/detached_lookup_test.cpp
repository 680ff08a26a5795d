// SPDX-License-Identifier: Apache-2.0
#include "platform/detached_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

template <typename T>
std::optional<T> wait_for(const DetachedLookup<T>& lookup) {
  for (int i = 0; i < 1000 && !lookup.result(); ++i) std::this_thread::sleep_for(5ms);
  return lookup.result();
}

// Whatever way a look-up ends, it answers; one that fails answers as one that found nothing
// and says why on standard output.
TEST(DetachedLookup, AnswersAndReportsAFailure) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> lookup;
    std::vector<std::string> answer;
    std::string printed;
  };
  const std::vector<Case> cases{
      {"found", [] { return std::vector<std::string>{"10.0.0.1"}; }, {"10.0.0.1"}, ""},
      {"throws an exception",
       []() -> std::vector<std::string> { throw std::runtime_error("no resolver"); },
       {},
       "[System] Look-up of the test's names failed: no resolver; it counts as finding nothing\n"},
      {"throws something else",
       []() -> std::vector<std::string> { throw 42; },
       {},
       "[System] Look-up of the test's names failed: unknown failure; it counts as finding nothing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    const DetachedLookup<std::vector<std::string>> lookup("the test's names", c.lookup);
    const auto answer = wait_for(lookup);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.answer);
    EXPECT_EQ(printed, c.printed);
  }
}

}  // namespace
}  // namespace lumivane
