// SPDX-License-Identifier: Apache-2.0
#include "monitor/frame_changes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "monitor/monitor_state.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

TEST(FrameChanges, AnArmedWatchIsWokenOnceByTheNextChangeAndOnlyItsOwn) {
  FrameChanges changes;
  int link_wakes = 0;
  int display_wakes = 0;
  const auto link = changes.add_watch([&] { ++link_wakes; });
  const auto display = changes.add_watch([&] { ++display_wakes; });

  changes.note();  // nobody watching
  EXPECT_EQ(link_wakes + display_wakes, 0);
  const std::uint64_t seen = changes.count();
  EXPECT_EQ(seen, 1u);

  EXPECT_FALSE(changes.changed_since_or_arm(link, seen));
  changes.note();
  changes.note();
  EXPECT_EQ(link_wakes, 1) << "once, however many changes follow";
  EXPECT_EQ(display_wakes, 0);

  // A reader that arms with a count older than the latest is told at once, and not woken
  // again for what it already knows.
  EXPECT_TRUE(changes.changed_since_or_arm(display, seen));
  changes.note();
  EXPECT_EQ(display_wakes, 0);
}

// Every way a shown frame changes counts, whichever thread makes it.
TEST(FrameChanges, TheMonitorCountsStoredAndReplacedFrames) {
  MonitorState state([] { return 100.0; });
  const std::uint64_t before = state.frame_changes().count();
  state.store_frame(1, DmxFrame::zeros(3));
  state.store_frame(1, DmxFrame::zeros(4));
  state.store_frame(2, DmxFrame::zeros(1));
  EXPECT_EQ(state.frame_changes().count() - before, 3u);
}

}  // namespace
}  // namespace lumivane
