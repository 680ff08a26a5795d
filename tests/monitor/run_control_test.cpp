// SPDX-License-Identifier: Apache-2.0
#include "monitor/run_control.h"

#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace lumivane
