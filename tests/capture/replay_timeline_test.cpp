// SPDX-License-Identifier: Apache-2.0
#include "capture/replay_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace lumivane {
namespace {

constexpr std::int64_t FIRST = 1'700'000'000'000'000'000;
constexpr std::int64_t SECOND = 1'000'000'000;
constexpr std::int64_t LAST = FIRST + 60 * SECOND;

TEST(ReplayTimeline, PlaysInRealTimeFromWhereItWasAndStandsStillWhilePaused) {
  ReplayTimeline timeline(FIRST, LAST);
  EXPECT_EQ(timeline.position(100.0), FIRST);
  EXPECT_TRUE(std::isinf(timeline.due_at(FIRST)));  // paused: nothing is due

  timeline.play(10.0);
  EXPECT_DOUBLE_EQ(timeline.due_at(FIRST + SECOND / 2), 10.5);
  EXPECT_EQ(timeline.position(10.25), FIRST + SECOND / 4);

  timeline.pause(12.0);
  EXPECT_EQ(timeline.position(50.0), FIRST + 2 * SECOND);
  timeline.play(50.0);
  EXPECT_DOUBLE_EQ(timeline.due_at(FIRST + 3 * SECOND), 51.0);
  EXPECT_EQ(timeline.position(1000.0), LAST);  // never beyond the capture
}

TEST(ReplayTimeline, ASpeedChangeKeepsThePositionAndSpeedsStayWithinTheirRange) {
  ReplayTimeline timeline(FIRST, LAST);
  timeline.play(0.0);
  timeline.set_speed(4.0, 1.0);  // one second in at real time
  EXPECT_EQ(timeline.position(1.0), FIRST + SECOND);
  EXPECT_EQ(timeline.position(1.5), FIRST + 3 * SECOND);
  EXPECT_DOUBLE_EQ(timeline.due_at(FIRST + 5 * SECOND), 2.0);

  struct Case {
    double asked;
    double speed;
  };
  for (const auto& c : {Case{0.1, 0.25}, Case{0.25, 0.25}, Case{8.0, 8.0}, Case{100.0, 8.0}, Case{NAN, 1.0}}) {
    SCOPED_TRACE(c.asked);
    timeline.set_speed(c.asked, 2.0);
    EXPECT_DOUBLE_EQ(timeline.speed(), c.speed);
  }
}

TEST(ReplayTimeline, ASeekMovesWithinTheCaptureAndKeepsPlayOrPause) {
  ReplayTimeline timeline(FIRST, LAST);
  timeline.seek(FIRST + 30 * SECOND, 5.0);
  EXPECT_FALSE(timeline.playing());
  EXPECT_EQ(timeline.position(9.0), FIRST + 30 * SECOND);
  timeline.play(9.0);
  timeline.seek(LAST + 10 * SECOND, 10.0);
  EXPECT_TRUE(timeline.playing());
  EXPECT_EQ(timeline.position(10.0), LAST);
  timeline.seek(FIRST - SECOND, 11.0);
  EXPECT_EQ(timeline.position(11.0), FIRST);
  EXPECT_DOUBLE_EQ(timeline.due_at(FIRST + 2 * SECOND), 13.0);
}

TEST(ReplayTimeline, AsFastAsPossibleEverythingIsDueAndThePositionIsWhatWasHandedOn) {
  ReplayTimeline timeline(FIRST, LAST);
  timeline.play(0.0);
  timeline.set_fastest(true, 0.0);
  EXPECT_LT(timeline.due_at(LAST), 0.0);
  timeline.reached(FIRST + 20 * SECOND);
  EXPECT_EQ(timeline.position(0.001), FIRST + 20 * SECOND);
  // Back to real time from where the fast replay got to.
  timeline.set_fastest(false, 0.002);
  EXPECT_EQ(timeline.position(1.002), FIRST + 21 * SECOND);
}

TEST(ReplayTimeline, TheEndPausesThereOrStartsAgainWhenLooping) {
  ReplayTimeline once(FIRST, LAST);
  once.play(0.0);
  EXPECT_FALSE(once.at_end(60.0));
  EXPECT_FALSE(once.playing());
  EXPECT_EQ(once.position(70.0), LAST);

  ReplayTimeline looping(FIRST, LAST);
  looping.set_loop(true);
  looping.play(0.0);
  EXPECT_TRUE(looping.at_end(60.0));
  EXPECT_TRUE(looping.playing());
  EXPECT_EQ(looping.position(61.0), FIRST + SECOND);
}

// Stamps as odd captures hold them: the replay's times follow the file's order, a stamp
// going backwards costs no time and a leap costs LONGEST_GAP_NS, each counted once.
TEST(ArrivalClock, TimesFollowTheFilesOrderWhateverTheStampsSay) {
  constexpr std::int64_t GAP = ArrivalClock::LONGEST_GAP_NS;
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* what;
    std::vector<std::int64_t> stamps;
    std::vector<std::int64_t> times;
    std::uint64_t jumps;
  };
  const Case cases[] = {
      {"in order", {FIRST, FIRST + 10, FIRST + 2 * SECOND}, {FIRST, FIRST + 10, FIRST + 2 * SECOND}, 0},
      {"the same stamp twice", {FIRST, FIRST, FIRST + 1}, {FIRST, FIRST, FIRST + 1}, 0},
      {"a gap of exactly the longest", {FIRST, FIRST + GAP}, {FIRST, FIRST + GAP}, 0},
      {"backwards, then on from there", {FIRST, FIRST - SECOND, FIRST - SECOND + 10}, {FIRST, FIRST, FIRST + 10}, 1},
      {"backwards to zero and back", {FIRST, 0, FIRST + 5}, {FIRST, FIRST, FIRST + GAP}, 2},
      {"zero, then the last 32-bit second", {0, 4'294'967'295 * SECOND}, {0, GAP}, 1},
      {"a leap to the largest stamp", {FIRST, MAX, MAX}, {FIRST, FIRST + GAP, FIRST + GAP}, 1},
      {"starting at the largest stamp", {MAX, MAX, 0}, {MAX / 2, MAX / 2, MAX / 2}, 1},
      {"negative stamps", {-SECOND, -SECOND + 7}, {0, 7}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArrivalClock clock;
    for (int pass = 0; pass < 2; ++pass) {  // a second pass, as a loop plays it, gives the same
      std::vector<std::int64_t> times;
      for (const std::int64_t stamp : c.stamps) times.push_back(clock.next(stamp));
      EXPECT_EQ(times, c.times);
      EXPECT_EQ(clock.jumps(), c.jumps);
      clock.restart();
    }
  }
}

}  // namespace
}  // namespace lumivane
