// SPDX-License-Identifier: Apache-2.0
#include "engine/monitor_clock.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

// The live clock and a replay's capture time, each set by the test.
struct Clocks {
  double live = 1000.0;
  double capture = 0.0;
  MonitorClock clock{[this] { return live; }};
  SecondsClock capture_clock() {
    return [this] { return capture; };
  }
};

TEST(MonitorClock, ReadsTheLiveClockUnchangedUntilAReplay) {
  Clocks clocks;
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1000.0);
  clocks.live = 1002.5;
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1002.5);
}

TEST(MonitorClock, FollowsAReplayFromWhereItWasAndNeverRunsBack) {
  Clocks clocks;
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1000.0);
  clocks.capture = 0.0;
  clocks.clock.follow(clocks.capture_clock());
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1000.0);  // continues, no jump
  clocks.capture = 7.5;                          // seven and a half seconds of capture
  clocks.live = 1000.1;                          // in a tenth of a second
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1007.5);
  clocks.capture = 2.0;  // sought back, or looped
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1007.5);
  clocks.capture = 3.0;
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1008.5);

  // Back to live time: it carries on from the capture's latest, then follows the live clock.
  clocks.clock.follow({});
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1008.5);
  clocks.live = 1001.1;
  EXPECT_DOUBLE_EQ(clocks.clock.now(), 1009.5);
}

}  // namespace
}  // namespace lumivane
