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

// The button names what a click does; with nothing to play it offers nothing, and a pause
// says where it stands.
TEST(ReplayText, ThePlayButtonNamesWhatAClickDoesAndTheStateSaysWhereItStands) {
  const std::int64_t first = 1'000 * SECOND_NS;
  struct Case {
    const char* what;
    ReplayState state;
    ReplayStateText expected;
  };
  const Case cases[] = {
      {"reading, to play after", {true, false, true, false, 0, 0}, {"Pause", true, "Reading…"}},
      {"reading, paused meanwhile", {true, false, false, false, 0, 0}, {"Play", true, "Reading… (paused)"}},
      {"playing", {false, false, true, false, first + 12 * SECOND_NS, first}, {"Pause", true, "Playing"}},
      {"paused", {false, false, false, false, first + 12'300'000'000, first}, {"Play", true, "Paused at 00:12.3"}},
      {"at the end", {false, false, false, true, first + 65 * SECOND_NS, first}, {"Play", true, "Ended at 01:05.0"}},
      // A file without datagrams was asked to play, yet nothing plays: never "Pause".
      {"nothing to play", {false, true, true, false, 0, 0}, {"Play", false, "Nothing to play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReplayStateText text = replay_state_text(c.state);
    EXPECT_EQ(text.button, c.expected.button);
    EXPECT_EQ(text.button_enabled, c.expected.button_enabled);
    EXPECT_EQ(text.state, c.expected.state);
  }
}

}  // namespace
}  // namespace lumivane
