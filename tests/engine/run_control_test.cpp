// SPDX-License-Identifier: Apache-2.0
#include "engine/run_control.h"

#include <gtest/gtest.h>

#include <thread>

#include "monitor/frame_changes.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

TEST(RunControl, ATicketOutlivesItsRunOnlyAsStale) {
  RunControl run;
  const RunTicket first = run.begin_run();
  EXPECT_TRUE(run.is_current(first));
  run.end_run();
  const RunTicket second = run.begin_run();  // STOP then START before a thread looked again
  EXPECT_FALSE(run.is_current(first));
  EXPECT_TRUE(run.is_current(second));
}

TEST(RunControl, EndingTheRunWakesItsSleepers) {
  RunControl run;
  const RunTicket ticket = run.begin_run();
  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    run.end_run();
  });
  EXPECT_FALSE(run.sleep_within(ticket, 60s)) << "woken, not timed out";
  stopper.join();
}

TEST(RunControl, CloseEndsEveryWaitForGood) {
  RunControl run;
  run.close();
  EXPECT_FALSE(run.sleep_unless_closing(60s));
  EXPECT_TRUE(run.is_closing());
  EXPECT_FALSE(run.is_running());
}

// The link's wait: a change made on another thread while it sleeps ends the sleep, and the
// run's end still does.
TEST(FrameChanges, ASleeperOnTheRunIsWokenByAChange) {
  RunControl run;
  FrameChanges changes;
  const auto watch = changes.add_watch([&] { run.nudge(); });
  const RunTicket ticket = run.begin_run();
  const std::uint64_t seen = changes.count();
  ASSERT_FALSE(changes.changed_since_or_arm(watch, seen));
  std::thread writer([&] {
    std::this_thread::sleep_for(20ms);
    changes.note();
  });
  EXPECT_TRUE(run.sleep_within(ticket, 60s, [&] { return changes.count() != seen; })) << "woken, run still on";
  writer.join();
  EXPECT_NE(changes.count(), seen);
}

}  // namespace
}  // namespace lumivane
