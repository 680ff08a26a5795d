// SPDX-License-Identifier: Apache-2.0
#include "display/replay_text.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

constexpr std::int64_t SECOND_NS = 1'000'000'000;

TEST(ReplayText, ElapsedTimesAndTheCapturesClock) {
  struct Case {
    std::int64_t ns;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{0, "00:00.0"},
                                         {SECOND_NS * 65 + 99'999'999, "01:05.0"},
                                         {SECOND_NS * 599 + 950'000'000, "09:59.9"},
                                         {SECOND_NS * 3723 + 400'000'000, "1:02:03.4"},
                                         {-5, "00:00.0"}}) {
    SCOPED_TRACE(c.ns);
    EXPECT_EQ(replay_elapsed_text(c.ns), c.text);
  }
  EXPECT_EQ(replay_position_text(12 * SECOND_NS + 300'000'000, 0, 65 * SECOND_NS), "00:12.3 / 01:05.0");
  // 2026-12-16 03:15:37.123 UTC
  EXPECT_EQ(capture_time_text(1'797'390'937'123'000'000), "2026-12-16 03:15:37.1 UTC");
}

TEST(ReplayText, TheSliderMapsTheWholeCaptureBothWays) {
  const std::int64_t first = 1'000 * SECOND_NS;
  const std::int64_t last = first + 100 * SECOND_NS;
  EXPECT_EQ(replay_slider_value(first, first, last, 1000), 0);
  EXPECT_EQ(replay_slider_value(first + 25 * SECOND_NS, first, last, 1000), 250);
  EXPECT_EQ(replay_slider_value(last + SECOND_NS, first, last, 1000), 1000);  // held within
  EXPECT_EQ(replay_slider_value(first, first, first, 1000), 0);              // one instant
  EXPECT_EQ(replay_slider_time(250, first, last, 1000), first + 25 * SECOND_NS);
  EXPECT_EQ(replay_slider_time(1000, first, last, 1000), last);
  EXPECT_EQ(replay_slider_time(-3, first, last, 1000), first);
}

TEST(ReplayText, SpeedsRunFromAQuarterToEightTimesAndAsFastAsPossible) {
  const auto& speeds = replay_speeds();
  ASSERT_EQ(speeds.size(), 7u);
  EXPECT_EQ(speeds.front().factor, 0.25);
  EXPECT_EQ(speeds[REPLAY_SPEED_REAL_TIME].factor, 1.0);
  EXPECT_EQ(speeds[5].factor, 8.0);
  EXPECT_EQ(speeds.back().text, "As fast as possible");
  EXPECT_FALSE(speeds.back().factor);
}

}  // namespace
}  // namespace lumivane
